// Benchmark of the order and offer searches on a large order table. Not a test: it is built
// beside the tests but not run by CTest. Run it by hand:
//   QT_QPA_PLATFORM=offscreen build/tests/dialogs/bench_ordersearch [orders]
// It fills a fresh database with the given number of orders (default 100000) and prints the
// wall-clock time of each step, best and median of a few runs.

#include "support/TestDatabase.h"

#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/FSearchAuftrag.h"
#include "dialogs/FSearchOffert.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/SearchList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 5;

// Every tenth order is an offer without order number, every seventh is closed.
void fillOrders(TestDatabase &db, int orders)
{
    db.exec("insert into KUNDEN (KDNUMM, KDNAME1, KDPLZ, KDORT) values ('K1', 'Kunde', '8010', 'GRAZ')");
    // Straight to the driver: a prepared statement would take :i for a parameter.
    QSqlQuery fill(db.connection().handle());
    const bool filled = fill.exec(
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < %1) do begin "
                       "insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASMONTZULG) "
                       "values ('O' || lpad(:i, 6, '0'), iif(mod(:i, 10) = 0, null, 'A' || lpad(:i, 6, '0')), 'K1', "
                       "'Gegenstand ' || :i, '2026-06-30', iif(mod(:i, 7) = 0, '2026-01-31', null), '...'); "
                       "i = i + 1; end end")
            .arg(orders));
    if (!filled)
        qFatal("filling failed: %s", qPrintable(fill.lastError().text()));
}

// Runs the action once the dialog is shown by GetKey; the time taken until then is measured.
class ShowProbe : public QObject
{
public:
    ShowProbe(QWidget *dialog, std::function<void()> action) : m_action(std::move(action))
    {
        dialog->installEventFilter(this);
    }
    qint64 elapsedAtShow = -1;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && elapsedAtShow < 0) {
            elapsedAtShow = clock.elapsed();
            QTimer::singleShot(0, this, [this] { m_action(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

struct Result
{
    QString what;
    QList<qint64> ms;
};

QList<Result> results;

void record(const QString &what, qint64 ms)
{
    for (Result &r : results) {
        if (r.what == what) {
            r.ms << ms;
            return;
        }
    }
    results << Result{what, {ms}};
}

// GetKey with the key; inside the shown dialog the step runs and the dialog is cancelled.
void getKey(TFrmSearch &search, const QString &label, const QString &startKey,
            const std::function<void()> &inside = {})
{
    ShowProbe probe(&search, [&] {
        if (inside)
            inside();
        search.btAbbrechen->click();
    });
    QString key = startKey;
    probe.clock.start();
    search.GetKey(key);
    search.removeEventFilter(&probe);
    record(label + QStringLiteral(": until shown"), probe.elapsedAtShow);
}

qint64 timed(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.elapsed();
}

// The key search typed and its pending filter applied at once, as the timer would.
void typeKey(TFrmSearch &search, const QString &text)
{
    search.seKurzzeichen->clear();
    search.seKurzzeichen->FilterIfPendingKeyPress();
    QTest::keyClicks(search.seKurzzeichen, text);
    const qint64 ms = timed([&] { search.seKurzzeichen->FilterIfPendingKeyPress(); });
    record(QStringLiteral("order search: key prefix %1 (%2 rows shown)")
               .arg(text)
               .arg(search.DataSet().rowCount()),
           ms);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    TestDatabase db;
    const qint64 fillMs = timed([&] { fillOrders(db, orders); });
    std::printf("%d orders written in %lld ms\n", db.scalar("select count(*) from AUFTRAG").toInt(), fillMs);
    const QString last = db.scalar("select max(ANUMM) from AUFTRAG where ASABGESCHL is null").toString();
    const QString middle = db.scalar(QStringLiteral("select min(ANUMM) from AUFTRAG where ASABGESCHL is null "
                                                    "and ANUMM >= 'A%1'")
                                         .arg(orders / 2, 6, 10, QLatin1Char('0')))
                               .toString();

    TFrmSearchAuftrag auftrag(db.connection());
    TFrmSearchOffert offert(db.connection());
    for (int run = 0; run < Runs; ++run) {
        getKey(auftrag, QStringLiteral("order search, no key"), QString());
        getKey(auftrag, QStringLiteral("order search, key in the middle %1").arg(middle), middle);
        getKey(auftrag, QStringLiteral("order search, last key %1").arg(last), last);
        getKey(auftrag, QStringLiteral("order search, unknown key A999999X"), QStringLiteral("A999999X"));
        getKey(offert, QStringLiteral("offer search, no key"), QString());
        getKey(auftrag, QStringLiteral("order search, typing"), QString(), [&] {
            typeKey(auftrag, QStringLiteral("A0"));
            typeKey(auftrag, QStringLiteral("A05"));
            typeKey(auftrag, QStringLiteral("A0500"));
            typeKey(auftrag, QStringLiteral("Z"));
        });
        getKey(auftrag, QStringLiteral("order search, all columns"), QString(), [&] {
            auftrag.gsSearch->setText(QStringLiteral("stand 4711"));
            record(QStringLiteral("order search: all-columns search, Enter"),
                   timed([&] { QTest::keyClick(auftrag.gsSearch, Qt::Key_Return); }));
        });
        getKey(auftrag, QStringLiteral("order search, to the end"), QString(), [&] {
            auftrag.Grid()->setFocus();
            record(QStringLiteral("order search: Ctrl+End in the grid"),
                   timed([&] { QTest::keyClick(auftrag.Grid(), Qt::Key_End, Qt::ControlModifier); }));
        });
    }

    // The parts of a start position, on the list alone.
    for (int run = 0; run < Runs; ++run) {
        TSearchList list(db.connection());
        list.setSql({QStringLiteral("SELECT AOFNUMM, ANUMM, AKDNUMM, ASGEGENST "), QStringLiteral("FROM AUFTRAG"),
                     QStringLiteral("ORDER BY ANUMM")});
        list.setFilter(QStringLiteral("AsAbgeschl is NULL and ANumm is not NULL"));
        list.open();
        record(QStringLiteral("list: fetch every row"), timed([&] {
                   while (list.canFetchMore())
                       list.fetchMore();
               }));
        record(QStringLiteral("list: count of rows before the last key"), timed([&] {
                   QSqlQuery count(db.connection().handle());
                   count.exec(QStringLiteral("select count(*) from AUFTRAG where AsAbgeschl is NULL and ANumm is "
                                             "not NULL and ANUMM < '%1'")
                                  .arg(last));
                   count.next();
               }));
    }

    std::printf("%-70s %8s %8s\n", "step", "best ms", "median");
    for (Result &r : results) {
        std::sort(r.ms.begin(), r.ms.end());
        std::printf("%-70s %8lld %8lld\n", qPrintable(r.what), r.ms.first(), r.ms.at(r.ms.size() / 2));
    }
    return 0;
}
