// The group "Eingaben": what the dialogue has gathered about the employee being served and
// where he stands (interval, day and week hours, vacation, the order with its planned and
// remaining hours, the further orders).

#include "app/MainWindow.h"

#include "booking/NightFrame.h"
#include "booking/Zeiterfassung.h"
#include "common/Clock.h"
#include "data/DM.h"

#include <QLabel>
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

void setColor(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QColor warningColor(bool warn)
{
    return warn ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

} // namespace

void TfrmMain::RefreshInfoPanel()
{
    QLabel *const labels[] = {lbMitarbeiter, lbZeitintervall, lbSummen, lbUrlAnspr, lbTat,
                              lbOfNumm, lbANumm, lbAKunde, lbGegenSt, lbFertigBis,
                              lbAuftragRest, lbTatRest, lbWeitAuf1, lbWeitAuf2, lbWeitAuf3};
    for (QLabel *l : labels)
        l->clear();
    // The labels size themselves to their text.
    const auto fitLabels = [&labels] {
        for (QLabel *l : labels)
            l->resize(l->sizeHint().width(), l->height());
    };
    // After the power-off or the close decision there is nothing left to show.
    if (!DM) {
        fitLabels();
        return;
    }

    double h = 0; // hours of the open interval, less its break
    if (!mit.isEmpty()) {
        if (!m_employeeRowCurrent)
            DM->tbMitarbei.findKey({mit});
        lbMitarbeiter->setText(QStringLiteral("Mitarbeiter: ") + DM->tbMitarbei.field(QStringLiteral("MINAME")).asString());
        const TDbField tatStart = DM->tbMitarbei.field(QStringLiteral("MITATSTART"));
        if (!tatStart.isNull() && qu != 2) {
            QString interval = QStringLiteral("Intervall: ") + hhmm(tatStart.asDateTime()) + QStringLiteral(" - ") + hhmm(ScanZeit);
            if (PausenDauer != -1)
                interval += QStringLiteral(" Pau:") + QString::number(PausenDauer) + QStringLiteral("min");
            lbZeitintervall->setText(interval);

            UpdateBreakCache();
            h = (ScanZeit - tatStart.asDateTime()) * 24 - LastPC_Pause;
            // The day whose bookings count: a night worker's night is booked on its first date.
            const int day = NightFrame::date(ScanZeit, nacht);
            const TDateTime monday = day - DateTime::dayOfWeek(day) + 1;

            TDbQuery &q = DM->qryMitData;
            q.setParam(QStringLiteral("MINUMM"), mit);
            q.setParamDate(QStringLiteral("MONTAG"), monday);
            q.setParamDate(QStringLiteral("TAG"), day);
            q.open();
            const double tag = q.field(QStringLiteral("TAG")).asFloat();
            const double woche = q.field(QStringLiteral("WOCHE")).asFloat();
            q.close();
            UpdateVacationCache();
            lbSummen->setText(QStringLiteral("Tag: %1 h Woche: %2 h").arg(fixed(tag + h, 1), fixed(woche + h, 1)));
            lbUrlAnspr->setText(QStringLiteral("Url.anspruch: %1 h").arg(fixed(LastUrl, 2)));
        }
    }

    QString art;
    if (!tat.isEmpty()) {
        DM->tbTat.findKey({tat});
        lbTat->setText(QString::fromUtf8("Tätigkeit: ") + DM->tbTat.field(QStringLiteral("TANAME")).asString());
        art = DM->tbTat.field(QStringLiteral("TATART")).asString();
    }

    for (int i = 0; i < auf.size() && i <= 6; ++i) {
        const TAuftrag &a = auf.at(i);
        if (i == 0) {
            lbOfNumm->setText(QStringLiteral("Offert: ") + a.OfNumm);
            lbANumm->setText(QStringLiteral("Auftrag: ") + a.ANumm);
            lbAKunde->setText(QStringLiteral("Kunde: ") + a.KdName1);
            lbGegenSt->setText(QStringLiteral("Gegenstand: ") + a.GegenSt);
            lbFertigBis->setText(QStringLiteral("Fertig bis: ")
                                 + QLocale::system().toString(DateTime::toQDate(a.FertDat), QLocale::ShortFormat));
            setColor(lbFertigBis, warningColor(a.FertDat < Clock::Now()));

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
            lbAuftragRest->setText(QStringLiteral("Auftrag: %1 Rest: %2").arg(fixed(soll, 2), fixed(rest, 2)));
            setColor(lbAuftragRest, warningColor(rest < 0));

            if (DM->tbAufsstd.findKey({a.OfNumm, tat})) {
                const double tatSoll = DM->tbAufsstd.field(QStringLiteral("ASSOLLSTD")).asFloat();
                const double tatRest = tatSoll - DM->tbAufsstd.field(QStringLiteral("ASISTSTD")).asFloat() - h;
                lbTatRest->setText(QString::fromUtf8("Tätigkeit: %1 Rest: %2").arg(fixed(tatSoll, 2), fixed(tatRest, 2)));
                setColor(lbTatRest, warningColor(tatRest < 0));
            }
            continue;
        }

        const QString number = art == u"O" ? a.OfNumm : a.ANumm;
        switch (i) {
        case 1:
            lbWeitAuf1->setText((art == u"O" ? QStringLiteral("weitere Offerte: ") : QString::fromUtf8("weitere Aufträge: ")) + number);
            break;
        case 2:
            lbWeitAuf2->setText(number);
            break;
        case 3:
            lbWeitAuf2->setText(lbWeitAuf2->text() + QStringLiteral(", ") + number);
            break;
        case 4:
            lbWeitAuf3->setText(number);
            break;
        case 5:
            lbWeitAuf3->setText(lbWeitAuf3->text() + QStringLiteral(", ") + number);
            break;
        default: // the seventh and later: only a sign that there are more
            lbWeitAuf3->setText(lbWeitAuf3->text() + QStringLiteral(", ..."));
            break;
        }
    }
    fitLabels();
}

void TfrmMain::UpdateBreakCache()
{
    if (LastPC_Mit == mit && LastPC_Scanzeit == ScanZeit)
        return;

    const TDateTime tatStart = DM->tbMitarbei.field(QStringLiteral("MITATSTART")).asDateTime();
    TZeiterfassung booking(DM->IBCConnection);
    booking.setMitarbeiter(mit);
    booking.setDatum(DateTime::datePart(DM->tbMitarbei.field(QStringLiteral("MIARBSTART")).asDateTime()));
    // In the frame of the shift definition, as the booking reckons.
    const double von = NightFrame::hours(tatStart, nacht);
    const double bis = NightFrame::hours(ScanZeit, nacht);

    double p = 0;
    double pb = 0;
    if (PausenDauer == -1) {
        booking.CalcSumPausen(von, bis, p, pb, false);
    } else {
        // Compared in whole milliseconds: as a difference of hours, 07:00 to 07:20 is a hair
        // under twenty minutes, which would cut an entered break of 20 to 19.
        // The interval as it passed, also across midnight.
        const qint64 interval = DateTime::msecsOfDay(ScanZeit - tatStart);
        if (PausenDauer * qint64(60000) > interval)
            PausenDauer = static_cast<int>(interval / 60000);
        p = PausenDauer / 60.0;
    }
    LastPC_Pause = p + pb;
    LastPC_Mit = mit;
    LastPC_Scanzeit = ScanZeit;
}

void TfrmMain::UpdateVacationCache()
{
    if (LastUrl_Mit == mit)
        return;
    TDbQuery &q = DM->qryUrlAnspruch;
    q.setParam(QStringLiteral("MINUMM"), mit);
    q.open();
    LastUrl = q.field(QStringLiteral("URL")).asFloat();
    q.close();
    LastUrl_Mit = mit;
}
