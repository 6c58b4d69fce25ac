#include "booking/Zeiterfassung.h"

#include "booking/Hours.h"
#include "common/ZmkError.h"
#include "config/DBIniFile.h"
#include "data/DbConnection.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kSection = QStringLiteral("DEF_LOHN");
}

TZeiterfassung::TZeiterfassung(TDbConnection &connection)
    : m_connection(connection),
      qryDP(connection, {QStringLiteral("select  FIRST 1 dpschicht from dienstpl"),
                         QStringLiteral("where dpminumm=:MINUMM and dpdatum<=:DATUM"),
                         QStringLiteral("order by DPDATUM desc")}),
      qrySchicht(connection,
                 {QStringLiteral("SELECT SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ, SCP2VON, SCP2BIS, SCP2BEZ,"),
                  QStringLiteral("  SCP3VON, SCP3BIS, SCP3BEZ, SCP4VON, SCP4BIS, SCP4BEZ,"),
                  QStringLiteral("  SCUEVOR, SCUENACH, SCUEKENNZ, SCKERNANF, SCKERNEND"),
                  QStringLiteral("FROM SCHICHTEN"),
                  QStringLiteral("where SCSCHICHT=:SCHICHT and SCTAG=:TAG")}),
      tbZeiterfa(connection, {QStringLiteral("Select * from Zeiterfa"),
                              QStringLiteral("where ZeMiNumm=:MiNumm and ZeAufzDat=:Datum"),
                              QStringLiteral("order by ZEAnfang")}),
      sqlZeiterfaInsert(connection,
                        {QStringLiteral("INSERT INTO ZEITERFA"),
                         QStringLiteral("  (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT,"),
                         QStringLiteral("   ZEBEMER, ZEUESTDKZ, ZEZUKZ, ZEZUME, ZESTUECK, ZEOFNUMM)"),
                         QStringLiteral("VALUES"),
                         QStringLiteral("  (:ZEMINUMM, :ZEAUFZDAT, :ZEANFANG, :ZEENDE, :ZEPAUSEN, :ZEPAUBEZ, :ZETARMTAT,"),
                         QStringLiteral("   :ZEBEMER, :ZEUESTDKZ, :ZEZUKZ, :ZEZUME, :ZESTUECK, :ZEOFNUMM)")}),
      sqlZeiterfaDelete(connection,
                        {QStringLiteral("DELETE FROM ZEITERFA"),
                         QStringLiteral("WHERE ZEMINUMM = :Old_ZEMINUMM AND ZEAUFZDAT = :Old_ZEAUFZDAT"),
                         QStringLiteral("  AND ZEANFANG = :Old_ZEANFANG")}),
      tbTat(connection, QStringLiteral("Taetigke")),
      tbTabZL(connection, QStringLiteral("TabZL")),
      qryAuftrag(connection, {QStringLiteral("Select AsMontZulg from AUFTRAG where ANUMM=:ANUMM or AOFNUMM=:OFNUMM")}),
      qryGetOfnumm(connection, {QStringLiteral("Select AOFNUMM from AUFTRAG where ANUMM=:ANUMM")})
{
    sqlZeiterfaInsert.setEmptyTextAsNull(true);
    // An empty order or offer number names no order; bound as an empty text it would match
    // any order stored with an empty number instead.
    qryAuftrag.setEmptyTextAsNull(true);
    tbTat.setKeyFields(QStringLiteral("TANUMM"));
    tbTabZL.setKeyFields(QStringLiteral("ZLKennz"));

    {
        TDBIniFile ini(connection, 1);
        rundAnfAuf = ini.ReadInteger(kSection, QStringLiteral("BDETOLANFA"), 0);
        rundEndeAb = ini.ReadInteger(kSection, QStringLiteral("BDETOLENDE"), 0);
        ImmerRunden = ini.ReadBool(kSection, QStringLiteral("BDEIMMERRUNDEN"), false);
    }

    tbTat.open();
    tbTabZL.open();
}

void TZeiterfassung::setMitarbeiter(const QString &miNumm)
{
    if (miNumm != FMiNumm) {
        FMiNumm = miNumm;
        LoadShift();
    }
    SelectDay();
}

void TZeiterfassung::setDatum(int datum)
{
    if (datum != FDatum) {
        FDatum = datum;
        LoadShift();
    }
    SelectDay();
}

void TZeiterfassung::SelectDay()
{
    // Until both are set there is no day to read: the employee is set before the date.
    if (FDatum == 0 || FMiNumm.isEmpty()) {
        FBookings.clear();
        FBookingsCurrent = false;
        return;
    }
    SetFilter(FMiNumm, FDatum);
}

