#pragma once

#include "common/DateTime.h"

#include <QString>

class TDbQuery;

// Whether work may still be booked on an order. The first order of a report must still be open
// after today, and so must its production; further orders may have been closed today, after the
// work on them.
struct TOrderClosure
{
    enum class TKind { Open, Closed, ProductionClosed };

    TKind kind = TKind::Open;
    // The date of the closing, when closed.
    TDateTime since = 0;

    // order: the current row of an order query (ASABGESCHL, ASFERTABG).
    static TOrderClosure of(const TDbQuery &order, bool first, TDateTime today);
    // What the employee reads when work may no longer be booked on the order; empty when open.
    QString refusal() const;
};
