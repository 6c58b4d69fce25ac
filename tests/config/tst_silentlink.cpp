// Runs through run-server-test with the wire unencrypted: the terminal reaches its server through
// a TCP proxy of the test's own (TTcpProxy) that stops forwarding without closing anything, resets
// every connection, or stops right after the client's commit request, at each moment of the
// dialogue. What the employee is told and how soon, that the clock ticked meanwhile, that the
// database holds nothing half-written, and that the next input works on a fresh connection.
#include "dialogue/InputCode.h"
#include "dialogue/Question.h"
#include "booking/Recording.h"
#include "common/Clock.h"
#include "data/DbConnection.h"
#include "headless/HeadlessTerminal.h"
#include "headless/Installation.h"
#include "support/ServerTestMain.h"
#include "support/TcpProxy.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>

namespace {

constexpr int kConnectTimeout = 3;
constexpr int kLockTimeout = 2;
// The longest a fault of the link may keep the employee waiting for an answer.
constexpr qint64 kAnswerBoundMs = (kConnectTimeout + 2) * 1000;
// The end of a wait, the close time or a signal, must come this soon.
constexpr qint64 kEndBoundMs = 2000;
// A terminal that would wait as long as the silence lasts is released by the proxy's reset after
// this long, so that the test reports the wait instead of hanging; the test waits a little longer.
constexpr auto kHangGuard = std::chrono::seconds(10);
constexpr qint64 kGiveUpMs = 15000;
// The window's clock ticks every second; faster here, so that a wait of a second shows it.
constexpr int kTickMs = 100;

const QString kStartupFailed = QStringLiteral("Kann keine Serververbindung herstellen. (");
const QString kNotAccepted = QStringLiteral("Die Datenbank antwortet gerade nicht. Ihre Eingabe wurde nicht "
                                            "angenommen, bitte gleich noch einmal versuchen.");

// The employee at work since 7:00, the one not at work yet, the activity and the order they book.
const QString kAtWork = QStringLiteral("11");
const QString kNotAtWork = QStringLiteral("12");
const QString kActivity = QStringLiteral("20");
const QString kOrder = QStringLiteral("A100");

enum class TMoment { StartUp, FirstCharacter, Scan, Activity, Order, Ja, ClockIn, ClockOut, AfterIdle };

QDateTime today(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

TInstallation::Connection throughProxy(quint16 port, bool offlineJournal = false)
{
    TInstallation::Connection connection;
    connection.host = QStringLiteral("127.0.0.1");
    connection.port = QString::number(port);
    connection.database = qEnvironmentVariable("ZMK_SERVER_DATABASE");
    connection.user = qEnvironmentVariable("ZMK_SERVER_USER");
    connection.password = qEnvironmentVariable("ZMK_SERVER_PASSWORD");
    connection.connectTimeout = kConnectTimeout;
    connection.lockTimeout = kLockTimeout;
    // Off, the employee reads what the link's loss is; on, the terminal goes on offline.
    connection.offlineJournal = offlineJournal;
    return connection;
}

// One text the terminal showed, in the message window or a message box: when, counted from the
// start of the input, and how many ticks of the clock had run by then.
struct TShown
{
    QString text;
    qint64 ms = 0;
    int ticks = 0;
};

// The headless terminal on an installation that reaches the server through the proxy, with a
// record of every text it shows.
class TProxiedTerminal
{
public:
    explicit TProxiedTerminal(TTcpProxy &proxy, bool offlineJournal = false)
        : m_proxy(proxy), m_installation(throughProxy(proxy.port(), offlineJournal)),
          m_terminal(std::make_unique<THeadlessTerminal>(QStringList(), m_installation.folder()))
    {
        m_since.start();
        m_terminal->onMessage = [this](const QString &text) { note(text); };
        m_terminal->onMessageBox = [this](TMessageIcon, const QString &text) { note(text); };
    }

    // The link works again before the terminal goes, so that its detach is not kept waiting.
    ~TProxiedTerminal() { m_proxy.setMode(TTcpProxy::TMode::Forward); }
    TProxiedTerminal(const TProxiedTerminal &) = delete;
    TProxiedTerminal &operator=(const TProxiedTerminal &) = delete;

    THeadlessTerminal *operator->() { return m_terminal.get(); }
    THeadlessTerminal &operator*() { return *m_terminal; }

    // Runs the input with the clock ticking as the window's does and waits for the first text
    // that begins with `answer`: it may come before the input returns or, after a wait of its
    // own, later. The record starts afresh with the input.
    std::optional<TShown> answer(const std::function<void()> &input, const QString &answer)
    {
        shown.clear();
        ticks = 0;
        QTimer clock;
        clock.setInterval(kTickMs);
        QObject::connect(&clock, &QTimer::timeout, [this] {
            ++ticks;
            m_terminal->session().Tick();
        });
        m_since.start();
        clock.start();
        input();
        std::optional<TShown> found;
        while (!(found = find(answer)) && m_since.elapsed() < kGiveUpMs)
            QTest::qWait(20);
        return found;
    }

    std::optional<TShown> find(const QString &answer) const
    {
        for (const TShown &s : shown)
            if (s.text.startsWith(answer))
                return s;
        return std::nullopt;
    }

    QString texts() const
    {
        QStringList all;
        for (const TShown &s : shown)
            all << QStringLiteral("%1 ms: %2").arg(s.ms).arg(s.text);
        return all.join(QStringLiteral("; "));
    }

    // Back at the first question with nothing shown, as after the employee's acknowledgement.
    void backToStart()
    {
        m_terminal->message.reset();
        m_terminal->boxes.clear();
        shown.clear();
        if (m_terminal->dialogue().question() == quPersonalnummer)
            return;
        // The question whether work starts now has no Storno; its Nein leaves it as well.
        const TAnswerButtons buttons = m_terminal->question.buttons;
        m_terminal->click(buttons.testFlag(TAnswerButton::Storno) ? TAnswerButton::Storno : TAnswerButton::Nein);
    }

    QList<TShown> shown;
    int ticks = 0;

private:
    void note(const QString &text) { shown.append({text, m_since.elapsed(), ticks}); }

    TTcpProxy &m_proxy;
    TInstallation m_installation;
    std::unique_ptr<THeadlessTerminal> m_terminal;
    QElapsedTimer m_since;
};

} // namespace

Q_DECLARE_METATYPE(TMoment)
Q_DECLARE_METATYPE(TTcpProxy::TMode)

class TstSilentLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void faultAtEveryMoment_data();
    void faultAtEveryMoment();
    void serverRestartedBeforeTheInput_data();
    void serverRestartedBeforeTheInput();
    void commitWithoutAnswer_data();
    void commitWithoutAnswer();
    void linkBrokenAtTheReadCommit();
    void inputDuringTheWait();
    void refusalEndsWithTheWait();
    void closeDuringTheWait_data();
    void closeDuringTheWait();
    void idleDisconnectOnASilentLink();
    void sigtermDuringTheStartUp_data();
    void sigtermDuringTheStartUp();
    void inputDuringTheConnectAhead_data();
    void inputDuringTheConnectAhead();
    void lostLinkStartsTheNextDialogueAfresh();
    void pendingCommitIsWaitedFor_data();
    void pendingCommitIsWaitedFor();
    void closeAtAQuestionOnASilentLink();
    void offlineOnALostLink_data();
    void offlineOnALostLink();

private:
    static QList<QVariantList> rows(const QString &sql, const QVariantList &values = {}) { return serverRows(sql, values); }
    static QVariant scalar(const QString &sql, const QVariantList &values = {}) { return serverScalar(sql, values); }
    void exec(const QString &sql, const QVariantList &values = {}) { rows(sql, values); }
    // The rows a booking, a clock-in or a clock-out writes, as text.
    QStringList bookingState();
    // The dialogue up to the question whose answer the moment is; the input that answers it.
    std::function<void()> leadUpTo(TMoment moment, THeadlessTerminal &terminal);
    // The first input after the link is back: the employee at work is asked for the activity, on a
    // new connection, with nothing shown.
    void nextScanWorks(TProxiedTerminal &terminal);

