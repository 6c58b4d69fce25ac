/*
 * Measures how long the terminal and the floor client each take for the same interactions on one
 * database, and what each costs in transactions, page writes, client calls and round trips. run()
 * builds the stage, the floor and the terminal, and the step methods reach them through pointers
 * that are valid only while run() lasts. It then runs warm-up passes followed by timed ones. Each
 * step puts its employee into a known state through the stage, pins the clock with nextMoment, and
 * runs the terminal side and then the floor side through measure or measureParts. Only a timed
 * pass writes into m_results, which is keyed by interaction name and side.
 */
#include "bench/Interactions.h"

#include "bench/Floor.h"
#include "bench/Stage.h"
#include "bench/Terminal.h"
#include "bench/TurnRelay.h"

#include "common/Clock.h"
#include "data/FbAttachment.h"
#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/FSearch.h"
#include "dialogs/SearchGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

// Passes that only warm up. With 5 repetitions, passes 0 to 2 warm up and passes 3 to 7 are timed.
constexpr int WarmUps = 3;
// The terminal's prompt at the start of a dialogue. Steps compare against it to check that a
// dialogue ended or was cancelled.
const QString FirstPrompt = QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!");
const QString Employee = QStringLiteral("1001");
const QString Activity = QStringLiteral("10");
const QString Order = QStringLiteral("A100");