void TZeiterfassung::LoadShift()
{
    if (FDatum == 0 || FMiNumm.isEmpty()) {
        // Without employee and date no shift applies; the definition goes with the code.
        FSchicht.clear();
        FDef = TShiftDefinition();
        return;
    }

    FError = 0;
    qryDP.setParam(QStringLiteral("MINUMM"), FMiNumm);
    qryDP.setParamDate(QStringLiteral("DATUM"), FDatum);
    qryDP.open();
    if (!qryDP.eof()) {
        FSchicht = qryDP.field(QStringLiteral("DPSCHICHT")).asString();
    } else {
        FError = 1;
        FSchicht.clear();
    }
    qryDP.close();

    qrySchicht.setParam(QStringLiteral("SCHICHT"), FSchicht);
    qrySchicht.setParam(QStringLiteral("TAG"), DateTime::dayOfWeek(FDatum));
    qrySchicht.open();
    FDef = TShiftDefinition();
    if (qrySchicht.eof()) {
        if (FError == 0)
            FError = 2;
    } else {
        const auto hours = [this](const char *column) {
            return qrySchicht.field(QString::fromLatin1(column)).asFloat();
        };
        FDef.von = hours("SCVON");
        FDef.bis = hours("SCBIS");
        for (int n = 0; n < 4; ++n) {
            const QString prefix = QStringLiteral("SCP%1").arg(n + 1);
            FDef.pausen[n].von = qrySchicht.field(prefix + QStringLiteral("VON")).asFloat();
            FDef.pausen[n].bis = qrySchicht.field(prefix + QStringLiteral("BIS")).asFloat();
            FDef.pausen[n].bezahlt = qrySchicht.field(prefix + QStringLiteral("BEZ")).asBoolean();
        }
        FDef.ueVor = hours("SCUEVOR");
        FDef.ueNach = hours("SCUENACH");
        FDef.ueKennz = qrySchicht.field(QStringLiteral("SCUEKENNZ")).asString();
    }
    // The definition is held above; the query need not keep its transaction open.
    qrySchicht.close();
}

void TZeiterfassung::SetFilter(const QString &Mit, TDateTime Datum)
{
    tbZeiterfa.setParam(QStringLiteral("MiNumm"), Mit);
    tbZeiterfa.setParamDate(QStringLiteral("Datum"), Datum);
    ReadBookings();
}

void TZeiterfassung::ReadBookings()
{
    // One employee's bookings of one day are few; holding them keeps no transaction open.
    FBookings.clear();
    tbZeiterfa.open();
    for (; !tbZeiterfa.eof(); tbZeiterfa.next()) {
        FBookings.append({tbZeiterfa.field(QStringLiteral("ZEANFANG")).asFloat(),
                          tbZeiterfa.field(QStringLiteral("ZEENDE")).asFloat(),
                          tbZeiterfa.field(QStringLiteral("ZEBEMER")).asString()});
    }
    tbZeiterfa.close();
    FBookingsCurrent = true;
}

double TZeiterfassung::CalcOverlap(double von, double bis, double wvon, double wbis)
{
    double result = 0;
    if (von <= wvon && bis >= wbis)
        result = wbis - wvon;
    if (wvon <= von && von <= wbis)
        result = wbis - von;
    if (wvon <= bis && bis <= wbis)
        result = bis - wvon;
    if (von >= wvon && bis <= wbis)
        result = bis - von;
    return result;
}

void TZeiterfassung::CalcSumPausen(double von, double bis, double &p, double &pb, bool bKeinePause) const
{
    CalcSumPausenOhne(von, bis, p, pb, bKeinePause ? DurchgearbeitetesFenster(von, bis) : -1);
}

int TZeiterfassung::DurchgearbeitetesFenster(double von, double bis) const
{
    // Only one break can have been worked through: the latest one the span reaches.
    for (int n = 3; n >= 0; --n) {
        const TShiftDefinition::Break &w = FDef.pausen[n];
        if (w.exists() && CalcOverlap(von, bis, w.von, w.bis) > 0)
            return n;
    }
    return -1;
}

