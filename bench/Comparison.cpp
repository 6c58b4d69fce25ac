#include "bench/Comparison.h"

#include "bench/Interactions.h"
#include "bench/Statistics.h"

#include <cstdio>
#include <optional>

namespace {

// What each interaction may cost on the big database, in milliseconds.
std::optional<double> targetOf(const QString &interaction)
{
    if (interaction == u"scan -> prompt")
        return 3;
    if (interaction == u"report: activity + order + Ja")
        return 10;
    if (interaction == u"scan after the idle disconnect")
        return 10;
    if (interaction == u"order search opened" || interaction.startsWith(u"order search: typed prefix"))
        return 5;
    return std::nullopt;
}

} // namespace

TComparison::TComparison(const QString &folder, int repetitions)
    : m_databases(folder), m_repetitions(repetitions)
{
}

void TComparison::run()
{
    const QString big = m_databases.big();
    const QString tiny = m_databases.tiny();
    std::printf("tiny database: %s\nbig database:  %s\n%d repetitions after 3 to warm up\n", qPrintable(tiny),
                qPrintable(big), m_repetitions);
    std::fflush(stdout);
    const TInteractionResults onTiny = TInteractions(tiny, m_repetitions).run();
    const TInteractionResults onBig = TInteractions(big, m_repetitions).run();

    QList<TMeasurement> table;
    for (const QString &interaction : onBig.order)
        table << TMeasurement{interaction, onTiny.ms.value(interaction), onBig.ms.value(interaction),
                              targetOf(interaction), onBig.transactions.value(interaction, -1)};
    Statistics::print(table);
}