    std::unique_ptr<TTcpProxy> m_proxy;
};

void TstSilentLink::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("ZMK_SERVER_CONTROL").isEmpty(), "run this program through tests/config/run-server-test");
    QVERIFY2(qEnvironmentVariable("ZMK_SERVER_WIRECRYPT") == QLatin1String("Disabled"),
             "the proxy reads the wire protocol: run with ZMK_SERVER_WIRECRYPT=Disabled");
    m_proxy = std::make_unique<TTcpProxy>(quint16(qEnvironmentVariableIntValue("ZMK_SERVER_PORT")));
    m_proxy->setHangGuard(kHangGuard);

    for (const QString &employee : {kAtWork, kNotAtWork})
        exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values (?, 'Muster', '2020-01-01')", {employee});
    exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL, TARMTAT) "
         "values (?, 'Montage', 'P', 0, 'K01', 0, '...', ?)",
         {kActivity, kActivity});
    exec("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) values ('K1', 'Kunde Eins', 1)");
    exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASMONTZULG) "
         "values ('O100', ?, 'K1', 'Gegenstand', ?, '...')",
         {kOrder, QDate::currentDate().addDays(30)});
    // A day shift from 7:00 to 16:00 with an unpaid break from 12:00 to 12:30, every weekday.
    for (int day = 1; day <= 7; ++day)
        exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ) "
             "values ('TAG', ?, 7, 16, 12, 12.5, 0)",
             {day});
    for (const QString &employee : {kAtWork, kNotAtWork})
        exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, 'TAG')",
             {employee, QDate::currentDate().addDays(-60)});
}

void TstSilentLink::init()
{
    m_proxy->setMode(TTcpProxy::TMode::Forward);
    exec("delete from ZEITERFA");
    exec("delete from MIZEIT");
    exec("delete from AUFSSTD");
    exec("update MITARBEI set MITATSTART = NULL, MIARBSTART = NULL, MIZMKTEXT = NULL");
    exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?", {today(7, 0), today(7, 0), kAtWork});
    exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values (?, ?, ?)", {kAtWork, QDate::currentDate(), QTime(7, 0)});
    Clock::setFixed(DateTime::fromQDateTime(today(10, 0)));
}

void TstSilentLink::cleanup()
{
    m_proxy->setMode(TTcpProxy::TMode::Forward);
    Clock::setSource({});
}

