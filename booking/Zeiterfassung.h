#pragma once

#include "booking/ShiftDefinition.h"
#include "data/DbQuery.h"
#include "data/DbTable.h"

#include <QChar>
#include <QList>
#include <QString>

class TDbConnection;

// The booking engine for one employee and one booking date: finds the shift that applies,
// answers break, overtime-zone and rounding questions from its definition, and writes the
// booking rows of a work period. Create it, set Mitarbeiter, then Datum, use it, destroy it.
// It runs on the connection it is handed, which must be open for its whole life.
class TZeiterfassung
{
public:
    // Result codes of Insert.
    enum InsertResult {
        Gebucht = 0,
        KeinDienstplan = 1,
        KeineSchicht = 2,
        Ueberschneidung = 3,
        ErsetzteBuchungFehlt = 4,
        Fehler = 5,
    };

    // Reads the rounding settings and opens the activity and allowance lookups.
    explicit TZeiterfassung(TDbConnection &connection);
    TZeiterfassung(const TZeiterfassung &) = delete;
    TZeiterfassung &operator=(const TZeiterfassung &) = delete;

    const QString &Mitarbeiter() const { return FMiNumm; }
    void setMitarbeiter(const QString &miNumm);
    // The booking date as a day number; 0 is not set.
    int Datum() const { return FDatum; }
    void setDatum(int datum);
    const QString &Schicht() const { return FSchicht; }
    // Outcome of the last shift lookup: 0 found, 1 no shift plan entry, 2 no definition for the weekday.
    int Error() const { return FError; }
    const QString &GetLastExceptionMessage() const { return FLastExMessage; }
    const TShiftDefinition &Schichtdefinition() const { return FDef; }

    bool IsImmerRunden() const { return ImmerRunden; }

    // Selects the employee's bookings of the date.
    void SetFilter(const QString &Mit, TDateTime Datum);

    // Scheduled break hours of the span [von, bis]: p unpaid, pb paid. With bKeinePause the
    // highest-numbered window that the span overlaps was worked through and does not count.
    void CalcSumPausen(double von, double bis, double &p, double &pb, bool bKeinePause = false) const;
    // The break window (0 to 3) that a worked-through break of the span [von, bis] skips: the
    // highest-numbered one the span overlaps; -1 when it overlaps none.
    int DurchgearbeitetesFenster(double von, double bis) const;
    // CalcSumPausen without the window ohneFenster (-1: with every window), for a part of a
    // period whose worked-through window was chosen for the whole period.
    void CalcSumPausenOhne(double von, double bis, double &p, double &pb, int ohneFenster) const;
    // The next overtime-zone boundary after von; Art is "1" in an overtime zone, "N" in normal time.
    double Nextbreak(double von, QChar &Art) const;
    // Adjusts a work start (ArbBeginn) and a work end (ArbEnde) to the company's rounding rules.
    void Runden(double &Anfang, double &Ende, bool ArbBeginn, bool ArbEnde) const;
    // The most hours that Runden and the rounding to hundredths can take off a period.
    double RundungsSpielraum(bool ArbBeginn, bool ArbEnde) const;

    // One period to book.
    struct TPeriod
    {
        QString TaNumm;
        // The offer; for an activity on orders found from the order when empty.
        QString OfNumm;
        QString ANumm;
        // Start and end in the frame of the shift definition.
        double Anf = 0;
        double Ende = 0;
        // The unpaid and the paid break of the whole period.
        double GesPau = 0;
        double GesPauBez = 0;
        // The overtime code of every row; when empty, the shift's in its overtime zones.
        QString UeStdKz;
        // The allowance code ("..." for none) and its quantity.
        QString ZuKz;
        double ZuMe = 0;
        int Stueck = 0;
        // The start of the booking this one replaces; -1 for a new booking.
        double edit = -1;
        // The remark of the first row.
        QString memo;
        // Installation work earns the travel allowance on a row of its own.
        bool OptionExtraWegzulage = false;
    };

    // Writes the booking rows of the period [Anf, Ende]; returns an InsertResult.
    int Insert(TPeriod period);

    // The allowance code and quantity of a period of dauer net hours of activity Tat.
    void Zulagencheck(const QString &Tat, const QString &Offert, const QString &Auftrag, double dauer,
                      QString &ZL, double &ZM);

private:
    struct TBooking
    {
        double anfang = 0;
        double ende = 0;
        QString bemer;
    };
    struct TRow;
    struct TAllowances;
    struct TActivityTerms;

    void LoadShift();
    // Reads the bookings of the employee and date once both are set.
    void SelectDay();
    void ReadBookings();
    static double CalcOverlap(double von, double bis, double wvon, double wbis);
    // The unit of an allowance code; empty for "..." and for a code without a row.
    QString Einheit(const QString &zlKennz);
    void WriteRow(const TRow &row);
    // Deletes the booking that starts at edit and hands back its remark; false when there is none.
    bool DeleteReplacedBooking(double edit, QString &memo);

    // the steps of Insert (ZeiterfassungInsert.cpp)
    // False when the period overlaps a booking of the day; a replacement is first moved clear
    // of neighbours it touches by up to a hundredth.
    bool FitBetweenBookings(TPeriod &period, bool neu) const;
    // Checks that the activity and the order or offer go together, finds the offer of an order.
    TActivityTerms ReadActivity(TPeriod &period);
    // The activity's row: read once for the life of this object, which a booking's allowance and
    // its terms both ask for in the same write.
    bool FindActivity(const QString &tat);
    // The unpaid (p) and paid (pb) break of the piece [period.Anf, E] of a new booking.
    void ShareBreaks(const TPeriod &period, double E, double arbeitsEnde, double &p, double &pb) const;
    static void SetAllowance(TRow &row, const TPeriod &period, bool neu, const TAllowances &allowances);
    // The rows of the work up to arbeitsEnde, split at the overtime zones; returns an InsertResult.
    int WriteWorkRows(TPeriod &period, bool neu, double arbeitsEnde, const TAllowances &allowances);
    void WriteTravelRow(const TPeriod &period, double arbeitsEnde, double ende, const TAllowances &allowances,
                        double netto);

    TDbConnection &m_connection;
    TDbQuery qryDP;
    TDbQuery qrySchicht;
    TDbQuery tbZeiterfa;
    TDbQuery sqlZeiterfaInsert;
    TDbQuery sqlZeiterfaDelete;
    TDbTable tbTat;
    TDbTable tbTabZL;
    TDbQuery qryAuftrag;
    TDbQuery qryGetOfnumm;

    QString FMiNumm;
    QString FSchicht;
    int FDatum = 0;
    int FError = 0;
    QString FLastExMessage;
    int rundAnfAuf = 0;
    int rundEndeAb = 0;
    bool ImmerRunden = false;

    TShiftDefinition FDef;
    QList<TBooking> FBookings; // the employee's bookings of the date, by start
    // FBookings is what the running transaction holds: read in it, and nothing written since.
    bool FBookingsCurrent = false;
};
