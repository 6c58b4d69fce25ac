/*
 * Decides from an order's closing dates whether work may still be booked on it. The refusal
 * message shows the closing date in the system locale's short format.
 */
#include "booking/OrderClosure.h"

#include "data/DbQuery.h"

#include <QLocale>

namespace {

QString shortDate(TDateTime date)
{
    return QLocale::system().toString(DateTime::toQDate(date), QLocale::ShortFormat);
}

// Closed on the given day or earlier.
bool closedBy(const TDbField &date, TDateTime day)
{
    // A null date means the order has not been closed.
    return !date.isNull() && DateTime::datePart(date.asDateTime()) <= day;
}

} // namespace

TOrderClosure TOrderClosure::of(const TDbQuery &order, bool first, TDateTime today)
{
    const TDbField closed = order.field(QStringLiteral("ASABGESCHL"));
    // The first order is refused when it was closed today or earlier. A further order is refused
    // only when it was closed before today, so a closing today blocks only the first.
    if (closedBy(closed, first ? today : today - 1))
        return {TKind::Closed, closed.asDateTime()};
    const TDbField productionClosed = order.field(QStringLiteral("ASFERTABG"));
    // A closed production only blocks the first order of a report.
    if (first && closedBy(productionClosed, today))
        return {TKind::ProductionClosed, productionClosed.asDateTime()};
    return {};
}

QString TOrderClosure::refusal() const
{
    switch (kind) {
    case TKind::Closed:
        return QStringLiteral("Fehler! Dieser Auftrag ist seit %1 abgeschlossen!").arg(shortDate(since));
    case TKind::ProductionClosed:
        return QStringLiteral("Fehler! Die Fertigung des Auftrags ist seit %1 abgeschlossen!").arg(shortDate(since));
    case TKind::Open:
        break;
    }
    // Open gives an empty string.
    return {};
}
