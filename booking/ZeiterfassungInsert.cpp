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

int TZeiterfassung::Insert(const QString &TaNumm, QString OfNumm, const QString &ANumm, double Anf, double Ende,
                           double GesPau, double GesPauBez, const QString &UeStdKz, const QString &ZuKz, double ZuMe,
                           int Stueck, double edit, QString memo, bool OptionExtraWegzulage)
{
    // Net hours of the whole period, before any adjustment: the hour quantity of the travel row.
    const double netto = Ende - Anf - GesPau - GesPauBez;

    if (FError != 0)
        return FError;
    // Without employee and date there is no shift plan to book against, and rows without them
    // would be lost to every report.
    if (FDatum == 0 || FMiNumm.isEmpty())
        return KeinDienstplan;

    const bool neu = Hours::same(edit, -1);
    int result = Gebucht;
    try {
        // Outside a transaction another terminal may have booked since the date was set.
        if (!FBookingsCurrent || !m_connection.inTransaction())
            ReadBookings();
        for (const TBooking &b : FBookings) {
            if (!neu) {
                if (Hours::same(b.anfang, edit))
                    continue;
                // A replacement may touch its neighbours by up to a hundredth and is moved clear.
                if (b.ende - 0.01 <= Anf + Hours::kSame && Anf < b.ende - Hours::kSame)
                    Anf += 0.01;
                if (b.anfang < Ende - Hours::kSame && Ende <= b.anfang + 0.01 + Hours::kSame)
                    Ende -= 0.01;
            }
            // Touching is not overlapping.
            if (Ende > b.anfang + Hours::kSame && Anf < b.ende - Hours::kSame)
                return Ueberschneidung;
        }

        if (!tbTat.findKey({TaNumm}))
            throw EZmkError(QStringLiteral("Tätigkeit %1 nicht gefunden!").arg(TaNumm));
        const QString art = tbTat.field(QStringLiteral("TATART")).asString();
        const bool montage = tbTat.field(QStringLiteral("TAMONT")).asBoolean();
        const QString wegzulage = tbTat.field(QStringLiteral("TAWEGZUL")).asString();
        if (art == QStringLiteral("P") || art == QStringLiteral("R")) {
            if (ANumm.isEmpty() && OfNumm.isEmpty())
                throw EZmkError(QStringLiteral("interner Fehler! Fehlender Auftrag!"));
            if (OfNumm.isEmpty()) {
                qryGetOfnumm.setParam(QStringLiteral("ANUMM"), ANumm);
                qryGetOfnumm.open();
                if (!qryGetOfnumm.eof())
                    OfNumm = qryGetOfnumm.field(0).asString();
                qryGetOfnumm.close();
            }
        } else if (art == QStringLiteral("O")) {
            if (OfNumm.isEmpty())
                throw EZmkError(QStringLiteral("interner Fehler! Fehlendes Offert!"));
        } else if (!ANumm.isEmpty() || !OfNumm.isEmpty()) {
            throw EZmkError(QStringLiteral("interner Fehler! Tätigkeit ohne Auftrag !"));
        }

        const QString zuEinheit = Einheit(ZuKz);
        const QString wegEinheit = Einheit(wegzulage);
        // An activity without a code of its own earns no travel allowance, "..." or empty.
        const bool hatWegzulage = neu && !wegzulage.isEmpty() && wegzulage != kKeineZulage;
        // Installation work on an order with an allowance of its own earns the travel allowance
        // on a separate row: the last three minutes of the period, inside it, so that the next
        // report can start where this one ends. A period of three minutes or less has no room
        // for work beside it and is booked as work alone.
        QString reiseZulage;
        if (hatWegzulage && ZuKz != kKeineZulage && montage && OptionExtraWegzulage
            && Ende - Anf > kWegzulageDauer + Hours::kSame)
            reiseZulage = wegzulage;
        const double arbeitsEnde = reiseZulage.isEmpty() ? Ende : DateTime::roundHundredths(Ende - kWegzulageDauer);

        while (Anf < arbeitsEnde - Hours::kSame) {
            QChar zone;
            double E = neu ? Nextbreak(Anf, zone) : arbeitsEnde;
            if (E > arbeitsEnde)
                E = arbeitsEnde;
            // A boundary that does not lie ahead (a period running to or past midnight) ends
            // the period here rather than never.
            if (E <= Anf)
                E = arbeitsEnde;

            if (!neu && !DeleteReplacedBooking(edit, memo))
                result = ErsetzteBuchungFehlt;

            TRow row;
            row.taNumm = TaNumm;
            row.ofNumm = OfNumm;
            row.anfang = Anf;
            row.ende = E;

            double p = GesPau;
            double pb = GesPauBez;
            if (neu) {
                double rp = 0;
                double rpb = 0;
                CalcSumPausen(Anf, E, p, pb, false);
                CalcSumPausen(E, arbeitsEnde, rp, rpb, false);
                // A given break that covers every scheduled break still ahead puts its surplus
                // into the earliest piece with room; a smaller one is used up in time order.
                // The room is what the piece's paid break leaves, and that is no more than the
                // paid break still to book: an entered break has none, and a paid window then
                // holds unpaid break like any other time.
                if (GesPau >= p + rp) {
                    const double room = E - Anf - p - std::min(pb, GesPauBez);
                    if (room > 0)
                        p += std::min(room, GesPau - p - rp);
                } else if (GesPau <= p) {
                    p = GesPau;
                }
                if (GesPauBez >= pb + rpb) {
                    const double room = E - Anf - p - pb;
                    if (room > 0)
                        pb += std::min(room, GesPauBez - pb - rpb);
                } else if (GesPauBez <= pb) {
                    pb = GesPauBez;
                }
            }
            row.pausen = p;
            row.paubez = pb;
            GesPau -= p;
            GesPauBez -= pb;

            if (neu && zone == u'1')
                row.ueKennz = FDef.ueKennz;
            if (!UeStdKz.isEmpty())
                row.ueKennz = UeStdKz;

            row.zuKz = ZuKz;
            if (ZuKz == kKeineZulage)
                row.zuMe = 0;
            else if (isHourUnit(zuEinheit))
                row.zuMe = neu ? E - Anf - p : ZuMe;
            else
                row.zuMe = ZuMe;
            // A quantity of pieces belongs to the first row only.
            ZuMe = 0;

            if (hatWegzulage && ZuKz == kKeineZulage) {
                row.zuKz = wegzulage;
                if (isHourUnit(wegEinheit))
                    row.zuMe = E - Anf - p;
                else if (wegEinheit == QStringLiteral("STK"))
                    row.zuMe = 1;
                else
                    row.zuMe = 0;
            }

            row.stueck = Stueck;
            if (!memo.isEmpty()) {
                row.bemer = memo;
                memo.clear();
            }

            if (!Hours::same(row.anfang, row.ende))
                WriteRow(row);
            Anf = E;
        }

        if (!reiseZulage.isEmpty()) {
            TRow row;
            row.taNumm = TaNumm;
            row.ofNumm = OfNumm;
            row.anfang = arbeitsEnde;
            row.ende = Ende;
            row.zuKz = reiseZulage;
            // The break that the work rows had no room for falls into the travel row's minutes.
            const auto rest = [](double pause, double room) { return pause < Hours::kSame ? 0.0 : std::min(pause, room); };
            row.pausen = rest(GesPau, row.ende - row.anfang);
            row.paubez = rest(GesPauBez, row.ende - row.anfang - row.pausen);
            if (wegEinheit == QStringLiteral("STK"))
                row.zuMe = 1;
            else if (isHourUnit(wegEinheit))
                row.zuMe = netto;
            WriteRow(row);
        }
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
    return result;
}
