// The group "Eingaben": what the dialogue has gathered about the employee being served and
// where he stands (interval, day and week hours, vacation, the order with its planned and
// remaining hours, the further orders). The figures come from TPanelFigures; this file words them.

#include "dialogue/Dialogue.h"

#include "dialogue/ActivityKind.h"
#include "common/Clock.h"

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

// The orders after the first: their numbers on three lines, two to a line after the first,
// and only a sign that there are more from the seventh on.
void ShowFurtherOrders(TPanelDisplay &panel, const QList<TAuftrag> &auf, bool offers)
{
    for (int i = 1; i < auf.size() && i <= 6; ++i) {
        const QString number = offers ? auf.at(i).OfNumm : auf.at(i).ANumm;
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
        default:
            panel.weitAuf3 += QStringLiteral(", ...");
            break;
        }
    }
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
    if (!m_state.mit.isEmpty())
        h = ShowEmployee(panel);

    QString art;
    if (!m_state.tat.isEmpty()) {
        const TPanelFigures::TActivity activity = m_figures.Activity(*DM, m_state.tat, m_activityRowCurrent);
        panel.tat = QString::fromUtf8("Tätigkeit: ") + activity.name;
        art = activity.art;
    }

    if (!m_state.auf.isEmpty()) {
        ShowFirstOrder(panel, m_state.auf.first(), h);
        ShowFurtherOrders(panel, m_state.auf, ActivityKind::onOffers(art));
    }
    m_view.ShowPanel(panel);
}

double TDialogue::ShowEmployee(TPanelDisplay &panel)
{
    const TPanelFigures::TEmployee employee = m_figures.Employee(*DM, m_state.mit, m_employeeRowCurrent);
    panel.mitarbeiter = QStringLiteral("Mitarbeiter: ") + employee.name;
    if (!employee.tatStart || m_state.qu == quArbeitsbeginn)
        return 0;

    QString interval = QStringLiteral("Intervall: ") + hhmm(*employee.tatStart) + QStringLiteral(" - ") + hhmm(m_state.ScanZeit);
    if (m_state.PausenDauer != -1)
        interval += QStringLiteral(" Pau:") + QString::number(m_state.PausenDauer) + QStringLiteral("min");
    panel.zeitintervall = interval;

    const double h = m_figures.OpenHours(*DM, m_state.mit, employee, m_state.ScanZeit, m_state.nacht, m_state.PausenDauer);
    const TPanelFigures::TBooked booked = m_figures.BookedHours(*DM, m_state.mit, m_state.ScanZeit, m_state.nacht);
    const double vacation = m_figures.VacationEntitlement(*DM, m_state.mit);
    panel.summen = QStringLiteral("Tag: %1 h Woche: %2 h").arg(fixed(booked.tag + h, 1), fixed(booked.woche + h, 1));
    panel.urlAnspr = QStringLiteral("Url.anspruch: %1 h").arg(fixed(vacation, 2));
    return h;
}

void TDialogue::ShowFirstOrder(TPanelDisplay &panel, const TAuftrag &a, double h)
{
    panel.ofNumm = QStringLiteral("Offert: ") + a.OfNumm;
    panel.aNumm = QStringLiteral("Auftrag: ") + a.ANumm;
    panel.aKunde = QStringLiteral("Kunde: ") + a.KdName1;
    panel.gegenSt = QStringLiteral("Gegenstand: ") + a.GegenSt;
    panel.fertigBis.text = QStringLiteral("Fertig bis: ")
                         + QLocale::system().toString(DateTime::toQDate(a.FertDat), QLocale::ShortFormat);
    panel.fertigBis.warning = a.FertDat < Clock::Now();

    const TPanelFigures::TPlanned offer = m_figures.OfferHours(*DM, a.OfNumm);
    const double rest = offer.soll - offer.ist - h;
    panel.auftragRest.text = QStringLiteral("Auftrag: %1 Rest: %2").arg(fixed(offer.soll, 2), fixed(rest, 2));
    panel.auftragRest.warning = rest < 0;

    if (const std::optional<TPanelFigures::TPlanned> activity = m_figures.ActivityHours(*DM, a.OfNumm, m_state.tat)) {
        const double tatRest = activity->soll - activity->ist - h;
        panel.tatRest.text = QString::fromUtf8("Tätigkeit: %1 Rest: %2").arg(fixed(activity->soll, 2), fixed(tatRest, 2));
        panel.tatRest.warning = tatRest < 0;
    }
}