QStringList TstSilentLink::bookingState()
{
    QStringList state;
    const auto add = [&](const QString &table, const QString &sql) {
        for (const QVariantList &row : rows(sql)) {
            QStringList columns;
            for (const QVariant &value : row)
                columns << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            state << table + QLatin1Char(' ') + columns.join(QLatin1Char('|'));
        }
    };
    add(QStringLiteral("MITARBEI"), QStringLiteral("select MINUMM, MIARBSTART, MITATSTART from MITARBEI order by MINUMM"));
    add(QStringLiteral("MIZEIT"), QStringLiteral("select MZMINUMM, MZDATUM, MZKOMMT, MZGEHT, MZKENNZ from MIZEIT "
                                                 "order by MZMINUMM, MZKOMMT"));
    add(QStringLiteral("ZEITERFA"), QStringLiteral("select ZEMINUMM, ZEANFANG, ZEENDE, ZEOFNUMM from ZEITERFA "
                                                   "order by ZEMINUMM, ZEANFANG"));
    add(QStringLiteral("AUFSSTD"), QStringLiteral("select ASOFNUMM, ASISTSTD from AUFSSTD order by ASOFNUMM"));
    return state;
}

std::function<void()> TstSilentLink::leadUpTo(TMoment moment, THeadlessTerminal &terminal)
{
    const auto enter = [&terminal](const QString &text) { return [&terminal, text] { terminal.enter(text); }; };
    const auto click = [&terminal](TAnswerButton button) { return [&terminal, button] { terminal.click(button); }; };
    const auto question = [&terminal] { return terminal.dialogue().question(); };
    switch (moment) {
    case TMoment::StartUp:
        return [&terminal] { terminal.start(); };
    case TMoment::FirstCharacter:
    case TMoment::AfterIdle:
        // A dialogue, then the idle timer drops the connection.
        terminal.enter(kAtWork);
        terminal.enter(QString::fromUtf16(Cmd::Storno));
        if (question() != quPersonalnummer)
            return {};
        terminal.session().RunGuarded([&terminal] { terminal.session().IdleTimeout(); });
        if (terminal.connected)
            return {};
        if (moment == TMoment::AfterIdle)
            return enter(kAtWork);
        return [&terminal] {
            terminal.type(kAtWork.left(1));
            terminal.enter(kAtWork);
        };
    case TMoment::Scan:
        // The first character connects ahead: the scan finds the connection open.
        terminal.type(kAtWork.left(1));
        if (!QTest::qWaitFor([&terminal] { return terminal.connected; }, kAnswerBoundMs))
            return {};
        return enter(kAtWork);
    case TMoment::ClockIn:
        terminal.enter(kNotAtWork);
        return question() == quArbeitsbeginn ? click(TAnswerButton::Ja) : std::function<void()>();
    case TMoment::Activity:
    case TMoment::Order:
    case TMoment::Ja:
    case TMoment::ClockOut:
        terminal.enter(kAtWork);
        if (moment == TMoment::Activity)
            return question() == quTaetigkeit ? enter(kActivity) : std::function<void()>();
        terminal.enter(kActivity);
        if (moment == TMoment::Order)
            return question() == quAuftrag ? enter(kOrder) : std::function<void()>();
        terminal.enter(kOrder);
        if (question() != quAbschluss)
            return {};
        return click(moment == TMoment::Ja ? TAnswerButton::Ja : TAnswerButton::Arbeitsende);
    }
    return {};
}

void TstSilentLink::nextScanWorks(TProxiedTerminal &terminal)
{
    const int connections = m_proxy->connectionsAccepted();
    terminal.backToStart();
    terminal->enter(kAtWork);
    QVERIFY2(terminal.shown.isEmpty(), qPrintable(terminal.texts()));
    QCOMPARE(terminal->dialogue().question(), int(quTaetigkeit));
    QVERIFY2(m_proxy->connectionsAccepted() > connections, "the next input did not connect afresh");
}

void TstSilentLink::faultAtEveryMoment_data()
{
    QTest::addColumn<TMoment>("moment");
    QTest::addColumn<TTcpProxy::TMode>("fault");
    const std::pair<const char *, TMoment> moments[] = {
        {"start-up", TMoment::StartUp},
        {"first character after the idle disconnect", TMoment::FirstCharacter},
        {"scan", TMoment::Scan},
        {"activity", TMoment::Activity},
        {"order", TMoment::Order},
        {"Ja of a report", TMoment::Ja},
        {"clock-in", TMoment::ClockIn},
        {"clock-out", TMoment::ClockOut},
        {"reconnect after idle", TMoment::AfterIdle},
    };
    for (const auto &[name, moment] : moments) {
        QTest::addRow("%s, silent", name) << moment << TTcpProxy::TMode::Silent;
        QTest::addRow("%s, reset", name) << moment << TTcpProxy::TMode::Reset;
    }
}

