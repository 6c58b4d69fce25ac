#pragma once

#include "common/DateTime.h"

#include <QString>

// One order (or offer) named in the current dialogue.
struct TAuftrag
{
    QString ANumm;    // order number; empty for an offer
    QString OfNumm;   // offer number
    QString KdName1;  // customer name
    QString GegenSt;  // subject
    TDateTime FertDat = 0; // finish date, without time of day
};
