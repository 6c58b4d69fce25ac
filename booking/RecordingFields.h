#pragma once

#include "common/Auftrag.h"
#include "common/DateTime.h"

#include <QList>
#include <QString>

// The dialogue's fields that the recording operations read. The dialogue owns them and keeps
// them current; BookWorkPeriod may lower PausenDauer.
struct TRecordingFields
{
    QString mit;            // personnel number of the employee being served
    QString tat;            // activity being ended
    TDateTime ScanZeit = 0; // end of the period: the moment of the report or the end entered by hand
    TDateTime MiTatStart = -1.0; // the activity start read when the employee identified; -1: none
    QList<TAuftrag> auf;    // orders and offers of the booking, in the order of entry
    bool nacht = false;     // the work began at or after the night boundary
    int PausenDauer = -1;   // break minutes entered; -1 when none was entered
    QString ZeiterfaMemo;   // remark for the booking
};