// A link that goes silent or is reset at any moment is answered within the connect timeout and
// two seconds, the clock ticking meanwhile, with nothing written; with the link back, the next
// input works on a new connection.
void TstSilentLink::faultAtEveryMoment()
{
    QFETCH(TMoment, moment);
    QFETCH(TTcpProxy::TMode, fault);
    const QStringList before = bookingState();
    auto terminal = std::make_unique<TProxiedTerminal>(*m_proxy);
    if (moment != TMoment::StartUp)
        QVERIFY((*terminal)->start());
    const std::function<void()> input = leadUpTo(moment, **terminal);
    QVERIFY2(input, qPrintable(QStringLiteral("the dialogue did not reach the moment; question %1, shown: %2")
                                   .arg((*terminal)->dialogue().question())
                                   .arg(terminal->texts())));

    m_proxy->setMode(fault);
    const std::optional<TShown> answer =
        terminal->answer(input, moment == TMoment::StartUp ? kStartupFailed : TDbConnection::kKeineVerbindung);
    QVERIFY2(answer, qPrintable(QStringLiteral("no answer; shown: ") + terminal->texts()));
    qInfo("answered after %lld ms, %d ticks of the clock meanwhile", answer->ms, answer->ticks);
    QVERIFY2(answer->ms <= kAnswerBoundMs, qPrintable(QStringLiteral("answered after %1 ms").arg(answer->ms)));
    // A reset is answered at once, before a tick is due; a silence keeps the terminal waiting.
    if (fault == TTcpProxy::TMode::Silent)
        QVERIFY2(answer->ticks > 0, "the clock stood still while the terminal waited");
    QCOMPARE(bookingState(), before);

    m_proxy->setMode(TTcpProxy::TMode::Forward);
    if (moment == TMoment::StartUp) {
        // The program that could not start ends; the next start succeeds.
        terminal = std::make_unique<TProxiedTerminal>(*m_proxy);
        QVERIFY((*terminal)->start());
    }
    nextScanWorks(*terminal);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bookingState(), before);
}

void TstSilentLink::serverRestartedBeforeTheInput_data()
{
    QTest::addColumn<TMoment>("moment");
    QTest::newRow("scan") << TMoment::Scan;
    QTest::newRow("Ja of a report") << TMoment::Ja;
}

// The server was started again while the terminal held its connection: the first input after
// it reconnects by itself and is handled as if nothing had happened.
void TstSilentLink::serverRestartedBeforeTheInput()
{
    QFETCH(TMoment, moment);
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> input = leadUpTo(moment, *terminal);
    QVERIFY(input);
    QVERIFY(terminal->connected);

    // The server is down for a while, as a restart takes, and listens again.
    m_proxy->setMode(TTcpProxy::TMode::Reset);
    QTest::qWait(2000);
    m_proxy->setMode(TTcpProxy::TMode::Forward);
    input();
    QVERIFY2(terminal.shown.isEmpty(), qPrintable(terminal.texts()));
    if (moment == TMoment::Scan) {
        QCOMPARE(terminal->dialogue().question(), int(quTaetigkeit));
    } else {
        QCOMPARE(terminal->thankYous, 1);
        QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), 1);
        QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = ?", {kAtWork}).toDateTime(), today(10, 0));
    }
}

// The server commits the booking and the answer never comes: the employee is told that the
// database cannot be reached and that the next input looks the booking up; with the link back, the next try says that the booking was made
// instead of refusing it as made elsewhere, and the next report books on from it.
void TstSilentLink::commitWithoutAnswer_data()
{
    QTest::addColumn<TTcpProxy::TMode>("fault");
    QTest::addColumn<bool>("stored");
    QTest::newRow("commit request passed") << TTcpProxy::TMode::SilentAfterCommit << true;
    QTest::newRow("commit request lost") << TTcpProxy::TMode::SilentBeforeCommit << false;
}

void TstSilentLink::commitWithoutAnswer()
{
    QFETCH(TTcpProxy::TMode, fault);
    QFETCH(bool, stored);
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> ja = leadUpTo(TMoment::Ja, *terminal);
    QVERIFY(ja);

    m_proxy->setMode(fault);
    // Not "no connection, try again": the booking may be stored, and the next input tells.
    const std::optional<TShown> answer = terminal.answer(ja, TRecorder::kUngewiss);
    QVERIFY2(m_proxy->commitFault(), "the proxy saw no commit of a read-write transaction");
    QVERIFY2(answer, qPrintable(QStringLiteral("no answer; shown: ") + terminal.texts()));
    qInfo("answered after %lld ms", answer->ms);
    QVERIFY2(answer->ms <= kAnswerBoundMs, qPrintable(QStringLiteral("answered after %1 ms").arg(answer->ms)));
    // The booking is in once, or not at all.
    const QList<QVariantList> booked = rows("select ZEANFANG, ZEENDE from ZEITERFA");
    QCOMPARE(booked.size(), stored ? 1 : 0);
    QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = ?", {kAtWork}).toDateTime(),
             stored ? today(10, 0) : today(7, 0));

    // With the link back, the employee tries again: the Ja once more where the dialogue still
    // offers it, otherwise the scan. The terminal tells the booking's fate and books nothing twice.
    m_proxy->setMode(TTcpProxy::TMode::Forward);
    terminal->message.reset();
    terminal->boxes.clear();
    terminal.shown.clear();
    if (terminal->question.buttons.testFlag(TAnswerButton::Ja))
        terminal->click(TAnswerButton::Ja);
    else
        terminal->enter(kAtWork);
    const QString fate = stored ? QStringLiteral("ist gebucht.") : QStringLiteral("ist nicht gebucht, bitte noch einmal buchen.");
    const bool told = std::any_of(terminal.shown.cbegin(), terminal.shown.cend(), [&](const TShown &s) {
        return s.text.contains(kAtWork) && s.text.endsWith(fate);
    });
    QVERIFY2(told, qPrintable(terminal.texts()));
    QVERIFY2(!terminal.texts().contains(TRecorder::kAnderesTerminal), qPrintable(terminal.texts()));
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), stored ? 1 : 0);

    // Half an hour later the next report books from where the last stored one ended.
    Clock::setFixed(DateTime::fromQDateTime(today(10, 30)));
    terminal.backToStart();
    const std::function<void()> next = leadUpTo(TMoment::Ja, *terminal);
    QVERIFY2(next, qPrintable(terminal.texts()));
    const int thanked = terminal->thankYous;
    next();
    QVERIFY2(terminal.shown.isEmpty(), qPrintable(terminal.texts()));
    QCOMPARE(terminal->thankYous, thanked + 1);
    const QList<QVariantList> all = rows("select ZEANFANG, ZEENDE from ZEITERFA order by ZEANFANG");
    QCOMPARE(all.size(), stored ? 2 : 1);
    QCOMPARE(all.last().at(0).toDouble(), stored ? 10.0 : 7.0);
    QCOMPARE(all.last().at(1).toDouble(), 10.5);
}

