#include "booking/Hours.h"
#include "booking/Zeiterfassung.h"
#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbErrors.h"

#include <algorithm>

namespace {
const QString kKeineZulage = QStringLiteral("...");
// The travel-allowance row is three minutes long.
constexpr double kWegzulageDauer = 0.05;

bool isHourUnit(const QString &unit)
{
    return unit == QStringLiteral("STD") || unit == QStringLiteral("%");
}
} // namespace

// One booking row as it is written.
struct TZeiterfassung::TRow
{
    QString ofNumm;
    QString taNumm;
    double anfang = 0;
    double ende = 0;
    double pausen = 0;
    double paubez = 0;
    QString ueKennz;
    QString zuKz;
    double zuMe = 0;
    int stueck = 0;
    QString bemer;
};

// The allowances of a period: the unit of the one given, and the activity's travel allowance
// with its unit (empty when the period earns none).
struct TZeiterfassung::TAllowances
{
    QString zuEinheit;
    QString wegzulage;
    QString wegEinheit;
};

// The activity's columns that decide how its period is booked.
struct TZeiterfassung::TActivityTerms
{
    bool montage = false;
    QString wegzulage;
};

void TZeiterfassung::WriteRow(const TRow &row)
{
    FBookingsCurrent = false;
    TDbQuery &q = sqlZeiterfaInsert;
    q.setParam(QStringLiteral("ZEMINUMM"), FMiNumm);
    q.setParamDate(QStringLiteral("ZEAUFZDAT"), FDatum);
    q.setParam(QStringLiteral("ZEANFANG"), row.anfang);
    q.setParam(QStringLiteral("ZEENDE"), row.ende);
    q.setParam(QStringLiteral("ZEPAUSEN"), row.pausen);
    q.setParam(QStringLiteral("ZEPAUBEZ"), row.paubez);
    q.setParam(QStringLiteral("ZETARMTAT"), row.taNumm);
    q.setParam(QStringLiteral("ZEBEMER"), row.bemer);
    q.setParam(QStringLiteral("ZEUESTDKZ"), row.ueKennz);
    q.setParam(QStringLiteral("ZEZUKZ"), row.zuKz);
    q.setParam(QStringLiteral("ZEZUME"), row.zuMe);
    q.setParam(QStringLiteral("ZESTUECK"), row.stueck);
    q.setParam(QStringLiteral("ZEOFNUMM"), row.ofNumm);
    q.execute();
}

bool TZeiterfassung::DeleteReplacedBooking(double edit, QString &memo)
{
    const auto it = std::find_if(FBookings.begin(), FBookings.end(),
                                 [edit](const TBooking &b) { return Hours::same(b.anfang, edit); });
    if (it == FBookings.end())
        return false;
    memo = it->bemer;
    sqlZeiterfaDelete.setParam(QStringLiteral("Old_ZEMINUMM"), FMiNumm);
    sqlZeiterfaDelete.setParamDate(QStringLiteral("Old_ZEAUFZDAT"), FDatum);
    sqlZeiterfaDelete.setParam(QStringLiteral("Old_ZEANFANG"), it->anfang);
    sqlZeiterfaDelete.execute();
    FBookings.erase(it);
    return true;
}

bool TZeiterfassung::FitBetweenBookings(TPeriod &period, bool neu) const
{
    for (const TBooking &b : FBookings) {
        if (!neu) {
            if (Hours::same(b.anfang, period.edit))
                continue;
            // A replacement may touch its neighbours by up to a hundredth and is moved clear.
            if (b.ende - 0.01 <= period.Anf + Hours::kSame && period.Anf < b.ende - Hours::kSame)
                period.Anf += 0.01;
            if (b.anfang < period.Ende - Hours::kSame && period.Ende <= b.anfang + 0.01 + Hours::kSame)
                period.Ende -= 0.01;
        }
        // Touching is not overlapping.
        if (period.Ende > b.anfang + Hours::kSame && period.Anf < b.ende - Hours::kSame)
            return false;
    }
    return true;
}

