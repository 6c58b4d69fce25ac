// Every fixed-size text of the terminal's windows fits its control in the fonts of a fresh
// machine: a clipped "Eingabe komplett" or question is what the employee would read.

#include "dialogue/Session.h"
#include "support/MainWindowFixture.h"

#include "app/MainWindow.h"
#include "dialogs/FSearch.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"

#include "app/InputEdit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Room a push button's frame and bevel take from its width in the styles Qt brings.
constexpr int kButtonMargin = 8;

// Strips mnemonic ampersands the way a caption shows them: "&&" is kept as one "&" and a single
// "&" is dropped. For example, "T&ätigkeitssuche" becomes "Tätigkeitssuche". The \x01 holds
// escaped pairs while the single ones are removed.
QString shownText(const QString &caption)
{
    QString text = caption;
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// The widest of the texts against the room the control gives them.
void checkFits(QWidget *control, const QStringList &texts, int room)
{
    // Measured in the control's own font, since that is the font it draws with.
    const QFontMetrics metrics(control->font());
    for (const QString &text : texts) {
        const int width = metrics.horizontalAdvance(shownText(text));
        // The failure names the control, the text and the font family actually used, with both
        // widths.
        QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 \"%2\" in %3: %4 px of text in %5 px")
                                               .arg(control->objectName(), text, QFontInfo(control->font()).family())
                                               .arg(width)
                                               .arg(room)));
    }
}

void checkLabel(QLabel *label, const QStringList &texts)
{
    // An empty list checks the label's current text. The room is the contents rectangle, which
    // leaves out the frame and margins.
    checkFits(label, texts.isEmpty() ? QStringList{label->text()} : texts, label->contentsRect().width());
}

void checkButtons(QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        // An unnamed button is named after its caption, so a failure message can say which button
        // it is.
        if (button->objectName().isEmpty())
            button->setObjectName(button->text());
        // Each button is checked only with the caption it has now.
        checkFits(button, {button->text()}, button->width() - kButtonMargin);
    }
}

// Runs Firebird's isql-fb with the demo script into the test database as SYSDBA in UTF8. -bail
// stops at the first failing statement, and the process gets 60 s. A failed QVERIFY here only
// leaves this helper, so the caller checks QTest::currentTestFailed afterwards.
void loadDemo(TestDatabase &db)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                                           QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-i"), QStringLiteral(ZMK_DEMO_SQL), db.path()});
    QVERIFY(isql.waitForFinished(60000));
    QVERIFY2(isql.exitCode() == 0, isql.readAllStandardError().constData());
}

} // namespace

class TestLabelWidths : public QObject
{
    Q_OBJECT

private slots:
    void thankYouWindow()
    {
        TFrmDanke danke;
        // Named so that failure messages can identify the labels.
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
        // Every question the message label can show, checked against its width even though only
        // one is shown at a time.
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
        // The widest clock and date values the two panels can show.
        checkLabel(ctl<QLabel>(window, "pnlUhrzeit"), {QStringLiteral("23:59:59")});
        checkLabel(ctl<QLabel>(window, "pnlDatum"), {QStringLiteral("31.12.2099")});
        // A scanned code is the longest input.
        checkFits(ctl<TInputEdit>(window, "edInput"), {QStringLiteral("0000004711-M")},
                  ctl<TInputEdit>(window, "edInput")->width() - kButtonMargin);
        // Every caption an answer button can get, the keypad's and OK.
        QPushButton *search = ctl<QPushButton>(window, "btSearch");
        QPushButton *further = ctl<QPushButton>(window, "btWeitAuf");
        // Captions are passed with their mnemonics; shownText removes the ampersands before
        // measuring.
        checkFits(search, {QString::fromUtf8("T&ätigkeitssuche"), QStringLiteral("A&uftragssuche"), QStringLiteral("O&ffertsuche")},
                  search->width() - kButtonMargin);
        checkFits(further, {QStringLiteral("&Weiterer Auftrag"), QStringLiteral("&Weiteres Offert")},
                  further->width() - kButtonMargin);
        checkButtons(&window);
    }

