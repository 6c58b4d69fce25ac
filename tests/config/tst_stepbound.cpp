// Runs through run-server-test with the wire unencrypted: the bound of a step on a slow link (the
// test's proxy holds every packet back), the lock timeout shared by the lock waits of one write,
// a connect to a host that drops the request while the clock goes on, and a search list whose
// reads are asked for again while one of them waits.
#include "data/DbConnection.h"
#include "data/DbErrors.h"
#include "data/DbQuery.h"
#include "data/DbReadPause.h"
#include "data/DbStep.h"
#include "data/DbTransaction.h"
#include "dialogs/SearchList.h"
#include "support/ServerTestMain.h"
#include "support/TcpProxy.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kConnectTimeout = 3;
constexpr int kLockTimeout = 1;
// The connection's answerTimeout() with these settings.
constexpr qint64 kBoundMs = 3000;

enum class TStep { None, One, Nested, PausedLongerThanTheBound, WorkedLongerThanTheBound };

void throughProxy(TDbConnection &connection, const TTcpProxy &proxy)
{
    configureTestServer(connection);
    connection.setServer(QStringLiteral("127.0.0.1"));
    connection.setPort(QString::number(proxy.port()));
    connection.setConnectTimeout(kConnectTimeout);
    connection.setLockTimeout(kLockTimeout);
}

// Reads that take a dozen round trips: three statements, each prepared on its first run.
void severalReads(TDbConnection &connection)
{
    for (const char *sql : {"select count(*) from MITARBEI", "select count(*) from KUNDEN",
                            "select count(*) from TAETIGKE"}) {
        TDbQuery query(connection, {QString::fromLatin1(sql)});
        query.open();
        query.close();
    }
}

} // namespace

Q_DECLARE_METATYPE(TStep)

class TstStepBound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void stepHasOneBound_data();
    void stepHasOneBound();
    void heldRowsShareTheLockTimeout_data();
    void heldRowsShareTheLockTimeout();
    void connectToAHostThatDropsTheRequest();
    void searchListAskedAgainDuringItsRead();

private:
    void exec(const QString &sql, const QVariantList &values = {});

    std::unique_ptr<TTcpProxy> m_proxy;
};

void TstStepBound::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("ZMK_SERVER_CONTROL").isEmpty(), "run this program through tests/config/run-server-test");
    m_proxy = std::make_unique<TTcpProxy>(quint16(qEnvironmentVariableIntValue("ZMK_SERVER_PORT")));
    exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('1', 'Eins', '2020-01-01')");
    exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('2', 'Zwei', '2020-01-01')");
    exec("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) "
         "select 'K' || lpad(n, 4, '0'), iif(mod(n, 10) = 0, 'Zehner ', 'Kunde ') || n, 1 from "
         "(select row_number() over () as n from RDB$TYPES a cross join RDB$TYPES b rows 700)");
}

void TstStepBound::init()
{
    m_proxy->setDelay(std::chrono::milliseconds(0));
}

void TstStepBound::exec(const QString &sql, const QVariantList &values)
{
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    runChecked(connection, sql, values);
}

void TstStepBound::stepHasOneBound_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<TStep>("step");
    QTest::addColumn<bool>("answered");
    QTest::newRow("300 ms per packet, no step: each call its own bound") << 300 << TStep::None << true;
    QTest::newRow("300 ms per packet, one step") << 300 << TStep::One << false;
    QTest::newRow("1 s per packet, one step") << 1000 << TStep::One << false;
    QTest::newRow("300 ms per packet, a step within a step") << 300 << TStep::Nested << false;
    QTest::newRow("fast link, a wait for the user longer than the bound") << 0 << TStep::PausedLongerThanTheBound << true;
    QTest::newRow("fast link, work outside the database longer than the bound")
        << 0 << TStep::WorkedLongerThanTheBound << false;
}