// A link that breaks as an input's reads are committed before its write, the scan of an
// employee with a note, which clears the note once shown: the employee reads why, never an
// empty box, nothing is written, and the next input works.
void TstSilentLink::linkBrokenAtTheReadCommit()
{
    const QString note = QStringLiteral("Bitte im Büro melden");
    exec("update MITARBEI set MIZMKTEXT = ? where MINUMM = ?", {note, kAtWork});
    const QStringList before = bookingState();
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> scan = leadUpTo(TMoment::Scan, *terminal);
    QVERIFY(scan);

    m_proxy->setMode(TTcpProxy::TMode::ResetAtReadCommit);
    const std::optional<TShown> answer = terminal.answer(scan, TDbConnection::kKeineVerbindung);
    QVERIFY2(m_proxy->commitFault(), "the proxy saw no commit of a read-only transaction");
    QVERIFY2(answer, qPrintable(QStringLiteral("no answer; shown: ") + terminal.texts()));
    for (const TShown &shown : std::as_const(terminal.shown))
        QVERIFY2(!shown.text.trimmed().isEmpty(), qPrintable(terminal.texts()));
    QVERIFY2(terminal->boxes.isEmpty(), qPrintable(terminal.texts()));
    QCOMPARE(bookingState(), before);
    QCOMPARE(scalar("select MIZMKTEXT from MITARBEI where MINUMM = ?", {kAtWork}).toString(), note);

    m_proxy->setMode(TTcpProxy::TMode::Forward);
    exec("update MITARBEI set MIZMKTEXT = NULL");
    nextScanWorks(terminal);
}

// An input given while the Ja waits on a silent link is refused with a message, not lost; the
// Ja still gets its own answer, and the refused input works once the link is back.
void TstSilentLink::inputDuringTheWait()
{
    const QStringList before = bookingState();
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> ja = leadUpTo(TMoment::Ja, *terminal);
    QVERIFY(ja);

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    bool jaReturned = false;
    bool enteredDuringTheWait = false;
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        enteredDuringTheWait = !jaReturned;
        terminal->enter(kNotAtWork);
    });
    during.start(1000);
    const std::optional<TShown> answer = terminal.answer(
        [&] {
            ja();
            jaReturned = true;
        },
        TDbConnection::kKeineVerbindung);
    QVERIFY2(enteredDuringTheWait, "the second input came only after the Ja had returned");
    const std::optional<TShown> refusal = terminal.find(kNotAccepted);
    QVERIFY2(refusal, qPrintable(QStringLiteral("the input during the wait was not refused; shown: ") + terminal.texts()));
    QVERIFY2(answer, qPrintable(QStringLiteral("the Ja got no answer; shown: ") + terminal.texts()));
    QVERIFY2(refusal->ms < answer->ms, qPrintable(terminal.texts()));
    QVERIFY2(answer->ms <= kAnswerBoundMs, qPrintable(QStringLiteral("answered after %1 ms").arg(answer->ms)));
    QCOMPARE(bookingState(), before);

    m_proxy->setMode(TTcpProxy::TMode::Forward);
    terminal.backToStart();
    terminal->enter(kNotAtWork);
    QVERIFY2(terminal.shown.isEmpty(), qPrintable(terminal.texts()));
    QCOMPARE(terminal->dialogue().question(), int(quArbeitsbeginn));
}

// A server that answers again before the deadline: the waiting input goes on, and the refusal
// of the input given meanwhile is closed with the wait, so that the next input is not taken as
// its acknowledgement.
void TstSilentLink::refusalEndsWithTheWait()
{
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> activity = leadUpTo(TMoment::Activity, *terminal);
    QVERIFY(activity);

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    QTimer::singleShot(500, [&] { terminal->enter(kNotAtWork); });
    QTimer::singleShot(1500, [&] { m_proxy->setMode(TTcpProxy::TMode::Forward); });
    activity();
    QVERIFY2(terminal.find(kNotAccepted), qPrintable(terminal.texts()));
    QCOMPARE(terminal->dialogue().question(), int(quAuftrag));
    QVERIFY2(!terminal->message, qPrintable(terminal->message.value_or(QString())));
    terminal->enter(kOrder);
    QVERIFY(terminal->dialogue().question() != int(quAuftrag));
}

// The close time during a wait on a silent link ends the terminal within two seconds, with
// nothing written.
void TstSilentLink::closeDuringTheWait_data()
{
    QTest::addColumn<TMoment>("moment");
    QTest::newRow("first character's connect") << TMoment::FirstCharacter;
    QTest::newRow("scan") << TMoment::Scan;
    QTest::newRow("Ja of a report") << TMoment::Ja;
}