// Uses the real date, not the fixed clock. The result only serves as the start of work handed to
// the stage.
QDateTime todayAt(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// Runs the action from the event loop of the first search dialog that is shown, and notes
// the moment it was shown.
class SearchProbe : public QObject
{
public:
    // Filters the events of every object in the application, because the search dialog does not
    // exist yet. The destructor removes the filter, so the probe must not outlive the step that
    // uses it.
    SearchProbe(QElapsedTimer &clock, std::function<void(TFrmSearch *)> action)
        : m_clock(clock), m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~SearchProbe() override { qApp->removeEventFilter(this); }
    // Nanoseconds on the shared timer when the first search dialog appeared, or -1 until then.
    // Once set, it also keeps the action from running a second time.
    qint64 shownAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *search = qobject_cast<TFrmSearch *>(watched);
        if (search && event->type() == QEvent::Show && shownAt < 0) {
            shownAt = m_clock.nsecsElapsed();
            // Deferred to the event loop so the dialog finishes showing before the action drives
            // it. With the dialog as context object, Qt drops the call if the dialog is destroyed
            // first.
            QTimer::singleShot(0, search, [this, search] { m_action(search); });
        }
        // Never swallows an event; the probe only watches.
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer &m_clock;
    std::function<void(TFrmSearch *)> m_action;
};

// Wraps a step that has no result so that it returns its milliseconds: 2,500,000 ns gives 2.5.
double msOf(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

// Adds the name to order on first use, so results keep the order in which interactions first ran.
// The map's operator[] creates empty figures for a new name.
TFigures &TInteractionResults::of(const QString &interaction, TSide side)
{
    if (!order.contains(interaction))
        order << interaction;
    return side == TSide::Terminal ? terminal[interaction] : floor[interaction];
}

// Read-only: an unknown name gives empty figures and is not added to order.
TFigures TInteractionResults::value(const QString &interaction, TSide side) const
{
    return side == TSide::Terminal ? terminal.value(interaction) : floor.value(interaction);
}

TInteractions::TInteractions(const TBenchTarget &target, int repetitions, TRelays relays)
    : m_target(target), m_repetitions(repetitions), m_relays(relays)
{
}

// Both sources are running totals, so measure takes their difference around a step.
qint64 TInteractions::callsOf(TSide side) const
{
    // The terminal's calls all pass its attachments; the benchmark's own connection is idle
    // while a step runs.
    return side == TSide::Terminal ? TFbAttachment::callsMade() : m_floor->calls();
}

// Zero for a side without a relay, so that side's differences are zero.
qint64 TInteractions::turnsOf(TSide side) const
{
    const TTurnRelay *relay = side == TSide::Terminal ? m_relays.terminal : m_relays.floor;
    return relay ? relay->turns() : 0;
}

// For times taken inside another step: only the milliseconds are kept, and only in a timed pass.
void TInteractions::record(const QString &interaction, TSide side, double ms)
{
    if (m_pass != TPass::Timed)
        return;
    m_results.of(interaction, side).ms << ms;
}

double TInteractions::measure(const QString &interaction, TSide side, const TStep &step,
                              const std::function<void()> &setUp)
{
    if (m_pass != TPass::Timed) {
        if (setUp)
            setUp();
        return step();
    }
    // Read before setUp, so the transaction and page-write differences include what setUp does.
    // Calls and round trips are read after setUp and cover only the step.
    const TCounters before = m_stage->counters(m_floor->attachmentId());
    if (setUp)
        setUp();
    const qint64 callsBefore = callsOf(side);
    const qint64 turnsBefore = turnsOf(side);
    const double ms = step();
    const qint64 calls = callsOf(side) - callsBefore;
    const qint64 turns = turnsOf(side) - turnsBefore;
    const TCounters after = m_stage->counters(m_floor->attachmentId());
    TFigures &figures = m_results.of(interaction, side);
    figures.ms << ms;
    figures.calls << double(calls);
    // Keyed on the terminal relay for both sides. With relays the floor gets round trips too;
    // without them, both lists stay empty.
    if (m_relays.terminal)
        figures.roundTrips << double(turns);
    // Subtracts the cost of one counter read. With an overhead of 1, counters of 200 before and
    // 204 after give 3 transactions.
    figures.transactions << double(after.nextTransaction - before.nextTransaction - m_countOverhead);
    figures.writes << double(side == TSide::Terminal ? after.terminalWrites - before.terminalWrites
                                                     : after.floorWrites - before.floorWrites);
    return ms;
}

// Each part is measured and recorded under its own name. The last figures of each part, which
// measure has just appended in a timed pass, are summed into the whole.
void TInteractions::measureParts(const QString &whole, TSide side, const QList<std::pair<QString, TStep>> &parts)
{
    double ms = 0;
    double transactions = 0;
    double writes = 0;
    double roundTrips = 0;
    double calls = 0;
    // Returns zero for an empty list, such as round trips without relays.
    const auto last = [](const QList<double> &counts) { return counts.isEmpty() ? 0.0 : counts.last(); };
    for (const auto &[interaction, step] : parts) {
        ms += measure(interaction, side, step);
        const TFigures part = m_results.value(interaction, side);
        transactions += last(part.transactions);
        writes += last(part.writes);
        roundTrips += last(part.roundTrips);
        calls += last(part.calls);
    }
    // In a warm-up pass the sums are either zero or stale values from earlier passes, so they are
    // dropped.
    if (m_pass != TPass::Timed)
        return;
    TFigures &figures = m_results.of(whole, side);
    figures.ms << ms;
    figures.transactions << transactions;
    figures.writes << writes;
    figures.calls << calls;
    if (m_relays.terminal)
        figures.roundTrips << roundTrips;
}

// The offset wraps every 1800 calls and is shared by all hours. The first call for 11:30 gives
// 11:30:00 and the next gives 11:30:01; a call for 15:30 when the count stands at 5 gives
// 15:30:05. The fixed clock drives the terminal, while floor steps receive the moment as an
// argument.
QDateTime TInteractions::nextMoment(int hour, int minute)
{
    const QDateTime moment(QDate::currentDate(), QTime(hour, minute).addSecs(m_seconds++ % 1800));
    Clock::setFixed(DateTime::fromQDateTime(moment));
    return moment;
}

TInteractionResults TInteractions::run()
{
    TStage stage(m_target);
    m_stage = &stage;
    // With a floor relay, the floor connects through the relay's port so its round trips can be
    // counted.
    TFloor floor((m_relays.floor ? m_target.through(m_relays.floor->port()) : m_target).floor());
    floor.attach();
    m_floor = &floor;
    TTerminal terminal((m_relays.terminal ? m_target.through(m_relays.terminal->port()) : m_target).terminal());
    m_terminal = &terminal;
    // What reading the counters costs itself.
    const qint64 first = stage.counters(floor.attachmentId()).nextTransaction;
    // Two reads in a row: if the first sees 100 and the second 101, each read costs one
    // transaction.
    m_countOverhead = stage.counters(floor.attachmentId()).nextTransaction - first;

    terminal.start();
    // Each pass first times the scan after the idle disconnect, in the pass's own mode.
    for (int pass = 0; pass < WarmUps + m_repetitions; ++pass) {
        const TPass mode = pass < WarmUps ? TPass::WarmUp : TPass::Timed;
        m_passNumber = pass;
        m_pass = mode;
        scanAfterIdle();
        // The idle disconnect took the prepared statements with the attachments: a round that
        // prepares them again, then the round that counts.
        m_pass = TPass::WarmUp;
        steadySteps();
        m_pass = mode;
        steadySteps();
        // Errors the terminal gathered during the pass end the whole run.
        const QStringList errors = terminal.takeErrors();
        if (!errors.isEmpty())
            throw std::runtime_error("the terminal reported: " + errors.join(u'|').toStdString());
    }
    terminal.stop();
    floor.detach();
    Clock::setSource({});
    m_stage = nullptr;
    m_terminal = nullptr;
    m_floor = nullptr;
    return m_results;
}

// The order is fixed: clockOut and orderSearch serve 1002 one after the other, and the next pass's
// scan serves 1001.
void TInteractions::steadySteps()
{
    scan();
    report();
    clockIn();
    clockOut();
    orderSearch();
}

// Throws when the cancel did not bring back the start prompt, so a later step never begins inside
// an unfinished dialogue.
void TInteractions::cancelDialogue()
{
    m_terminal->enter(QStringLiteral("STORNO....S"));
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the dialogue did not return to its start: " + m_terminal->prompt().toStdString());
}

// The terminal is timed up to the prompt and then cancelled outside the timing. The stage resets
// the employee again so the floor starts from the same state.
void TInteractions::scan()
{
    const QString interaction = QStringLiteral("scan -> prompt");
    const QDateTime at = nextMoment(11, 30);
    m_stage->atWork(Employee, todayAt(7, 0));
    measure(interaction, TSide::Terminal, [this] { return m_terminal->scan(Employee); });
    cancelDialogue();
    m_stage->atWork(Employee, todayAt(7, 0));
    measure(interaction, TSide::Floor, [&] { return msOf([&] { m_floor->scan(Employee, at); }); });
}

void TInteractions::scanAfterIdle()
{
    // A real embedded terminal holds the only attachment: the benchmark's own connections go
    // before the scan, so that the attach opens the database as it does then. Terminal and floor
    // take turns at going first.
    const QString interaction = QStringLiteral("scan after the idle disconnect");
    const QDateTime at = nextMoment(11, 31);
    // The floor's connection goes first; the floor's timed step attaches it again.
    m_floor->detach();
    const auto terminal = [&] {
        m_stage->atWork(Employee, todayAt(7, 0));
        // What the idle timer does after a minute without input.
        m_terminal->terminal().session().IdleTimeout();
        measure(interaction, TSide::Terminal, [this] { return m_terminal->scanTimedFromFirstCharacter(Employee); },
                [this] { m_stage->close(); });
        cancelDialogue();
        // Idles again so the floor's attach that follows finds no terminal attachment.
        m_terminal->terminal().session().IdleTimeout();
    };
    const auto floor = [&] {
        m_stage->atWork(Employee, todayAt(7, 0));
        m_terminal->terminal().session().IdleTimeout();
        measure(
            interaction, TSide::Floor,
            [&] {
                return msOf([&] {
                    m_floor->attach();
                    m_floor->scan(Employee, at);
                });
            },
            [this] { m_stage->close(); });
    };
    // In even passes the terminal goes first, then the floor, which stays attached. In odd passes
    // the floor goes first, is detached for the terminal's turn, and is attached again for the
    // steady steps.
    if (m_passNumber % 2 == 0) {
        terminal();
        floor();
    } else {
        floor();
        m_floor->detach();
        terminal();
        m_floor->attach();
    }
}

void TInteractions::report()
{
    const QString whole = QStringLiteral("report: activity + order + Ja");
    const QString activity = QStringLiteral("report: activity");
    const QString order = QStringLiteral("report: order");
    const QString ja = QStringLiteral("report: Ja -> thank-you window");
    const QDateTime at = nextMoment(11, 30);
    m_stage->atWork(Employee, todayAt(7, 0));
    // The scan is untimed; only the three inputs after it count, each on its own and as a sum.
    m_terminal->scan(Employee);
    measureParts(whole, TSide::Terminal,
                 {{activity, [this] { return m_terminal->enter(Activity); }},
                  {order, [this] { return m_terminal->enter(Order); }},
                  {ja, [this] { return m_terminal->enter(QStringLiteral("+")); }}});
    // After Ja the terminal must be back at the start prompt.
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the report did not end: " + m_terminal->prompt().toStdString());

    m_stage->atWork(Employee, todayAt(7, 0));
    // The floor's scan is likewise untimed.
    m_floor->scan(Employee, at);
    measureParts(whole, TSide::Floor,
                 {{activity, [&] { return msOf([&] { m_floor->activity(Employee, Activity, at); }); }},
                  {order, [&] { return msOf([&] { m_floor->order(Employee, Activity, Order, at); }); }},
                  {ja, [&] { return msOf([&] { m_floor->book(Employee, Activity, at, false); }); }}});
}

void TInteractions::clockIn()
{
    const QString interaction = QStringLiteral("clock-in: scan + Ja -> thank-you window");
    const QString employee = QStringLiteral("1004");
    const QDateTime at = nextMoment(11, 30);
    // Employee 1004 starts not at work, so the scan leads to clocking in. The scan and the Ja are
    // timed together as one interaction.
    m_stage->notAtWork(employee);
    measure(interaction, TSide::Terminal, [&] {
        return m_terminal->scan(employee) + m_terminal->enter(QStringLiteral("+"));
    });
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the clock-in did not end: " + m_terminal->prompt().toStdString());
    m_stage->notAtWork(employee);
    measure(interaction, TSide::Floor, [&] {
        return msOf([&] {
            m_floor->scanNotAtWork(employee);
            m_floor->clockIn(employee, at);
        });
    });
}

void TInteractions::clockOut()
{
    const QString interaction = QStringLiteral("clock-out: Arbeitsende -> thank-you window");
    const QString employee = QStringLiteral("1002");
    const QDateTime at = nextMoment(15, 30);
    // Scan, activity and order are untimed; only the final end input is timed.
    m_stage->atWork(employee, todayAt(7, 0));
    m_terminal->scan(employee);
    m_terminal->enter(Activity);
    m_terminal->enter(Order);
    measure(interaction, TSide::Terminal, [this] { return m_terminal->enter(QStringLiteral("/")); });
    if (m_terminal->prompt() != FirstPrompt)
        throw std::runtime_error("the clock-out did not end: " + m_terminal->prompt().toStdString());
    m_stage->atWork(employee, todayAt(7, 0));
    m_floor->scan(employee, at);
    m_floor->activity(employee, Activity, at);
    m_floor->order(employee, Activity, Order, at);
    measure(interaction, TSide::Floor, [&] { return msOf([&] { m_floor->book(employee, Activity, at, true); }); });
}

void TInteractions::orderSearch()
{
    const QString opened = QStringLiteral("order search opened");
    const QString prefixed = QStringLiteral("order search: typed prefix A0");
    const QString searched = QStringLiteral("order search: all columns, no match");
    const QString ended = QStringLiteral("order search: Ctrl+End");
    const QString prefixText = QStringLiteral("A0");
    // A text that no column holds.
    const QString noMatch = QStringLiteral("Wendeltreppe Q");
    // Another employee than the next scan's: the terminal keeps the vacation entitlement of the
    // last employee it served, and people in a row are different people.
    const QString employee = QStringLiteral("1002");
    // Only pins the terminal's clock; the floor calls in this step take no moment.
    nextMoment(11, 30);
    m_stage->atWork(employee, todayAt(7, 0));
    m_terminal->scan(employee);
    m_terminal->enter(Activity);

    QElapsedTimer clock;
    double prefix = 0;
    double allColumns = 0;
    double toEnd = 0;
    // Everything in the action runs while the click below is still in progress, once the dialog is
    // shown. It fills the local times, which are read after the click returns.
    SearchProbe probe(clock, [&](TFrmSearch *search) {
        // The first characters of an order number, then the filter the typing timer would set.
        search->seKurzzeichen->clear();
        // Applies any pending filter first, so that the timing below covers only the filter for
        // the typed prefix.
        search->seKurzzeichen->FilterIfPendingKeyPress();
        QTest::keyClicks(search->seKurzzeichen, prefixText);
        prefix = msOf([&] { search->seKurzzeichen->FilterIfPendingKeyPress(); });
        search->seKurzzeichen->clear();
        search->seKurzzeichen->FilterIfPendingKeyPress();
        search->gsSearch->setText(noMatch);
        // Only the Return that starts the all-columns search is timed.
        allColumns = msOf([&] { QTest::keyClick(search->gsSearch, Qt::Key_Return); });
        // Clears the search text and applies it before the grid takes focus.
        search->gsSearch->clear();
        QTest::keyClick(search->gsSearch, Qt::Key_Return);
        search->Grid()->setFocus();
        toEnd = msOf([&] { QTest::keyClick(search->Grid(), Qt::Key_End, Qt::ControlModifier); });
        // Closing the dialog lets the click return.
        search->btAbbrechen->click();
    });
    measure(opened, TSide::Terminal, [&] {
        // The clock starts just before the click, so shownAt is the time until the dialog was
        // shown.
        clock.start();
        m_terminal->click(TAnswerButton::Search);
        if (probe.shownAt < 0)
            throw std::runtime_error("the order search was not shown");
        return probe.shownAt / 1e6;
    });
    // The parts timed inside the click carry only times, not counts.
    record(prefixed, TSide::Terminal, prefix);
    record(searched, TSide::Terminal, allColumns);
    record(ended, TSide::Terminal, toEnd);
    cancelDialogue();

    // Counted as a whole like the terminal's, whose search runs inside the click.
    measure(opened, TSide::Floor, [&] {
        // Only the opening is returned as the step's time. The other calls run within the same
        // step, so their transactions and writes count toward opening, as on the terminal.
        const double ms = msOf([this] { m_floor->openOrders(); });
        prefix = msOf([&] { m_floor->ordersStartingWith(prefixText); });
        allColumns = msOf([&] { m_floor->ordersContaining(noMatch); });
        // Opened again, untimed, before the rest of the open orders is fetched.
        m_floor->openOrders();
        toEnd = msOf([this] { m_floor->restOfOpenOrders(); });
        return ms;
    });
    record(prefixed, TSide::Floor, prefix);
    record(searched, TSide::Floor, allColumns);
    record(ended, TSide::Floor, toEnd);
}
