// The group "Eingaben": what the dialogue has gathered about the employee being served and
// where he stands (interval, day and week hours, vacation, the order with its planned and
// remaining hours, the further orders).

#include "dialogue/Dialogue.h"

#include "dialogue/ActivityKind.h"
#include "booking/NightFrame.h"
#include "booking/Zeiterfassung.h"
#include "common/Clock.h"
#include "booking/DM.h"

#include <QLocale>

namespace {

// Numbers as the terminal's locale writes them, without thousands separators.
QLocale numberLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString fixed(double value, int decimals)
{
    return numberLocale().toString(value, 'f', decimals);
}

QString hhmm(TDateTime moment)
{
    return DateTime::toQTime(moment).toString(QStringLiteral("hh:mm"));
}

} // namespace

void TDialogue::RefreshInfoPanel()
{
    TPanelDisplay panel;
    // After the power-off or the close decision there is nothing left to show.
    if (!DM) {
        m_view.ShowPanel(panel);
        return;
    }

    double h = 0; // hours of the open interval, less its break
    if (!m_state.mit.isEmpty()) {
        if (!m_employeeRowCurrent)
            DM->tbMitarbei.findKey({m_state.mit});
        panel.mitarbeiter = QStringLiteral("Mitarbeiter: ") + DM->tbMitarbei.field(QStringLiteral("MINAME")).asString();
        const TDbField tatStart = DM->tbMitarbei.field(QStringLiteral("MITATSTART"));
        if (!tatStart.isNull() && m_state.qu != 2) {
            QString interval = QStringLiteral("Intervall: ") + hhmm(tatStart.asDateTime()) + QStringLiteral(" - ") + hhmm(m_state.ScanZeit);
            if (m_state.PausenDauer != -1)
                interval += QStringLiteral(" Pau:") + QString::number(m_state.PausenDauer) + QStringLiteral("min");
            panel.zeitintervall = interval;

            UpdateBreakCache();
            h = (m_state.ScanZeit - tatStart.asDateTime()) * 24 - LastPC_Pause;
            // The day whose bookings count: a night worker's night is booked on its first date.
            const int day = NightFrame::date(m_state.ScanZeit, m_state.nacht);
            const TDateTime monday = day - DateTime::dayOfWeek(day) + 1;

            TDbQuery &q = DM->qryMitData;
            q.setParam(QStringLiteral("MINUMM"), m_state.mit);
            q.setParamDate(QStringLiteral("MONTAG"), monday);
            q.setParamDate(QStringLiteral("TAG"), day);
            q.open();
            const double tag = q.field(QStringLiteral("TAG")).asFloat();
            const double woche = q.field(QStringLiteral("WOCHE")).asFloat();
            q.close();
            UpdateVacationCache();
            panel.summen = QStringLiteral("Tag: %1 h Woche: %2 h").arg(fixed(tag + h, 1), fixed(woche + h, 1));
            panel.urlAnspr = QStringLiteral("Url.anspruch: %1 h").arg(fixed(LastUrl, 2));
        }
    }

    QString art;
    if (!m_state.tat.isEmpty()) {
        DM->tbTat.findKey({m_state.tat});
        panel.tat = QString::fromUtf8("Tätigkeit: ") + DM->tbTat.field(QStringLiteral("TANAME")).asString();
        art = DM->tbTat.field(QStringLiteral("TATART")).asString();
    }

    for (int i = 0; i < m_state.auf.size() && i <= 6; ++i) {
        const TAuftrag &a = m_state.auf.at(i);
        if (i == 0) {
            panel.ofNumm = QStringLiteral("Offert: ") + a.OfNumm;
            panel.aNumm = QStringLiteral("Auftrag: ") + a.ANumm;
            panel.aKunde = QStringLiteral("Kunde: ") + a.KdName1;
            panel.gegenSt = QStringLiteral("Gegenstand: ") + a.GegenSt;
            panel.fertigBis.text = QStringLiteral("Fertig bis: ")
                                 + QLocale::system().toString(DateTime::toQDate(a.FertDat), QLocale::ShortFormat);
            panel.fertigBis.warning = a.FertDat < Clock::Now();

            // Planned and actual hours of every activity of the offer.
            TDbQuery totals(DM->IBCConnection,
                            {QStringLiteral("SELECT SUM(ASSOLLSTD) AS SOLL, SUM(ASISTSTD) AS IST FROM AUFSSTD"),
                             QStringLiteral("WHERE ASOFNUMM = :OFNUMM")});
            totals.setParam(QStringLiteral("OFNUMM"), a.OfNumm);
            totals.open();
            const double soll = totals.field(QStringLiteral("SOLL")).asFloat();
            const double ist = totals.field(QStringLiteral("IST")).asFloat();
            totals.close();
            const double rest = soll - ist - h;
            panel.auftragRest.text = QStringLiteral("Auftrag: %1 Rest: %2").arg(fixed(soll, 2), fixed(rest, 2));
            panel.auftragRest.warning = rest < 0;

            if (DM->tbAufsstd.findKey({a.OfNumm, m_state.tat})) {
                const double tatSoll = DM->tbAufsstd.field(QStringLiteral("ASSOLLSTD")).asFloat();
                const double tatRest = tatSoll - DM->tbAufsstd.field(QStringLiteral("ASISTSTD")).asFloat() - h;
                panel.tatRest.text = QString::fromUtf8("Tätigkeit: %1 Rest: %2").arg(fixed(tatSoll, 2), fixed(tatRest, 2));
                panel.tatRest.warning = tatRest < 0;
            }
            continue;
        }

        const bool offers = ActivityKind::onOffers(art);
        const QString number = offers ? a.OfNumm : a.ANumm;
        switch (i) {
        case 1:
            panel.weitAuf1 = (offers ? QStringLiteral("weitere Offerte: ") : QString::fromUtf8("weitere Aufträge: ")) + number;
            break;
        case 2:
            panel.weitAuf2 = number;
            break;
        case 3:
            panel.weitAuf2 += QStringLiteral(", ") + number;
            break;
        case 4:
            panel.weitAuf3 = number;
            break;
        case 5:
            panel.weitAuf3 += QStringLiteral(", ") + number;
            break;
        default: // the seventh and later: only a sign that there are more
            panel.weitAuf3 += QStringLiteral(", ...");
            break;
        }
    }
    m_view.ShowPanel(panel);
}