TZeiterfassung::TActivityTerms TZeiterfassung::ReadActivity(TPeriod &period)
{
    if (!FindActivity(period.TaNumm))
        throw EZmkError(QStringLiteral("Tätigkeit %1 nicht gefunden!").arg(period.TaNumm));
    const QString art = tbTat.field(QStringLiteral("TATART")).asString();
    const TActivityTerms terms{tbTat.field(QStringLiteral("TAMONT")).asBoolean(),
                               tbTat.field(QStringLiteral("TAWEGZUL")).asString()};
    if (art == QStringLiteral("P") || art == QStringLiteral("R")) {
        if (period.ANumm.isEmpty() && period.OfNumm.isEmpty())
            throw EZmkError(QStringLiteral("interner Fehler! Fehlender Auftrag!"));
        if (period.OfNumm.isEmpty()) {
            qryGetOfnumm.setParam(QStringLiteral("ANUMM"), period.ANumm);
            qryGetOfnumm.open();
            if (!qryGetOfnumm.eof())
                period.OfNumm = qryGetOfnumm.field(0).asString();
            qryGetOfnumm.close();
        }
    } else if (art == QStringLiteral("O")) {
        if (period.OfNumm.isEmpty())
            throw EZmkError(QStringLiteral("interner Fehler! Fehlendes Offert!"));
    } else if (!period.ANumm.isEmpty() || !period.OfNumm.isEmpty()) {
        throw EZmkError(QStringLiteral("interner Fehler! Tätigkeit ohne Auftrag !"));
    }
    return terms;
}

void TZeiterfassung::ShareBreaks(const TPeriod &period, double E, double arbeitsEnde, double &p, double &pb) const
{
    double rp = 0;
    double rpb = 0;
    CalcSumPausen(period.Anf, E, p, pb, false);
    CalcSumPausen(E, arbeitsEnde, rp, rpb, false);
    // A given break that covers every scheduled break still ahead puts its surplus into the
    // earliest piece with room; a smaller one is used up in time order. The room is what the
    // piece's paid break leaves, and that is no more than the paid break still to book: an
    // entered break has none, and a paid window then holds unpaid break like any other time.
    if (period.GesPau >= p + rp) {
        const double room = E - period.Anf - p - std::min(pb, period.GesPauBez);
        if (room > 0)
            p += std::min(room, period.GesPau - p - rp);
    } else if (period.GesPau <= p) {
        p = period.GesPau;
    }
    if (period.GesPauBez >= pb + rpb) {
        const double room = E - period.Anf - p - pb;
        if (room > 0)
            pb += std::min(room, period.GesPauBez - pb - rpb);
    } else if (period.GesPauBez <= pb) {
        pb = period.GesPauBez;
    }
}

void TZeiterfassung::SetAllowance(TRow &row, const TPeriod &period, bool neu, const TAllowances &allowances)
{
    const double netto = row.ende - row.anfang - row.pausen;
    row.zuKz = period.ZuKz;
    if (period.ZuKz == kKeineZulage)
        row.zuMe = 0;
    else if (isHourUnit(allowances.zuEinheit))
        row.zuMe = neu ? netto : period.ZuMe;
    else
        row.zuMe = period.ZuMe;

    if (!allowances.wegzulage.isEmpty() && period.ZuKz == kKeineZulage) {
        row.zuKz = allowances.wegzulage;
        if (isHourUnit(allowances.wegEinheit))
            row.zuMe = netto;
        else if (allowances.wegEinheit == QStringLiteral("STK"))
            row.zuMe = 1;
        else
            row.zuMe = 0;
    }
}

