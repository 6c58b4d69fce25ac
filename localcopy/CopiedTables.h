#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Orders and offers closed this many days ago or later stay in the copy beside the open ones:
// an order closed while a worker was still on it can be reported on for a while.
inline constexpr int kClosedOrderDays = 14;
// The shift plan and the bookings of the panel's week are copied this many days around today.
inline constexpr int kShiftPlanDays = 7;

// One table of the business suite that the terminal reads, and which of its rows the copy holds.
struct TCopiedTable
{
    QString name;
    // Each a FROM clause (with WHERE) that names the table T and may use the dates :SEIT (the
    // oldest closing date kept), :VON and :BIS (the days kept around today); their rows are
    // copied one clause after the other, so they must not overlap. None: every row.
    QStringList sources;
};

// The tables in the order they are copied.
const QList<TCopiedTable> &copiedTables();
