/*
 * Outside the server, copies the tiny and the big database, runs this program inside a private
 * server on the copies, and removes them afterwards. Inside, each copy is measured twice. A direct
 * run gives the times, transactions, page writes and calls. A separate run through two relays
 * supplies only the round trips, which replace those of the direct run.
 */
#include "bench/ServerPath.h"

#include "bench/Comparison.h"
#include "bench/Interactions.h"
#include "bench/PrivateServer.h"
#include "bench/TurnRelay.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

// Repetitions of the run through the relays, whose counts are the same every time.
constexpr int CountedRepetitions = 3;
// The limit covers the whole inner run, both databases included.
constexpr int TimeLimitMs = 30 * 60 * 1000;

QString tinyCopy(const QString &folder)
{
    return folder + QStringLiteral("/server-tiny.fdb");
}

QString bigCopy(const QString &folder)
{
    return folder + QStringLiteral("/server-big.fdb");
}

// The times, transactions, page writes and calls of a run straight to the server, and the round
// trips of a run through the relays: a relay's hops would add to every time.
TInteractionResults measure(const TBenchTarget &target, int repetitions, int startUps)
{
    // The direct run, without relays, so its times carry no relay hops.
    TInteractionResults results = TComparison::measure(target, repetitions, startUps);
    QElapsedTimer clock;
    clock.start();
    // One relay per side, both forwarding to the server's port.
    TTurnRelay terminal(target.port);
    TTurnRelay floor(target.port);
    const TInteractionResults counted = TInteractions(target, CountedRepetitions, {&terminal, &floor}).run();
    // Only round trips are taken over. Any interaction the direct run lacks is added to its order
    // by of.
    for (const QString &interaction : counted.order) {
        for (const TSide side : {TSide::Terminal, TSide::Floor})
            results.of(interaction, side).roundTrips = counted.value(interaction, side).roundTrips;
    }
    // The time of the counted run only.
    std::printf("  round trips counted in %.0f s\n", clock.elapsed() / 1000.0);
    std::fflush(stdout);
    return results;
}

} // namespace

int ServerPath::run(const QString &tiny, const QString &big, const QString &folder, int repetitions, int startUps)
{
    // Copies must exist before the inner run starts, since the inner program finds them by name in
    // the folder.
    PrivateServer::copyFor(tiny, tinyCopy(folder));
    PrivateServer::copyFor(big, bigCopy(folder));
    std::printf("\nserver: a private Firebird server on 127.0.0.1, copies of the tiny and the big database as "
                "generated\n");
    std::fflush(stdout);
    // The folder is passed so the inner run derives the same copy names.
    const int status = PrivateServer::runInside({QStringLiteral("--server-path"), folder, QStringLiteral("--repetitions"),
                                                 QString::number(repetitions), QStringLiteral("--start-ups"),
                                                 QString::number(startUps)},
                                                TimeLimitMs);
    // The copies are removed whatever the status.
    QFile::remove(tinyCopy(folder));
    QFile::remove(bigCopy(folder));
    return status;
}

int ServerPath::runOnServer(const QString &folder, int repetitions, int startUps)
{
    std::printf("measuring the tiny database on the server\n");
    std::fflush(stdout);
    // Both databases are measured on the same server, the tiny one first.
    const TInteractionResults onTiny = measure(PrivateServer::target(tinyCopy(folder)), repetitions, startUps);
    std::printf("measuring the big database on the server\n");
    std::fflush(stdout);
    const TInteractionResults onBig = measure(PrivateServer::target(bigCopy(folder)), repetitions, startUps);
    std::printf("\nfloor on the server: the ISC API called on the benchmark's own thread, the same statements "
                "and transactions as on the embedded engine; rt: round trips counted by a relay between client "
                "and server, in a run of its own.\n");
    // One table for both databases.
    TComparison::print(QStringLiteral("server on 127.0.0.1: big database as generated (index statistics 0)"), onTiny,
                       onBig);
    return 0;
}