void TstSilentLink::closeDuringTheWait()
{
    QFETCH(TMoment, moment);
    const QStringList before = bookingState();
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> ja = leadUpTo(moment, *terminal);
    QVERIFY(ja);

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    QElapsedTimer clock;
    clock.start();
    bool jaReturned = false;
    std::optional<qint64> requested;
    std::optional<qint64> ending;
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!jaReturned)
            requested = clock.elapsed();
        terminal->session().RequestClose();
    });
    during.start(1000);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!ending && (terminal->closingSoon || terminal->closed))
            ending = clock.elapsed();
    });
    watch.start(20);
    ja();
    jaReturned = true;
    QVERIFY(QTest::qWaitFor([&] { return ending.has_value(); }, kGiveUpMs));
    QVERIFY2(requested, "the close came only after the input had returned");
    qInfo("close asked at %lld ms, the terminal ended at %lld ms", *requested, *ending);
    QVERIFY2(*ending - *requested <= kEndBoundMs,
             qPrintable(QStringLiteral("ended %1 ms after the close").arg(*ending - *requested)));
    QCOMPARE(bookingState(), before);
}

// The idle timer drops the connection of an unattended terminal: on a silent link the detach
// is given up within the bound, the clock ticking meanwhile, and the next scan connects afresh.
void TstSilentLink::idleDisconnectOnASilentLink()
{
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    terminal->enter(kAtWork);
    QVERIFY(terminal->connected);

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    int ticks = 0;
    QTimer clock;
    clock.setInterval(kTickMs);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        ++ticks;
        terminal->session().Tick();
    });
    clock.start();
    QElapsedTimer waited;
    waited.start();
    terminal->session().RunGuarded([&terminal] { terminal->session().IdleTimeout(); });
    const qint64 ms = waited.elapsed();
    clock.stop();
    qInfo("idle disconnect given up after %lld ms, %d ticks", ms, ticks);
    QVERIFY2(ms <= kAnswerBoundMs, qPrintable(QString::number(ms)));
    QVERIFY(ticks > 0);
    QVERIFY(!terminal->connected);
    QVERIFY2(terminal.shown.isEmpty(), qPrintable(terminal.texts()));

    m_proxy->setMode(TTcpProxy::TMode::Forward);
    nextScanWorks(terminal);
}

// The program itself, its start-up waiting on a silent link: SIGTERM ends it within two seconds.
void TstSilentLink::sigtermDuringTheStartUp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("connect") << QStringList();
    // The connect begins before the usage message, which then waits for a click.
    QTest::newRow("usage message") << QStringList{QStringLiteral("/unbekannt")};
}