void TZeiterfassung::CalcSumPausenOhne(double von, double bis, double &p, double &pb, int ohneFenster) const
{
    p = 0;
    pb = 0;
    // A span that does not run forwards within the day has no break; the overlap rules would
    // give it a negative one.
    if (bis <= von)
        return;
    for (int n = 0; n < 4; ++n) {
        const TShiftDefinition::Break &w = FDef.pausen[n];
        if (!w.exists() || n == ohneFenster)
            continue;
        const double overlap = CalcOverlap(von, bis, w.von, w.bis);
        if (w.bezahlt)
            pb += overlap;
        else
            p += overlap;
    }
}

double TZeiterfassung::Nextbreak(double von, QChar &Art) const
{
    if (von < FDef.ueVor) {
        Art = u'1';
        return FDef.ueVor;
    }
    if (von < FDef.ueNach) {
        Art = u'N';
        return FDef.ueNach;
    }
    Art = u'1';
    return 24.0;
}

void TZeiterfassung::Runden(double &Anfang, double &Ende, bool ArbBeginn, bool ArbEnde) const
{
    if (ImmerRunden) {
        // A grid of 0 minutes is no grid: that side stays as it is. The allowance of Hours::kSame
        // keeps a time that lies on the grid, such as 07:10 on a 10-minute grid, from being pushed
        // a whole step by the binary error of its hours. It is taken in hours, before scaling:
        // far below the millisecond of the scan clock on any grid, so that a time a millisecond
        // off the grid still moves, also on a grid of 30 or 60 minutes.
        if (ArbBeginn && rundAnfAuf > 0) {
            const double step = 60.0 / rundAnfAuf;
            Anfang = std::ceil((Anfang - Hours::kSame) * step) / step;
        }
        if (ArbEnde && rundEndeAb > 0) {
            const double step = 60.0 / rundEndeAb;
            Ende = std::trunc((Ende + Hours::kSame) * step) / step;
        }
        return;
    }

    // Strict on both sides: a start exactly the tolerance early stays where it is.
    if (ArbBeginn) {
        const double early = FDef.von - Anfang;
        if (early > 0 && early < rundAnfAuf / 60.0 - Hours::kSame)
            Anfang = FDef.von;
    }
    if (ArbEnde) {
        const double late = Ende - FDef.bis;
        if (late > 0 && late < rundEndeAb / 60.0 - Hours::kSame)
            Ende = FDef.bis;
    }
}

double TZeiterfassung::RundungsSpielraum(bool ArbBeginn, bool ArbEnde) const
{
    // Either mode moves a start later or an end earlier by less than its setting in minutes;
    // each of the two roundings to hundredths moves a time by half a hundredth at most.
    int minuten = 0;
    if (ArbBeginn)
        minuten += std::max(rundAnfAuf, 0);
    if (ArbEnde)
        minuten += std::max(rundEndeAb, 0);
    return minuten / 60.0 + 0.01;
}

QString TZeiterfassung::Einheit(const QString &zlKennz)
{
    if (zlKennz.isEmpty() || zlKennz == QStringLiteral("..."))
        return QString();
    if (!tbTabZL.findKey({zlKennz}))
        return QString();
    return tbTabZL.field(QStringLiteral("ZLEINHEIT")).asString().trimmed();
}

bool TZeiterfassung::FindActivity(const QString &tat)
{
    if (!tbTat.eof() && tbTat.field(QStringLiteral("TANUMM")).asString() == tat)
        return true;
    return tbTat.findKey({tat});
}

void TZeiterfassung::Zulagencheck(const QString &Tat, const QString &Offert, const QString &Auftrag, double dauer,
                                  QString &ZL, double &ZM)
{
    ZL = QStringLiteral("...");
    ZM = 0;
    if (!FindActivity(Tat))
        throw EZmkError(QStringLiteral("Fehlermeldung"));

    if (tbTat.field(QStringLiteral("TAMONT")).asBoolean()) {
        if (Offert.isEmpty() && Auftrag.isEmpty()) {
            ZL = QStringLiteral("M1");
        } else {
            qryAuftrag.setParam(QStringLiteral("ANUMM"), Auftrag);
            qryAuftrag.setParam(QStringLiteral("OFNUMM"), Offert);
            qryAuftrag.open();
            ZL = qryAuftrag.eof() ? QString() : qryAuftrag.field(QStringLiteral("ASMONTZULG")).asString();
            qryAuftrag.close();
        }
    } else {
        ZL = tbTat.field(QStringLiteral("TAWEGZUL")).asString();
    }

    if (ZL != QStringLiteral("...")) {
        const QString unit = Einheit(ZL);
        if (unit == QStringLiteral("STK"))
            ZM = 1;
        else if (unit == QStringLiteral("STD") || unit == QStringLiteral("%"))
            ZM = dauer;
    }
}