void TDialogue::UpdateBreakCache()
{
    if (LastPC_Mit == m_state.mit && LastPC_Scanzeit == m_state.ScanZeit)
        return;

    const TDateTime tatStart = DM->tbMitarbei.field(QStringLiteral("MITATSTART")).asDateTime();
    TZeiterfassung booking(DM->IBCConnection);
    booking.setMitarbeiter(m_state.mit);
    booking.setDatum(DateTime::datePart(DM->tbMitarbei.field(QStringLiteral("MIARBSTART")).asDateTime()));
    // In the frame of the shift definition, as the booking reckons.
    const double von = NightFrame::hours(tatStart, m_state.nacht);
    const double bis = NightFrame::hours(m_state.ScanZeit, m_state.nacht);

    double p = 0;
    double pb = 0;
    if (m_state.PausenDauer == -1) {
        booking.CalcSumPausen(von, bis, p, pb, false);
    } else {
        p = m_state.PausenDauer / 60.0;
    }
    LastPC_Pause = p + pb;
    LastPC_Mit = m_state.mit;
    LastPC_Scanzeit = m_state.ScanZeit;
}

void TDialogue::UpdateVacationCache()
{
    if (LastUrl_Mit == m_state.mit)
        return;
    TDbQuery &q = DM->qryUrlAnspruch;
    q.setParam(QStringLiteral("MINUMM"), m_state.mit);
    q.open();
    LastUrl = q.field(QStringLiteral("URL")).asFloat();
    q.close();
    LastUrl_Mit = m_state.mit;
}