// Every call of a step shares the step's bound, however many there are, and only a wait for the
// user starts a fresh one.
void TstStepBound::stepHasOneBound()
{
    QFETCH(int, delayMs);
    QFETCH(TStep, step);
    QFETCH(bool, answered);
    TDbConnection connection;
    throughProxy(connection, *m_proxy);
    QCOMPARE(connection.answerTimeout() * 1000, kBoundMs);
    connection.open();
    m_proxy->setDelay(std::chrono::milliseconds(delayMs));

    std::optional<TDbStep> outer;
    std::optional<TDbStep> inner;
    if (step != TStep::None)
        outer.emplace(connection);
    if (step == TStep::Nested) {
        QTest::qWait(int(kBoundMs) / 2);
        inner.emplace(connection);
    }
    if (step == TStep::PausedLongerThanTheBound) {
        const TDbReadPause pause(connection);
        QTest::qWait(int(kBoundMs) + 500);
    }
    if (step == TStep::WorkedLongerThanTheBound)
        QTest::qWait(int(kBoundMs) + 500);

    QElapsedTimer clock;
    clock.start();
    std::optional<EDbConnectionLost> lost;
    try {
        severalReads(connection);
    } catch (const EDbConnectionLost &e) {
        lost = e;
    }
    qInfo("%s after %lld ms", lost ? "lost" : "answered", clock.elapsed());
    if (answered) {
        QVERIFY2(!lost, lost ? qPrintable(lost->detail()) : "");
        // The reads take longer than one bound: only a bound per call lets them through.
        if (delayMs > 0)
            QVERIFY2(clock.elapsed() > kBoundMs, qPrintable(QString::number(clock.elapsed())));
        return;
    }
    QVERIFY(lost);
    QVERIFY(lost->isNoAnswer());
    QCOMPARE(lost->message(), TDbConnection::kKeineVerbindung);
    QVERIFY2(clock.elapsed() <= kBoundMs + 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!connection.isConnected());
}

void TstStepBound::heldRowsShareTheLockTimeout_data()
{
    QTest::addColumn<int>("lockTimeout");
    QTest::addColumn<int>("firstFreedAfterMs");
    QTest::newRow("one row held throughout") << 2 << -1;
    // Each wait alone would be within the lock timeout: 2.5 s and then 3 s.
    QTest::newRow("first row freed after 2.5 s, then the second held") << 3 << 2500;
}

// The lock waits of one write share its lock timeout: two rows held one after the other are
// answered as held after one lock timeout, not two, and the link stays.
void TstStepBound::heldRowsShareTheLockTimeout()
{
    QFETCH(int, lockTimeout);
    QFETCH(int, firstFreedAfterMs);
    // Two programs of the suite, each holding one employee's row.
    TDbConnection first;
    TDbConnection second;
    for (TDbConnection *suite : {&first, &second}) {
        configureTestServer(*suite);
        suite->open();
        suite->startTransaction();
    }
    TDbQuery(first, {QStringLiteral("update MITARBEI set MINAME = MINAME where MINUMM = '1'")}).execute();
    TDbQuery(second, {QStringLiteral("update MITARBEI set MINAME = MINAME where MINUMM = '2'")}).execute();

    TDbConnection terminal;
    configureTestServer(terminal);
    terminal.setConnectTimeout(10);
    terminal.setLockTimeout(lockTimeout);
    terminal.open();
    std::thread freeing;
    if (firstFreedAfterMs >= 0)
        freeing = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(firstFreedAfterMs));
            first.rollback();
        });
    QElapsedTimer clock;
    clock.start();
    std::optional<EDbLocked> held;
    try {
        TDbTransaction write(terminal);
        TDbQuery(terminal, {QStringLiteral("update MITARBEI set MINAME = 'A' where MINUMM = '1'")}).execute();
        TDbQuery(terminal, {QStringLiteral("update MITARBEI set MINAME = 'B' where MINUMM = '2'")}).execute();
        write.commit();
    } catch (const EDbLocked &e) {
        held = e;
    }
    const qint64 answeredMs = clock.elapsed();
    if (freeing.joinable())
        freeing.join();
    first.rollback();
    second.rollback();
    qInfo("answered after %lld ms", answeredMs);
    QVERIFY(held);
    QCOMPARE(held->message(), DbText::kGesperrt);
    // The cancel of the request waits a second at most for the server's answer.
    QVERIFY2(answeredMs < lockTimeout * 1000 + 1500, qPrintable(QString::number(answeredMs)));
    QVERIFY(terminal.isConnected());
    QCOMPARE(runChecked(terminal, QStringLiteral("select count(*) from MITARBEI where MINAME in ('A', 'B')"))
                 .value(0)
                 .value(0)
                 .toInt(),
             0);
}

