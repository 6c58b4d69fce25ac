// Every fixed-size text of the terminal's windows fits its control in the fonts of a fresh
// machine: a clipped "Eingabe komplett" or question is what the employee would read.

#include "app/Session.h"
#include "support/MainWindowFixture.h"

#include "app/MainWindow.h"
#include "dialogs/FSearchAuftrag.h"
#include "dialogs/FSearchKunde.h"
#include "dialogs/FSearchLieferant.h"
#include "dialogs/FSearchMitarbeiter.h"
#include "dialogs/FSearchOffert.h"
#include "dialogs/FSearchTat.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Room a push button's frame and bevel take from its width in the styles Qt brings.
constexpr int kButtonMargin = 8;

QString shownText(const QString &caption)
{
    QString text = caption;
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// The widest of the texts against the room the control gives them.
void checkFits(QWidget *control, const QStringList &texts, int room)
{
    const QFontMetrics metrics(control->font());
    for (const QString &text : texts) {
        const int width = metrics.horizontalAdvance(shownText(text));
        QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 \"%2\" in %3: %4 px of text in %5 px")
                                               .arg(control->objectName(), text, QFontInfo(control->font()).family())
                                               .arg(width)
                                               .arg(room)));
    }
}

void checkLabel(QLabel *label, const QStringList &texts)
{
    checkFits(label, texts.isEmpty() ? QStringList{label->text()} : texts, label->contentsRect().width());
}

void checkButtons(QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->objectName().isEmpty())
            button->setObjectName(button->text());
        checkFits(button, {button->text()}, button->width() - kButtonMargin);
    }
}

} // namespace

class TestLabelWidths : public QObject
{
    Q_OBJECT

private slots:
    void thankYouWindow()
    {
        TFrmDanke danke;
        danke.Label1->setObjectName(QStringLiteral("Label1"));
        danke.Label2->setObjectName(QStringLiteral("Label2"));
        checkLabel(danke.Label1, {QStringLiteral("Eingabe komplett")});
        checkLabel(danke.Label2, {QStringLiteral("DANKE !")});
    }

    void messageWindow()
    {
        TfrmNachricht nachricht;
        checkButtons(&nachricht);
    }

    void mainWindow()
    {
        MainWindowFixture f;
        TfrmMain &window = f.start();
        checkLabel(ctl<QLabel>(window, "lbMessage"),
                   {QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!"),
                    QStringLiteral("Ist jetzt Ihr Arbeitsbeginn ?"),
                    QString::fromUtf8("Welche Tätigkeit haben Sie bis jetzt verrichtet ?"),
                    QString::fromUtf8("Für welchen Auftrag haben Sie gearbeitet ?"),
                    QStringLiteral("Bis wann haben Sie am Auftrag gearbeitet ? (Stunden)"),
                    QStringLiteral("Bis wann haben Sie am Auftrag gearbeitet ? (Minuten)"),
                    QString::fromUtf8("Eingabe abschließen"),
                    QString::fromUtf8("Für welchen weiteren Auftrag haben Sie gearbeitet ?"),
                    QStringLiteral("Sind Sie sicher, dass sie noch weiterarbeiten ?"),
                    QStringLiteral("Wann war ihr Arbeitsbeginn ? (Stunden)"),
                    QStringLiteral("Wann war ihr Arbeitsbeginn ? (Minuten)"),
                    QStringLiteral("Wieviele Minuten haben Sie Pause gemacht ?"),
                    QString::fromUtf8("Wann war ihr Tätigkeitsende ? (Stunden)"),
                    QString::fromUtf8("Wann war ihr Tätigkeitsende ? (Minuten)"),
                    QString::fromUtf8("Für welches Offert haben Sie gearbeitet ?"),
                    QString::fromUtf8("Für welches weiteres Offert haben Sie gearbeitet ?")});
        checkLabel(ctl<QLabel>(window, "lbAchtung"), {QStringLiteral("Rechner wird in 15 Min. heruntergefahren !"),
                                      QStringLiteral("Programm wird in 15 Min. beendet !")});
        checkLabel(ctl<QLabel>(window, "pnlUhrzeit"), {QStringLiteral("23:59:59")});
        checkLabel(ctl<QLabel>(window, "pnlDatum"), {QStringLiteral("31.12.2099")});
    }

    void searchDialogs()
    {
        MainWindowFixture f;
        std::unique_ptr<QWidget> dialogs[] = {
            std::make_unique<TFrmSearchTat>(f.db.connection()),
            std::make_unique<TFrmSearchAuftrag>(f.db.connection()),
            std::make_unique<TFrmSearchOffert>(f.db.connection()),
            std::make_unique<TFrmSearchKunde>(f.db.connection()),
            std::make_unique<TFrmSearchLieferant>(f.db.connection()),
            std::make_unique<TFrmSearchMitarbeiter>(f.db.connection()),
        };
        for (const auto &dialog : dialogs) {
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (!label->wordWrap())
                    checkLabel(label, {});
            }
            checkButtons(dialog.get());
        }
    }
};

QTEST_MAIN(TestLabelWidths)
#include "tst_labelwidths.moc"