int TZeiterfassung::WriteWorkRows(TPeriod &period, bool neu, double arbeitsEnde, const TAllowances &allowances)
{
    int result = Gebucht;
    while (period.Anf < arbeitsEnde - Hours::kSame) {
        QChar zone;
        double E = neu ? Nextbreak(period.Anf, zone) : arbeitsEnde;
        if (E > arbeitsEnde)
            E = arbeitsEnde;
        // A boundary that does not lie ahead (a period running to or past midnight) ends the
        // period here rather than never.
        if (E <= period.Anf)
            E = arbeitsEnde;

        if (!neu && !DeleteReplacedBooking(period.edit, period.memo))
            result = ErsetzteBuchungFehlt;

        TRow row;
        row.taNumm = period.TaNumm;
        row.ofNumm = period.OfNumm;
        row.anfang = period.Anf;
        row.ende = E;

        double p = period.GesPau;
        double pb = period.GesPauBez;
        if (neu)
            ShareBreaks(period, E, arbeitsEnde, p, pb);
        row.pausen = p;
        row.paubez = pb;
        period.GesPau -= p;
        period.GesPauBez -= pb;

        if (neu && zone == u'1')
            row.ueKennz = FDef.ueKennz;
        if (!period.UeStdKz.isEmpty())
            row.ueKennz = period.UeStdKz;

        SetAllowance(row, period, neu, allowances);
        // A quantity of pieces belongs to the first row only.
        period.ZuMe = 0;

        row.stueck = period.Stueck;
        if (!period.memo.isEmpty()) {
            row.bemer = period.memo;
            period.memo.clear();
        }

        if (!Hours::same(row.anfang, row.ende))
            WriteRow(row);
        period.Anf = E;
    }
    return result;
}

void TZeiterfassung::WriteTravelRow(const TPeriod &period, double arbeitsEnde, double ende,
                                   const TAllowances &allowances, double netto)
{
    TRow row;
    row.taNumm = period.TaNumm;
    row.ofNumm = period.OfNumm;
    row.anfang = arbeitsEnde;
    row.ende = ende;
    row.zuKz = allowances.wegzulage;
    // The break that the work rows had no room for falls into the travel row's minutes.
    const auto rest = [](double pause, double room) { return pause < Hours::kSame ? 0.0 : std::min(pause, room); };
    row.pausen = rest(period.GesPau, row.ende - row.anfang);
    row.paubez = rest(period.GesPauBez, row.ende - row.anfang - row.pausen);
    if (allowances.wegEinheit == QStringLiteral("STK"))
        row.zuMe = 1;
    else if (isHourUnit(allowances.wegEinheit))
        row.zuMe = netto;
    WriteRow(row);
}

int TZeiterfassung::Insert(TPeriod period)
{
    // Net hours of the whole period, before any adjustment: the hour quantity of the travel row.
    const double netto = period.Ende - period.Anf - period.GesPau - period.GesPauBez;

    if (FError != 0)
        return FError;
    // Without employee and date there is no shift plan to book against, and rows without them
    // would be lost to every report.
    if (FDatum == 0 || FMiNumm.isEmpty())
        return KeinDienstplan;

    const bool neu = Hours::same(period.edit, -1);
    try {
        // Outside a transaction another terminal may have booked since the date was set.
        if (!FBookingsCurrent || !m_connection.inTransaction())
            ReadBookings();
        if (!FitBetweenBookings(period, neu))
            return Ueberschneidung;

        const TActivityTerms activity = ReadActivity(period);
        TAllowances allowances;
        allowances.zuEinheit = Einheit(period.ZuKz);
        allowances.wegEinheit = Einheit(activity.wegzulage);
        // An activity without a code of its own earns no travel allowance, "..." or empty.
        if (neu && !activity.wegzulage.isEmpty() && activity.wegzulage != kKeineZulage)
            allowances.wegzulage = activity.wegzulage;
        // Installation work on an order with an allowance of its own earns the travel allowance
        // on a separate row: the last three minutes of the period, inside it, so that the next
        // report can start where this one ends. A period of three minutes or less has no room
        // for work beside it and is booked as work alone.
        const bool travelRow = !allowances.wegzulage.isEmpty() && period.ZuKz != kKeineZulage && activity.montage
                               && period.OptionExtraWegzulage && period.Ende - period.Anf > kWegzulageDauer + Hours::kSame;
        const double ende = period.Ende;
        const double arbeitsEnde = travelRow ? DateTime::roundHundredths(ende - kWegzulageDauer) : ende;

        const int result = WriteWorkRows(period, neu, arbeitsEnde, allowances);
        if (travelRow)
            WriteTravelRow(period, arbeitsEnde, ende, allowances, netto);
        return result;
    } catch (const EDbTransactionEnded &) {
        // Not a booking error of this period: the whole write is tried again or reported.
        throw;
    } catch (const EZmkError &e) {
        FLastExMessage = e.message();
        return Fehler;
    } catch (const std::exception &e) {
        FLastExMessage = QString::fromUtf8(e.what());
        return Fehler;
    }
}
