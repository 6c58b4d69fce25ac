#pragma once

#include "common/DateTime.h"

#include <QString>

#include <optional>

class TDM;

// What the information panel reads and reckons from the business database for the employee
// being served: his row, the hours of his open interval less its break, his hours of the day
// and the week, his vacation entitlement, the activity, and the planned and actual hours of an
// offer and of the activity on it. The break is kept for the last employee and moment, as the
// panel is shown again after every input.
class TPanelFigures
{
public:
    struct TEmployee
    {
        QString name;
        std::optional<TDateTime> tatStart; // the running activity's start; none when he is not at work
        TDateTime arbStart = 0;
    };
    struct TActivity
    {
        QString name;
        QString art;
    };
    struct TBooked
    {
        double tag = 0;
        double woche = 0;
    };
    struct TPlanned
    {
        double soll = 0;
        double ist = 0;
    };

    // rowCurrent: the employee's row was read by this input and not written since.
    TEmployee Employee(TDM &dm, const QString &mit, bool rowCurrent) const;
    // rowCurrent: the activity's row was read by this input.
    TActivity Activity(TDM &dm, const QString &tat, bool rowCurrent) const;
    // From the start of the employee's running activity to the report, less the break entered
    // (pausenDauer minutes, -1 for none) or the shift's breaks in between, reckoned in his frame.
    // Only for an employee at work.
    double OpenHours(TDM &dm, const QString &mit, const TEmployee &employee, TDateTime scanZeit, bool nacht,
                     int pausenDauer);
    // The hours booked on the day of the report and in its week; a night worker's night counts
    // on its first date.
    TBooked BookedHours(TDM &dm, const QString &mit, TDateTime scanZeit, bool nacht) const;
    // Read once per dialogue: the database reckons it from the employee's whole year.
    double VacationEntitlement(TDM &dm, const QString &mit);
    void ForgetVacation() { m_vacationMit.clear(); }
    // Planned and actual hours of every activity of the offer.
    TPlanned OfferHours(TDM &dm, const QString &ofNumm) const;
    // Planned and actual hours of one activity of the offer; none when it is not planned.
    std::optional<TPlanned> ActivityHours(TDM &dm, const QString &ofNumm, const QString &tat) const;

private:
    QString m_breakMit;
    TDateTime m_breakScanZeit = 0;
    double m_breakHours = 0;
    QString m_vacationMit;
    double m_vacation = 0;
};
