/*
 * Compares the terminal with the floor on three databases and prints the tables. measure first
 * times terminal start-ups against bare-window start-ups, then runs the interactions. It prepends
 * the start-up figures to the interaction results, so they lead every table. run obtains the big
 * databases before timing the tiny one, then measures tiny, big and big-with-statistics one after
 * another. print lines up each interaction of a big run with the tiny run's terminal times, the
 * big run's terminal and floor results, and the targets chosen by name.
 */
#include "bench/Comparison.h"

#include "bench/BenchDb.h"
#include "bench/StartUp.h"
#include "bench/Statistics.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

const QString StartUpInteraction = QStringLiteral("start-up: process -> window shown");

// What each interaction must reach on the big database.
TTargets targetsOf(const QString &interaction)
{
    // A name matching none of the cases keeps the default targets; each match changes only the
    // fields it sets.
    TTargets targets;
    if (interaction == StartUpInteraction)
        targets.floorRatio = 1.2;
    if (interaction == u"scan -> prompt")
        targets.floorRatio = 1.3;
    if (interaction == u"report: activity + order + Ja") {
        targets.floorRatio = 1.2;
        targets.countsAtMostFloor = true;
    }
    if (interaction == u"scan after the idle disconnect")
        targets.floorRatio = 1.2;
    // startsWith covers every typed-prefix variant, whatever text follows "order search: typed
    // prefix" in the name.
    if (interaction == u"order search opened" || interaction.startsWith(u"order search: typed prefix"))
        targets.ms = 5;
    if (interaction == u"order search: all columns, no match" || interaction == u"order search: Ctrl+End")
        targets.growsWithOpenOrders = true;
    return targets;
}

} // namespace

void TComparison::print(const QString &title, const TInteractionResults &tiny, const TInteractionResults &big)
{
    QList<TMeasurement> rows;
    // Rows follow the big run's order, so the start-up row, prepended in measure, comes first in
    // the table.
    for (const QString &interaction : big.order)
        rows << TMeasurement{interaction, tiny.value(interaction, TSide::Terminal).ms,
                             big.value(interaction, TSide::Terminal), big.value(interaction, TSide::Floor),
                             targetsOf(interaction)};
    Statistics::print(title, rows);
}

TComparison::TComparison(const QString &folder, int repetitions, int startUps)
    : m_databases(folder), m_repetitions(repetitions), m_startUps(startUps)
{
}

TInteractionResults TComparison::measure(const TBenchTarget &target, int repetitions, int startUps)
{
    QElapsedTimer clock;
    clock.start();
    // Only an embedded database is asked for its forced-writes flag. Its TBenchDb closes at the
    // end of the block, before any start-up is timed.
    if (!target.onServer()) {
        TBenchDb db(target.database);
        const bool forced = db.scalar(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE")).toInt() == 1;
        std::printf("measuring %s (forced writes %s)\n", qPrintable(target.database), forced ? "on" : "off");
        std::fflush(stdout);
    }
    // Nothing else of the benchmark is attached while a program starts.
    TInteractionResults startUpResults;
    // One more start-up than asked, with the first dropped. For startUps = 5, six pairs run and
    // five of each are kept.
    for (int i = 0; i < startUps + 1; ++i) {
        const double terminal = StartUp::terminal(target);
        const double bare = StartUp::bareWindow(target);
        // The first start reads the program and the database from the disk.
        if (i == 0)
            continue;
        startUpResults.of(StartUpInteraction, TSide::Terminal).ms << terminal;
        startUpResults.of(StartUpInteraction, TSide::Floor).ms << bare;
    }
    // The split between start-up and interaction time is only printed, not returned.
    const qint64 startUpsMs = clock.elapsed();
    TInteractionResults results = TInteractions(target, repetitions).run();
    std::printf("  start-ups %.0f s, interactions %.0f s\n", startUpsMs / 1000.0, (clock.elapsed() - startUpsMs) / 1000.0);
    results.order.prepend(StartUpInteraction);
    // The start-up lists are copied into the interaction results under the same name as the order
    // entry prepended above.
    results.terminal.insert(StartUpInteraction, startUpResults.terminal.value(StartUpInteraction));
    results.floor.insert(StartUpInteraction, startUpResults.floor.value(StartUpInteraction));
    return results;
}

void TComparison::run()
{
    // The big databases may have to be generated at length, so they are obtained before the clock
    // starts, and the printed time covers only the tiny database's making.
    const QString big = m_databases.big();
    const QString bigWithStatistics = m_databases.bigWithStatistics();
    QElapsedTimer clock;
    clock.start();
    const QString tiny = m_databases.tiny();
    std::printf("tiny database made in %.0f s\n", clock.elapsed() / 1000.0);
    std::printf("%d repetitions after 3 to warm up, %d start-ups after one\n", m_repetitions, m_startUps);
    std::fflush(stdout);
    // Each measure runs to its end before the next starts, so runs on different databases never
    // overlap.
    const TInteractionResults onTiny = measure(TBenchTarget::embedded(tiny), m_repetitions, m_startUps);
    const TInteractionResults onBig = measure(TBenchTarget::embedded(big), m_repetitions, m_startUps);
    const TInteractionResults onBigWithStatistics = measure(TBenchTarget::embedded(bigWithStatistics), m_repetitions, m_startUps);

    std::printf("\nfloor: the benchmark's own client running the terminal's statements, reads in one read-only "
                "read-committed transaction, statements prepared once, one write transaction with one commit; "
                "for the start-up a bare Qt window that attaches and runs one select.\n"
                "tx, wr, rt, calls: transactions started, pages written, round trips (on a server) and client calls "
                "per repetition by the terminal, fl: by the floor.\n");
    // Both tables compare against the same tiny run.
    print(QStringLiteral("big database as generated (index statistics 0)"), onTiny, onBig);
    print(QStringLiteral("big database after SET STATISTICS"), onTiny, onBigWithStatistics);
}