    // The panel's lines with the longest values of the demo company and the widest figures: no
    // figure is cut (a line too wide is set smaller), and a name or subject too long for the
    // group ends in an ellipsis.
    void panelLines()
    {
        MainWindowFixture f;
        // The fixture's connection is closed while isql writes the demo data and opened again
        // afterwards.
        f.db.connection().close();
        loadDemo(f.db);
        f.db.connection().open();
        // Stops here when loadDemo failed, because its QVERIFY only returned from the helper.
        if (QTest::currentTestFailed())
            return;
        // Returns the value with the most characters in a column of the demo data; among equal
        // lengths, whichever row comes first.
        const auto longest = [&f](const char *column, const char *table) {
            return f.db.scalar(QStringLiteral("select first 1 %1 from %2 order by char_length(%1) desc")
                                   .arg(QLatin1String(column), QLatin1String(table)))
                .toString();
        };
        TPanelDisplay panel;
        panel.mitarbeiter = QStringLiteral("Mitarbeiter: ") + longest("MINAME", "MITARBEI");
        panel.zeitintervall = QStringLiteral("Intervall: 23:59 - 23:59 Pau:999min");
        panel.summen = QStringLiteral("Tag: 23,9 h Woche: 99,9 h");
        panel.urlAnspr = QStringLiteral("Url.anspruch: 999,99 h");
        panel.tat = QString::fromUtf8("Tätigkeit: ") + longest("TANAME", "TAETIGKE");
        panel.ofNumm = QStringLiteral("Offert: ") + longest("AOFNUMM", "AUFTRAG");
        panel.aNumm = QStringLiteral("Auftrag: ") + longest("ANUMM", "AUFTRAG");
        panel.aKunde = QStringLiteral("Kunde: ") + longest("KDNAME1", "KUNDEN");
        panel.gegenSt = QStringLiteral("Gegenstand: ") + longest("ASGEGENST", "AUFTRAG");
        panel.fertigBis.text = QStringLiteral("Fertig bis: 31.12.26");
        panel.auftragRest.text = QStringLiteral("Auftrag: 1234,50 Rest: -1213,00");
        panel.tatRest.text = QString::fromUtf8("Tätigkeit: 1234,50 Rest: -1213,00");
        const QString order = longest("ANUMM", "AUFTRAG");
        panel.weitAuf1 = QString::fromUtf8("weitere Aufträge: ") + order;
        panel.weitAuf2 = order + QStringLiteral(", ") + order;
        panel.weitAuf3 = order + QStringLiteral(", ") + order + QStringLiteral(", ...");

        TfrmMain &window = f.start();
        // ShowPanel is called through the IDialogueView interface, on the window already started.
        static_cast<IDialogueView &>(window).ShowPanel(panel);
        const auto *group = ctl<QGroupBox>(window, "GroupBox2");
        // Every line may reach to the right edge of the group's contents, so its room is that edge
        // less the label's left position.
        const int edge = group->contentsRect().right();
        // These lines hold figures and must show whole: the text is compared exactly, must fit,
        // and its font may shrink only down to 18 px.
        const std::pair<const char *, QString> figures[] = {
            {"lbZeitintervall", panel.zeitintervall}, {"lbSummen", panel.summen}, {"lbUrlAnspr", panel.urlAnspr},
            {"lbOfNumm", panel.ofNumm}, {"lbANumm", panel.aNumm}, {"lbFertigBis", panel.fertigBis.text},
            {"lbAuftragRest", panel.auftragRest.text}, {"lbTatRest", panel.tatRest.text},
            {"lbWeitAuf1", panel.weitAuf1}, {"lbWeitAuf2", panel.weitAuf2}, {"lbWeitAuf3", panel.weitAuf3}};
        for (const auto &[name, text] : figures) {
            QLabel *label = ctl<QLabel>(window, name);
            QCOMPARE(label->text(), text);
            checkFits(label, {text}, edge - label->x());
            QVERIFY2(label->font().pixelSize() >= 18, name);
        }
        // Name and subject lines may be shortened, so only the text as shown is checked to fit.
        for (const char *name : {"lbMitarbeiter", "lbTat", "lbAKunde", "lbGegenSt"}) {
            QLabel *label = ctl<QLabel>(window, name);
            checkFits(label, {label->text()}, edge - label->x());
        }
        // The demo's longest subject does not fit: it is cut where the group ends.
        QVERIFY2(ctl<QLabel>(window, "lbGegenSt")->text().endsWith(QChar(0x2026)),
                 qPrintable(ctl<QLabel>(window, "lbGegenSt")->text()));
    }

    void searchDialogs()
    {
        MainWindowFixture f;
        // Each search dialog is built on the fixture's database connection.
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
                // Word-wrapped labels break their text over lines, so one line's width says
                // nothing about them.
                if (!label->wordWrap())
                    checkLabel(label, {});
            }
            checkButtons(dialog.get());
        }
    }
};

QTEST_MAIN(TestLabelWidths)
#include "tst_labelwidths.moc"