void TstSilentLink::sigtermDuringTheStartUp()
{
    QFETCH(QStringList, arguments);
    // A connect timeout well past the signal, so that only the signal can end the wait in time.
    TInstallation::Connection connection = throughProxy(m_proxy->port());
    connection.connectTimeout = 10;
    const TInstallation installation(connection);
    // The program reads the firmen.ini beside it.
    const QString program = QDir(installation.folder()).filePath(QStringLiteral("zmk4"));
    QVERIFY(QFile::copy(QStringLiteral(ZMK4_PROGRAM), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(installation.folder()).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    const auto release = qScopeGuard([&] {
        m_proxy->setMode(TTcpProxy::TMode::Forward);
        process.kill();
        process.waitForFinished(kEndBoundMs);
    });

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    const int connections = m_proxy->connectionsAccepted();
    process.start(program, arguments);
    QVERIFY(process.waitForStarted());
    // The start-up waits once the proxy has taken its connection.
    QVERIFY(QTest::qWaitFor([&] { return m_proxy->connectionsAccepted() > connections; }, 30000));
    QTest::qWait(1000);
    QByteArray log = process.readAllStandardError();
    QVERIFY2(process.state() == QProcess::Running, log.constData());

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(int(kEndBoundMs));
    log += process.readAllStandardError();
    qInfo("%s %lld ms after the signal", ended ? "ended" : "still running", clock.elapsed());
    QVERIFY2(ended, log.constData());
    QVERIFY2(log.contains("zmk4: Programm endet: Signal SIGTERM\n"), log.constData());
}

void TstSilentLink::inputDuringTheConnectAhead_data()
{
    QTest::addColumn<bool>("linkComesBack");
    QTest::newRow("slow link") << true;
    QTest::newRow("silent server") << false;
}

// The scanner's first character starts the connect after the idle disconnect and its Enter
// arrives while the attach waits: the scan is taken when the connect ends, or, when the server
// never answers, the employee reads that there is no connection. Never a bare first question.
void TstSilentLink::inputDuringTheConnectAhead()
{
    QFETCH(bool, linkComesBack);
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    QVERIFY(!terminal->connected);

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    QTimer scanEnds;
    scanEnds.setSingleShot(true);
    QObject::connect(&scanEnds, &QTimer::timeout, [&] { terminal->enter(kAtWork); });
    scanEnds.start(200);
    if (linkComesBack)
        QTimer::singleShot(1500, [&] { m_proxy->setMode(TTcpProxy::TMode::Forward); });
    const std::optional<TShown> answer = terminal.answer(
        [&] { terminal->type(kAtWork.left(1)); }, linkComesBack ? QStringLiteral("-") : TDbConnection::kKeineVerbindung);
    if (linkComesBack) {
        QVERIFY2(terminal.shown.isEmpty(), qPrintable(terminal.texts()));
        QCOMPARE(terminal->dialogue().question(), int(quTaetigkeit));
        QCOMPARE(terminal->dialogue().state().mit, kAtWork);
        return;
    }
    QVERIFY2(answer, qPrintable(QStringLiteral("no answer; shown: ") + terminal.texts()));
    QVERIFY2(answer->ms <= kAnswerBoundMs, qPrintable(QStringLiteral("answered after %1 ms").arg(answer->ms)));
    QVERIFY2(!terminal.find(kNotAccepted), qPrintable(terminal.texts()));
    QCOMPARE(terminal->dialogue().question(), int(quPersonalnummer));
    m_proxy->setMode(TTcpProxy::TMode::Forward);
    nextScanWorks(terminal);
}

// A link lost inside one employee's report ends his dialogue: the next scan, once the link is
// back, is another employee's personnel number and starts his dialogue, never an answer to the
// first one's question.
void TstSilentLink::lostLinkStartsTheNextDialogueAfresh()
{
    const QStringList before = bookingState();
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> activity = leadUpTo(TMoment::Activity, *terminal);
    QVERIFY(activity);

    m_proxy->setMode(TTcpProxy::TMode::Reset);
    QVERIFY2(terminal.answer(activity, TDbConnection::kKeineVerbindung), qPrintable(terminal.texts()));
    QVERIFY2(terminal->boxes.isEmpty(), "the lost link was shown in a box, not in the message window");
    QCOMPARE(terminal->dialogue().question(), int(quPersonalnummer));
    QVERIFY(terminal->dialogue().state().mit.isEmpty());
    // Storno needs no server.
    terminal->enter(QString());
    terminal->enter(QString::fromUtf16(Cmd::Storno));
    QCOMPARE(terminal->dialogue().question(), int(quPersonalnummer));

    m_proxy->setMode(TTcpProxy::TMode::Forward);
    terminal->message.reset();
    terminal->enter(kNotAtWork);
    QCOMPARE(terminal->dialogue().state().mit, kNotAtWork);
    QCOMPARE(terminal->dialogue().question(), int(quArbeitsbeginn));
    QCOMPARE(bookingState(), before);
}

void TstSilentLink::pendingCommitIsWaitedFor_data()
{
    QTest::addColumn<bool>("commitsInTime");
    QTest::newRow("commit goes through during the wait") << true;
    QTest::newRow("still pending after the lock timeout") << false;
}

// A booking whose commit got no answer, while the transaction that wrote it is still pending on
// the server (here a transaction of the test holding the employee's row as the booking left it):
// the terminal never says "nicht gebucht" then. It waits for that transaction within the lock
// timeout and tells what it did, or says that it cannot tell yet and looks again at the next input.
void TstSilentLink::pendingCommitIsWaitedFor()
{
    QFETCH(bool, commitsInTime);
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    const std::function<void()> ja = leadUpTo(TMoment::Ja, *terminal);
    QVERIFY(ja);
    m_proxy->setMode(TTcpProxy::TMode::SilentBeforeCommit);
    const std::optional<TShown> unsettled = terminal.answer(ja, QStringLiteral("Keine Verbindung"));
    QVERIFY2(unsettled && unsettled->text == TRecorder::kUngewiss, qPrintable(terminal.texts()));
    m_proxy->setMode(TTcpProxy::TMode::Forward);
    // The dropped commit's transaction is gone once the server has noticed the closed link.
    QVERIFY(QTest::qWaitFor([&] { return scalar("select count(*) from MON$TRANSACTIONS t join MON$ATTACHMENTS a "
                                                "on a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID where a.MON$REMOTE_PROTOCOL "
                                                "is not null and t.MON$STATE = 1 and a.MON$ATTACHMENT_ID <> "
                                                "CURRENT_CONNECTION").toInt() == 0; },
                            kGiveUpMs));

    // The booking's write as it would land: the employee's activity start moved to 10:00.
    TDbConnection pending;
    configureTestServer(pending);
    pending.open();
    pending.startTransaction();
    runChecked(pending, "update MITARBEI set MITATSTART = ? where MINUMM = ?", {today(10, 0), kAtWork});
    if (commitsInTime)
        QTimer::singleShot(kLockTimeout * 1000 / 2, [&] { pending.commit(); });
    terminal->message.reset();
    terminal.shown.clear();
    terminal->enter(kNotAtWork);
    if (commitsInTime) {
        QVERIFY2(terminal.find(QStringLiteral("Personalnummer %1: Ihre letzte Buchung ist gebucht.").arg(kAtWork)),
                 qPrintable(terminal.texts()));
        return;
    }
    QVERIFY2(terminal.find(QStringLiteral("Personalnummer %1: Ob Ihre letzte Buchung gebucht ist, steht noch nicht fest.")
                               .arg(kAtWork)),
             qPrintable(terminal.texts()));
    QVERIFY2(!terminal.texts().contains(QStringLiteral("nicht gebucht")), qPrintable(terminal.texts()));
    // The pending transaction goes without effect; the next input tells the booking's fate.
    pending.rollback();
    terminal->message.reset();
    terminal.shown.clear();
    terminal->enter(kNotAtWork);
    QVERIFY2(terminal.find(QStringLiteral("Personalnummer %1: Ihre letzte Buchung ist nicht gebucht").arg(kAtWork)),
             qPrintable(terminal.texts()));
}

// The close time at a question while the link has gone silent and nothing waits: the detach on
// the way out does not wait out the answer timeout.
void TstSilentLink::closeAtAQuestionOnASilentLink()
{
    TProxiedTerminal terminal(*m_proxy);
    QVERIFY(terminal->start());
    terminal->enter(kAtWork);
    QVERIFY(terminal->connected);
    QCOMPARE(terminal->dialogue().question(), int(quTaetigkeit));

    m_proxy->setMode(TTcpProxy::TMode::Silent);
    QElapsedTimer clock;
    clock.start();
    terminal->session().RequestClose();
    QVERIFY(QTest::qWaitFor([&] { return terminal->closingSoon || terminal->closed; }, kGiveUpMs));
    qInfo("ended %lld ms after the close", clock.elapsed());
    QVERIFY2(clock.elapsed() <= kEndBoundMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!terminal->connected);
}

void TstSilentLink::offlineOnALostLink_data()
{
    QTest::addColumn<TMoment>("moment");
    QTest::addColumn<TTcpProxy::TMode>("mode");
    QTest::newRow("scan after the idle disconnect, silent") << TMoment::AfterIdle << TTcpProxy::TMode::Silent;
    QTest::newRow("scan after the idle disconnect, reset") << TMoment::AfterIdle << TTcpProxy::TMode::Reset;
    QTest::newRow("Ja, silent") << TMoment::Ja << TTcpProxy::TMode::Silent;
    QTest::newRow("Ja, commit without answer") << TMoment::Ja << TTcpProxy::TMode::SilentBeforeCommit;
}

// With the offline work on, a link that goes silent or is reset at the scan or at the Ja costs
// the employee nothing: the terminal turns to its local copy within the connect's bound, keeps
// the report (or, for a commit without answer, looks it up later), and books what it kept once
// the link is back, exactly once.
void TstSilentLink::offlineOnALostLink()
{
    QFETCH(TMoment, moment);
    QFETCH(TTcpProxy::TMode, mode);
    TProxiedTerminal terminal(*m_proxy, true);
    QVERIFY(terminal->start());
    // The first idle disconnect makes the local copy.
    terminal->session().RunGuarded([&terminal] { terminal->session().IdleTimeout(); });
    const std::function<void()> input = leadUpTo(moment, *terminal);
    QVERIFY(input);

    m_proxy->setMode(mode);
    input();
    const QString kept = QStringLiteral("Gespeichert. Wird gebucht, sobald die Datenbank erreichbar ist.");
    if (moment == TMoment::AfterIdle) {
        // The scan is taken on the copy: the activity is asked as on the server.
        QCOMPARE(terminal->dialogue().question(), int(quTaetigkeit));
        QCOMPARE(terminal->banner, QStringLiteral("Offline – Meldungen werden gespeichert (0 offen)"));
        terminal->enter(kActivity);
        terminal->enter(kOrder);
        terminal->click(TAnswerButton::Ja);
        QCOMPARE(terminal->message.value_or(QString()), kept);
    } else if (mode == TTcpProxy::TMode::Silent) {
        // The shift's read before the write found the link gone: the employee starts again, and
        // his report is kept offline.
        QCOMPARE(terminal->message.value_or(QString()), TDialogue::kNochEinmalOffline);
        terminal->enter(QString());
        const std::function<void()> again = leadUpTo(TMoment::Ja, *terminal);
        QVERIFY(again);
        again();
        QCOMPARE(terminal->message.value_or(QString()), kept);
    } else {
        QVERIFY2(terminal->message.value_or(QString()).startsWith(QStringLiteral("Keine Verbindung")),
                 qPrintable(terminal->message.value_or(QString())));
        // The next input finds the server still away: the terminal takes it offline rather than
        // asking the server again at every input.
        terminal->enter(QString());
        terminal->enter(kNotAtWork);
        QCOMPARE(terminal->dialogue().question(), int(quArbeitsbeginn));
        QCOMPARE(terminal->message, std::nullopt);
    }
    QVERIFY2(terminal->banner.startsWith(QStringLiteral("Offline – ")), qPrintable(terminal->banner));
    terminal.backToStart();

    m_proxy->setMode(TTcpProxy::TMode::Forward);
    QElapsedTimer waited;
    waited.start();
    while ((!terminal->banner.isEmpty() || terminal->dialogue().hasUnsettledBooking()) && waited.elapsed() < kGiveUpMs) {
        terminal->session().Tick();
        QTest::qWait(kTickMs);
    }
    QCOMPARE(terminal->banner, QString());
    QVERIFY(!terminal->dialogue().hasUnsettledBooking());
    // Booked once; a commit without answer that the server never took is told, not booked twice.
    const int booked = scalar("select count(*) from ZEITERFA where ZEMINUMM = ?", {kAtWork}).toInt();
    QVERIFY2(booked == 1 || mode == TTcpProxy::TMode::SilentBeforeCommit, qPrintable(QString::number(booked)));
    QCOMPARE(booked, scalar("select count(*) from MITARBEI where MINUMM = ? and MITATSTART = ?", {kAtWork, today(10, 0)}).toInt());
}

ZMK_SERVER_TEST_MAIN(TstSilentLink)
#include "tst_silentlink.moc"