// A listening socket whose queue is full: the kernel drops further connection requests without
// an answer, as a host behind a firewall does. The clock goes on while the connect waits, and
// the connect gives up within the connect timeout.
void TstStepBound::connectToAHostThatDropsTheRequest()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    std::vector<int> queued;
    for (int i = 0; i < 3; ++i) {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr *>(&address), length);
    }

    TDbConnection connection;
    configureTestServer(connection);
    connection.setServer(QStringLiteral("127.0.0.1"));
    connection.setPort(QString::number(ntohs(address.sin_port)));
    connection.setConnectTimeout(2);
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(100);
    QElapsedTimer waited;
    waited.start();
    std::optional<EDbConnectFailed> failed;
    try {
        connection.open();
    } catch (const EDbConnectFailed &e) {
        failed = e;
    }
    const qint64 waitedMs = waited.elapsed();
    for (const int fd : queued)
        ::close(fd);
    ::close(listener);
    qInfo("gave up after %lld ms, %d ticks of the clock meanwhile", waitedMs, ticks);
    QVERIFY(failed);
    QCOMPARE(failed->message(), TDbConnection::kKeineVerbindung);
    QVERIFY2(failed->detail().contains(QStringLiteral("antwortet nicht")), qPrintable(failed->detail()));
    QVERIFY2(waitedMs < (2 + 2) * 1000, qPrintable(QString::number(waitedMs)));
    // A blocked thread would have let no tick through before the connect ended.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

// The view asks for more rows and the filter changes while a read of the list waits for the
// server (Ctrl+End held, the filter's timer): the second fetch does nothing, the new filter
// follows once the read has ended, and no error is told.
void TstStepBound::searchListAskedAgainDuringItsRead()
{
    TDbConnection connection;
    throughProxy(connection, *m_proxy);
    connection.open();
    TSearchList list(connection);
    // Rows so wide that the client cannot have the next batch at hand: each fetch goes to the
    // server.
    list.setSql({QStringLiteral("select KDNUMM, KDNAME1, cast(lpad('', 8000, 'x') as varchar(8000)) as PAD"),
                 QStringLiteral("from KUNDEN order by KDNUMM")});
    list.open();
    const int firstBatch = list.rowCount();
    QVERIFY(list.canFetchMore());
    QSignalSpy failed(&list, &TSearchList::readFailed);

    m_proxy->setDelay(std::chrono::milliseconds(20));
    int askedDuringTheRead = 0;
    TSearchFilter tens;
    tens.condition = QStringLiteral("KDNAME1 starting with :NAME");
    tens.values.insert(QStringLiteral("NAME"), QStringLiteral("Zehner"));
    QTimer viewAsks;
    QObject::connect(&viewAsks, &QTimer::timeout, [&] {
        if (!connection.isWaiting())
            return;
        ++askedDuringTheRead;
        const int rows = list.rowCount();
        list.fetchMore();
        QCOMPARE(list.rowCount(), rows);
        if (askedDuringTheRead == 2)
            list.setFilter(tens);
    });
    viewAsks.start(10);
    list.fetchMore();
    viewAsks.stop();

    QVERIFY2(askedDuringTheRead >= 2, qPrintable(QString::number(askedDuringTheRead)));
    QCOMPARE(failed.size(), 0);
    QVERIFY(firstBatch > 0);
    QCOMPARE(list.filter(), tens);
    QCOMPARE(list.rowCount(), 70);
    for (int row = 0; row < list.rowCount(); ++row)
        QVERIFY(list.value(row, QStringLiteral("KDNAME1")).startsWith(QStringLiteral("Zehner")));
    QVERIFY(connection.isConnected());
    list.close();
}

ZMK_SERVER_TEST_MAIN(TstStepBound)
#include "tst_stepbound.moc"
