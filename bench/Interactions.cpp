#include "bench/Interactions.h"

#include "bench/Stage.h"
#include "bench/Terminal.h"

#include "common/Clock.h"
#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/FSearchBase.h"
#include "dialogs/SearchGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int WarmUps = 3;
const QString FirstPrompt = QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!");

QDateTime todayAt(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

void setClock(int hour, int minute)
{
    Clock::setFixed(DateTime::fromQDateTime(todayAt(hour, minute)));
}

// Runs the action from the event loop of the first search dialog that is shown, and notes
// the moment it was shown.
class SearchProbe : public QObject
{
public:
    SearchProbe(QElapsedTimer &clock, std::function<void(TFrmSearch *)> action)
        : m_clock(clock), m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~SearchProbe() override { qApp->removeEventFilter(this); }
    qint64 shownAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *search = qobject_cast<TFrmSearch *>(watched);
        if (search && event->type() == QEvent::Show && shownAt < 0) {
            shownAt = m_clock.nsecsElapsed();
            QTimer::singleShot(0, search, [this, search] { m_action(search); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer &m_clock;
    std::function<void(TFrmSearch *)> m_action;
};

double msOf(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

TInteractions::TInteractions(const QString &database, int repetitions)
    : m_database(database), m_repetitions(repetitions)
{
}

void TInteractions::record(const QString &interaction, double ms)
{
    if (m_warmUp || m_counting)
        return;
    if (!m_results.order.contains(interaction))
        m_results.order << interaction;
    m_results.ms[interaction] << ms;
}

void TInteractions::measure(const QString &interaction, const std::function<double()> &step)
{
    if (!m_counting) {
        record(interaction, step());
        return;
    }
    const qint64 before = m_stage->nextTransaction();
    step();
    m_results.transactions[interaction] =
        static_cast<int>(m_stage->nextTransaction() - before - m_countOverhead);
}

TInteractionResults TInteractions::run()
{
    TStage stage(m_database);
    m_stage = &stage;
    TTerminal::Connection connection;
    connection.database = m_database;
    connection.firmenname = QStringLiteral("Benchmark");
    TTerminal terminal(connection);
    m_terminal = &terminal;
    // What reading the counter costs itself.
    const qint64 first = stage.nextTransaction();
    m_countOverhead = stage.nextTransaction() - first;

    terminal.start();
    const int passes = WarmUps + m_repetitions + 1;
    for (int pass = 0; pass < passes; ++pass) {
        m_warmUp = pass < WarmUps;
        m_counting = pass == passes - 1;
        startUp();
        scan();
        scanAfterIdle();
        report();
        clockIn();
        clockOut();
        orderSearch();
        const QStringList errors = terminal.takeErrors();
        if (!errors.isEmpty())
            throw std::runtime_error("the terminal reported: " + errors.join(u'|').toStdString());
    }
    terminal.stop();
    Clock::setSource({});
    m_stage = nullptr;
    m_terminal = nullptr;
    return m_results;
}

void TInteractions::cancelDialogue()
{
    m_terminal->enter(QStringLiteral("STORNO....S"));
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the dialogue did not return to its start: " + m_terminal->prompt().toStdString());
}

void TInteractions::startUp()
{
    m_terminal->stop();
    measure(QStringLiteral("start-up -> first prompt"), [this] {
        return msOf([this] {
            m_terminal->start();
            QElapsedTimer limit;
            limit.start();
            while (m_terminal->prompt() != FirstPrompt && limit.elapsed() < 10000)
                QCoreApplication::processEvents();
        });
    });
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("no first prompt after the start-up");
}

void TInteractions::scan()
{
    setClock(11, 30);
    m_stage->atWork(QStringLiteral("1001"), todayAt(7, 0));
    measure(QStringLiteral("scan -> prompt"), [this] { return m_terminal->scan(QStringLiteral("1001")); });
    cancelDialogue();
}

void TInteractions::scanAfterIdle()
{
    setClock(11, 30);
    // What the idle timer does after a minute without input.
    m_terminal->terminal().session().IdleTimeout();
    measure(QStringLiteral("scan after the idle disconnect"), [this] { return m_terminal->scan(QStringLiteral("1001")); });
    cancelDialogue();
}

void TInteractions::report()
{
    setClock(11, 30);
    m_stage->atWork(QStringLiteral("1001"), todayAt(7, 0));
    m_terminal->scan(QStringLiteral("1001"));
    double whole = 0;
    measure(QStringLiteral("report: activity"), [&] {
        const double ms = m_terminal->enter(QStringLiteral("10"));
        whole += ms;
        return ms;
    });
    measure(QStringLiteral("report: order"), [&] {
        const double ms = m_terminal->enter(QStringLiteral("A100"));
        whole += ms;
        return ms;
    });
    measure(QStringLiteral("report: Ja -> thank-you window"), [&] {
        const double ms = m_terminal->enter(QStringLiteral("+"));
        whole += ms;
        return ms;
    });
    record(QStringLiteral("report: activity + order + Ja"), whole);
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the report did not end: " + m_terminal->prompt().toStdString());
}

void TInteractions::clockIn()
{
    setClock(11, 30);
    m_stage->notAtWork(QStringLiteral("1004"));
    measure(QStringLiteral("clock-in: scan + Ja -> thank-you window"), [this] {
        return m_terminal->scan(QStringLiteral("1004")) + m_terminal->enter(QStringLiteral("+"));
    });
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the clock-in did not end: " + m_terminal->prompt().toStdString());
}

void TInteractions::clockOut()
{
    setClock(15, 30);
    m_stage->atWork(QStringLiteral("1002"), todayAt(7, 0));
    m_terminal->scan(QStringLiteral("1002"));
    m_terminal->enter(QStringLiteral("10"));
    m_terminal->enter(QStringLiteral("A100"));
    measure(QStringLiteral("clock-out: Arbeitsende -> thank-you window"),
            [this] { return m_terminal->enter(QStringLiteral("/")); });
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the clock-out did not end: " + m_terminal->prompt().toStdString());
}

void TInteractions::orderSearch()
{
    setClock(11, 30);
    m_stage->atWork(QStringLiteral("1001"), todayAt(7, 0));
    m_terminal->scan(QStringLiteral("1001"));
    m_terminal->enter(QStringLiteral("10"));

    QElapsedTimer clock;
    double prefix = 0;
    double allColumns = 0;
    double toEnd = 0;
    SearchProbe probe(clock, [&](TFrmSearch *search) {
        // The first characters of an order number, then the filter the typing timer would set.
        search->seKurzzeichen->clear();
        search->seKurzzeichen->FilterIfPendingKeyPress();
        QTest::keyClicks(search->seKurzzeichen, QStringLiteral("A0"));
        prefix = msOf([&] { search->seKurzzeichen->FilterIfPendingKeyPress(); });
        search->seKurzzeichen->clear();
        search->seKurzzeichen->FilterIfPendingKeyPress();
        // A text that no column holds.
        search->gsSearch->setText(QStringLiteral("Wendeltreppe Q"));
        allColumns = msOf([&] { QTest::keyClick(search->gsSearch, Qt::Key_Return); });
        search->gsSearch->clear();
        QTest::keyClick(search->gsSearch, Qt::Key_Return);
        search->Grid()->setFocus();
        toEnd = msOf([&] { QTest::keyClick(search->Grid(), Qt::Key_End, Qt::ControlModifier); });
        search->btAbbrechen->click();
    });
    measure(QStringLiteral("order search opened"), [&] {
        clock.start();
        m_terminal->click(TAnswerButton::Search);
        if (probe.shownAt < 0)
            throw std::runtime_error("the order search was not shown");
        return probe.shownAt / 1e6;
    });
    record(QStringLiteral("order search: typed prefix A0"), prefix);
    record(QStringLiteral("order search: all columns, no match"), allColumns);
    record(QStringLiteral("order search: Ctrl+End"), toEnd);
    cancelDialogue();
}
