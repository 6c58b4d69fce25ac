/*
 * Reads the information panel's figures through the data module. The employee's and the activity's
 * rows are reused when the caller marks them current, and are otherwise looked up by key.
 * OpenHours caches the break for the last employee and moment, and VacationEntitlement caches the
 * entitlement for the last employee. The other figures are queried on every call. When nacht is
 * set, the date and hours are taken in the night frame.
 */
#include "booking/PanelFigures.h"

#include "booking/DM.h"
#include "booking/NightFrame.h"
#include "booking/Zeiterfassung.h"

TPanelFigures::TEmployee TPanelFigures::Employee(TDM &dm, const QString &mit, bool rowCurrent) const
{
    if (!rowCurrent)
        dm.tbMitarbei.findKey({mit});
    TEmployee employee;
    employee.name = dm.tbMitarbei.field(QStringLiteral("MINAME")).asString();
    const TDbField tatStart = dm.tbMitarbei.field(QStringLiteral("MITATSTART"));
    // A null MITATSTART leaves tatStart empty. OpenHours dereferences it, so it may only be called
    // for an employee whose start is set.
    if (!tatStart.isNull())
        employee.tatStart = tatStart.asDateTime();
    employee.arbStart = dm.tbMitarbei.field(QStringLiteral("MIARBSTART")).asDateTime();
    return employee;
}

TPanelFigures::TActivity TPanelFigures::Activity(TDM &dm, const QString &tat, bool rowCurrent) const
{
    if (!rowCurrent)
        dm.tbTat.findKey({tat});
    return {dm.tbTat.field(QStringLiteral("TANAME")).asString(), dm.tbTat.field(QStringLiteral("TATART")).asString()};
}

double TPanelFigures::OpenHours(TDM &dm, const QString &mit, const TEmployee &employee, TDateTime scanZeit, bool nacht,
                                int pausenDauer)
{
    const TDateTime tatStart = *employee.tatStart;
    // The break is reckoned again only when the employee or the moment of the report changes.
    if (m_breakMit != mit || m_breakScanZeit != scanZeit) {
        double p = 0;
        double pb = 0;
        // With -1, no break was entered, so a booking object for the day the employee's work began
        // sums the shift's breaks between the activity start and the report.
        if (pausenDauer == -1) {
            TZeiterfassung booking(dm.IBCConnection);
            booking.setMitarbeiter(mit);
            booking.setDatum(DateTime::datePart(employee.arbStart));
            // In the frame of the shift definition, as the booking reckons.
            booking.CalcSumPausen(NightFrame::hours(tatStart, nacht), NightFrame::hours(scanZeit, nacht), p, pb, false);
        } else {
            // Minutes to hours, for example 30 becomes 0.5.
            p = pausenDauer / 60.0;
        }
        m_breakHours = p + pb;
        m_breakMit = mit;
        m_breakScanZeit = scanZeit;
    }
    // TDateTime counts in days. A start 0.25 days before the report gives 6 hours, and less a
    // 0.5-hour break that is 5.5.
    return (scanZeit - tatStart) * 24 - m_breakHours;
}

TPanelFigures::TBooked TPanelFigures::BookedHours(TDM &dm, const QString &mit, TDateTime scanZeit, bool nacht) const
{
    const int day = NightFrame::date(scanZeit, nacht);
    // The start of the frame's week: when dayOfWeek(day) is 3, monday lies two days before day.
    const TDateTime monday = day - DateTime::dayOfWeek(day) + 1;
    TDbQuery &q = dm.qryMitData;
    q.setParam(QStringLiteral("MINUMM"), mit);
    q.setParamDate(QStringLiteral("MONTAG"), monday);
    q.setParamDate(QStringLiteral("TAG"), day);
    q.open();
    const TBooked booked{q.field(QStringLiteral("TAG")).asFloat(), q.field(QStringLiteral("WOCHE")).asFloat()};
    q.close();
    return booked;
}

double TPanelFigures::VacationEntitlement(TDM &dm, const QString &mit)
{
    // A call for the same employee returns the cached value. ForgetVacation clears m_vacationMit,
    // so the next call queries again.
    if (m_vacationMit == mit)
        return m_vacation;
    TDbQuery &q = dm.qryUrlAnspruch;
    q.setParam(QStringLiteral("MINUMM"), mit);
    q.open();
    m_vacation = q.field(QStringLiteral("URL")).asFloat();
    q.close();
    m_vacationMit = mit;
    return m_vacation;
}

TPanelFigures::TPlanned TPanelFigures::OfferHours(TDM &dm, const QString &ofNumm) const
{
    // A local query, built and prepared on every call, that sums over all activities of the offer.
    TDbQuery totals(dm.IBCConnection, {QStringLiteral("SELECT SUM(ASSOLLSTD) AS SOLL, SUM(ASISTSTD) AS IST FROM AUFSSTD"),
                                       QStringLiteral("WHERE ASOFNUMM = :OFNUMM")});
    totals.setParam(QStringLiteral("OFNUMM"), ofNumm);
    totals.open();
    const TPlanned planned{totals.field(QStringLiteral("SOLL")).asFloat(), totals.field(QStringLiteral("IST")).asFloat()};
    totals.close();
    return planned;
}

std::optional<TPanelFigures::TPlanned> TPanelFigures::ActivityHours(TDM &dm, const QString &ofNumm,
                                                                    const QString &tat) const
{
    // No row under the key offer and activity means the activity is not planned on the offer.
    if (!dm.tbAufsstd.findKey({ofNumm, tat}))
        return std::nullopt;
    return TPlanned{dm.tbAufsstd.field(QStringLiteral("ASSOLLSTD")).asFloat(),
                    dm.tbAufsstd.field(QStringLiteral("ASISTSTD")).asFloat()};
}
