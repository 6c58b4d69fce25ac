/*
 * Checks the main window the employee sees: the fixed design size, how widgets anchor when the
 * window is widened, the banner gradient bitmap, fonts, tab order, the key handling, what
 * IDialogueView shows, answer buttons, the keypad and access keys. init builds a fresh, started
 * MainWindowFixture for every test with the clock fixed at 09:00, and cleanup destroys it. Each
 * test therefore starts at question 1 with no message box. Widgets are reached by object name
 * through ctl<T>.
 */
#include "app/PaintBox.h"
#include "common/Clock.h"
#include "dialogue/Session.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include "app/InputEdit.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

// The gradient's colour at row y of height h, as the 16-bit fill computes it.
int channel(int top, int bottom, int y, int h)
{
    // Interpolates in 8.8 fixed point and drops the fraction at the end. Example: top 0, bottom
    // 255, y 80, h 81 gives 65280 * 80 / 81 = 64474, and 64474 >> 8 = 251.
    return (top * 256 + (bottom * 256 - top * 256) * y / h) >> 8;
}

bool near(QRgb actual, int r, int g, int b)
{
    // Allows one step per channel for rounding differences between this formula and the drawn
    // bitmap; alpha is not compared.
    return std::abs(qRed(actual) - r) <= 1 && std::abs(qGreen(actual) - g) <= 1 && std::abs(qBlue(actual) - b) <= 1;
}

} // namespace

// The main window as the employee sees it: anchors, the banner, fonts, keys and tab order.
class TestWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

private slots:
    void init()
    {
        // The clock is fixed before the fixture exists, so the start-up already sees 09:00.
        Clock::setFixed(DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(9, 0))));
        f = std::make_unique<MainWindowFixture>();
        f->start();
        QVERIFY(f->boxes.isEmpty());
    }
    void cleanup()
    {
        // The window is destroyed while the fixed clock is still in place; only then does
        // timekeeping return to the default source.
        f.reset();
        Clock::setSource({});
    }

    void designSize()
    {
        TfrmMain &w = f->window();
        // 852x622 is both the size and the minimum, so a request for 700x500 leaves the size
        // unchanged.
        QCOMPARE(w.size(), QSize(852, 622));
        QCOMPARE(w.minimumSize(), QSize(852, 622));
        w.resize(700, 500);
        QCOMPARE(w.size(), QSize(852, 622));
        // The window background is the application's button colour, not its window colour.
        QCOMPARE(w.palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Button));
    }

    // Widening by 200 pixels stretches the banner, the question, the warning, the offline band
    // and the input field, moves the clock, the keypad, the letter keys and the check box, and leaves the rest.
    void anchors()
    {
        TfrmMain &w = f->window();
        // Only direct children are compared; widgets nested inside group boxes move with their
        // parent.
        QList<QWidget *> all;
        for (QWidget *child : w.findChildren<QWidget *>())
            if (child->parentWidget() == &w)
                all << child;
        QHash<QWidget *, QRect> before;
        for (QWidget *c : all)
            before.insert(c, c->geometry());

        // The height grows by 50 as well, yet no expected rectangle changes vertically: tops and
        // heights stay fixed.
        w.resize(852 + 200, 622 + 50);
        QCOMPARE(w.size(), QSize(1052, 672));

        const QList<QWidget *> stretched{ctl<TPaintBox>(w, "pbMessage"), ctl<QLabel>(w, "lbMessage"), ctl<QLabel>(w, "lbAchtung"), ctl<QLabel>(w, "lbBanner"), ctl<TInputEdit>(w, "edInput")};
        const QList<QWidget *> moved{ctl<QLabel>(w, "pnlUhrzeit"), ctl<QGroupBox>(w, "GroupBox1"), ctl<QPushButton>(w, "btKeybB"), ctl<QPushButton>(w, "btKeybM"), ctl<QPushButton>(w, "btKeybT"), ctl<QPushButton>(w, "btKeybH"), ctl<QCheckBox>(w, "cbxConnect")};
        // Any direct child in neither list must keep its geometry exactly.
        for (QWidget *c : all) {
            QRect expected = before.value(c);
            if (stretched.contains(c))
                expected.setWidth(expected.width() + 200);
            else if (moved.contains(c))
                expected.translate(200, 0);
            QCOMPARE(c->geometry(), expected);
        }
        // Absolute values pin the result: 836 + 200 = 1036 for the band, and the clock's x of 862
        // comes from 662 + 200.
        QCOMPARE(ctl<TPaintBox>(w, "pbMessage")->geometry(), QRect(8, 48, 1036, 81));
        QCOMPARE(ctl<QLabel>(w, "pnlUhrzeit")->geometry(), QRect(862, 2, 185, 41));
        QCOMPARE(ctl<QCheckBox>(w, "cbxConnect")->geometry(), QRect(1016, 48, 26, 17));
    }

    // The band is drawn once per size into the bitmap: button face at the top, yellow at the
    // bottom, over the full width after a resize.
    void bannerGradient()
    {
        TfrmMain &w = f->window();
        // The bitmap matches the paint box exactly, 836x81.
        QCOMPARE(w.MessageBackground().size(), QSize(836, 81));
        const QColor face = QGuiApplication::palette().color(QPalette::Button);
        // Rows 0, 40 and 80 of 81 sample the top, middle and bottom. Red and green run to 255 and
        // blue to 0, so the gradient ends in yellow; at y = 0 channel returns the top colour
        // itself.
        for (int y : {0, 40, 80}) {
            const QRgb px = w.MessageBackground().pixel(500, y);
            QVERIFY2(near(px, channel(face.red(), 255, y, 81), channel(face.green(), 255, y, 81), channel(face.blue(), 0, y, 81)),
                     qPrintable(QString::number(px, 16)));
        }

        // A new button face shows only after the next resize.
        QPalette pal = QGuiApplication::palette();
        const QPalette original = pal;
        // Changing the palette and repainting does not rebuild the bitmap: pixel (0,0) still has
        // the old face colour.
        pal.setColor(QPalette::Button, QColor(0, 0, 200));
        QApplication::setPalette(pal);
        w.update();
        QTest::qWait(20);
        QVERIFY(near(w.MessageBackground().pixel(0, 0), face.red(), face.green(), face.blue()));

        // The resize rebuilds the bitmap at 1036 wide. At the bottom row blue is 200 * 256 - 50567
        // = 633, and 633 >> 8 = 2, giving about (251, 251, 2).
        w.resize(1052, 622);
        QCOMPARE(w.MessageBackground().size(), QSize(1036, 81));
        QVERIFY(near(w.MessageBackground().pixel(1035, 0), 0, 0, 200));
        QVERIFY(near(w.MessageBackground().pixel(1035, 80), channel(0, 255, 80, 81), channel(0, 255, 80, 81), channel(200, 0, 80, 81)));
        // Restoring the palette keeps later tests on the original face colour.
        QApplication::setPalette(original);

        // What is painted is the bitmap, unscaled.
        const QImage shown = ctl<TPaintBox>(w, "pbMessage")->grab().toImage();
        // Equal pixels at the same coordinates mean the bitmap is drawn at the origin and not
        // stretched.
        QCOMPARE(shown.pixelColor(1000, 70).rgb(), w.MessageBackground().pixelColor(1000, 70).rgb());
    }

    // Every control in the face of the design's widths, found on the machine, at its height.
    void fonts()
    {
        TfrmMain &w = f->window();
        // Sizes are in pixels, not points. QFontInfo reports the family actually resolved, so the
        // check fails on a machine without Liberation Sans.
        const QList<std::pair<QWidget *, int>> heights{
            {&w, 11},
            {ctl<QLabel>(w, "lbAchtung"), 21},
            {ctl<QLabel>(w, "lbMessage"), 29},
            {ctl<QLabel>(w, "pnlUhrzeit"), 27},
            {ctl<QLabel>(w, "pnlDatum"), 27},
            {ctl<TInputEdit>(w, "edInput"), 27},
            {ctl<QPushButton>(w, "btOK"), 27},
            {ctl<QPushButton>(w, "btJA"), 19},
            {ctl<QPushButton>(w, "btTatEndEingabe"), 19},
            {ctl<QPushButton>(w, "btKeybB"), 32},
            {ctl<QPushButton>(w, "btKeyb0"), 32},
            {ctl<QPushButton>(w, "btEntf"), 32},
            {ctl<QGroupBox>(w, "GroupBox2"), 21},
            {ctl<QLabel>(w, "lbMitarbeiter"), 21},
            {ctl<QLabel>(w, "lbWeitAuf3"), 21},
        };
        for (const auto &[widget, px] : heights) {
            QCOMPARE(widget->font().pixelSize(), px);
            QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
        }
        // The warning label is red and starts hidden.
        QCOMPARE(ctl<QLabel>(w, "lbAchtung")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(ctl<QLabel>(w, "lbAchtung")->isHidden());
    }

    void tabOrder()
    {
        TfrmMain &w = f->window();
        const QList<QWidget *> expected{
            ctl<TInputEdit>(w, "edInput"), ctl<QPushButton>(w, "btOK"), ctl<QPushButton>(w, "btJA"), ctl<QPushButton>(w, "btNEIN"), ctl<QPushButton>(w, "btArbeitsende"), ctl<QPushButton>(w, "btWeitAuf"), ctl<QPushButton>(w, "btStorno"), ctl<QPushButton>(w, "btEnde"), ctl<QPushButton>(w, "btText"), ctl<QPushButton>(w, "btSearch"),
            ctl<QPushButton>(w, "btKeinePause"), ctl<QPushButton>(w, "btKeinePauseArbEnd"), ctl<QPushButton>(w, "btKeybB"), ctl<QPushButton>(w, "btKeybM"), ctl<QPushButton>(w, "btKeybT"), ctl<QPushButton>(w, "btKeybH"),
            ctl<QPushButton>(w, "btKeyb7"), ctl<QPushButton>(w, "btKeyb8"), ctl<QPushButton>(w, "btKeyb9"), ctl<QPushButton>(w, "btKeyb6"), ctl<QPushButton>(w, "btKeyb5"), ctl<QPushButton>(w, "btKeyb4"), ctl<QPushButton>(w, "btKeyb1"), ctl<QPushButton>(w, "btKeyb2"), ctl<QPushButton>(w, "btKeyb3"), ctl<QPushButton>(w, "btEntf"), ctl<QPushButton>(w, "btKeyb0"),
            ctl<QPushButton>(w, "btArbBegEingabe"), ctl<QPushButton>(w, "btPauseEing"), ctl<QPushButton>(w, "btTatEndEingabe"),
        };
        // Walks the focus chain from the input field and keeps only listed widgets, stopping when
        // it is back at the start or has found them all. The comparison therefore checks their
        // relative order.
        QList<QWidget *> chain;
        QWidget *c = ctl<TInputEdit>(w, "edInput");
        do {
            if (expected.contains(c))
                chain << c;
            c = c->nextInFocusChain();
        } while (c != ctl<TInputEdit>(w, "edInput") && chain.size() < expected.size());
        QCOMPARE(chain, expected);
        // The check box has no focus and is disabled, so it stays out of the chain and cannot be
        // toggled.
        QCOMPARE(ctl<QCheckBox>(w, "cbxConnect")->focusPolicy(), Qt::NoFocus);
        QVERIFY(!ctl<QCheckBox>(w, "cbxConnect")->isEnabled());
    }

    // Enter is OK unless a button has the focus; Escape is the shown one of the two late-entry
    // buttons; a typed letter becomes a capital.
    void keys()
    {
        TfrmMain &w = f->window();
        w.activateWindow();
        // Key clicks are only handled as in use once the window is active, so the test waits for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy ok(ctl<QPushButton>(w, "btOK"), &QPushButton::clicked);

        ctl<TInputEdit>(w, "edInput")->setFocus();
        QTest::keyClick(ctl<TInputEdit>(w, "edInput"), Qt::Key_Return);
        QCOMPARE(ok.size(), 1);

        QSignalSpy seven(ctl<QPushButton>(w, "btKeyb7"), &QPushButton::clicked);
        ctl<QPushButton>(w, "btKeyb7")->setFocus();
        // Enter on a focused keypad button clicks that button; the count for OK stays at 1.
        QTest::keyClick(ctl<QPushButton>(w, "btKeyb7"), Qt::Key_Enter);
        QCOMPARE(seven.size(), 1);
        QCOMPARE(ok.size(), 1);

        QSignalSpy arbBeg(ctl<QPushButton>(w, "btArbBegEingabe"), &QPushButton::clicked);
        QSignalSpy tatEnd(ctl<QPushButton>(w, "btTatEndEingabe"), &QPushButton::clicked);
        // With both late-entry buttons hidden, Escape clicks nothing; afterwards each is shown
        // alone and takes Escape.
        ctl<QPushButton>(w, "btArbBegEingabe")->hide();
        ctl<QPushButton>(w, "btTatEndEingabe")->hide();
        ctl<TInputEdit>(w, "edInput")->setFocus();
        QTest::keyClick(ctl<TInputEdit>(w, "edInput"), Qt::Key_Escape);
        QCOMPARE(arbBeg.size() + tatEnd.size(), 0);
        ctl<QPushButton>(w, "btTatEndEingabe")->show();
        QTest::keyClick(ctl<TInputEdit>(w, "edInput"), Qt::Key_Escape);
        QCOMPARE(tatEnd.size(), 1);
        ctl<QPushButton>(w, "btTatEndEingabe")->hide();
        ctl<QPushButton>(w, "btArbBegEingabe")->show();
        QTest::keyClick(ctl<TInputEdit>(w, "edInput"), Qt::Key_Escape);
        QCOMPARE(arbBeg.size(), 1);

        ctl<TInputEdit>(w, "edInput")->clear();
        ctl<TInputEdit>(w, "edInput")->setFocus();
        // Letters become capitals and digits stay as they are.
        QTest::keyClicks(ctl<TInputEdit>(w, "edInput"), QStringLiteral("a1b"));
        QCOMPARE(ctl<TInputEdit>(w, "edInput")->text(), QString("A1B"));
    }

    // A question shows exactly its buttons, with the captions it gives; the panel shows its
    // lines, a warning in red.
    void viewTexts()
    {
        TfrmMain &w = f->window();
        // The window is driven through its IDialogueView interface, just as the dialogue drives
        // it.
        IDialogueView &view = w;
        TQuestionDisplay question;
        question.prompt = QStringLiteral("Für welches Offert haben Sie gearbeitet ?");
        question.buttons = TAnswerButton::Search | TAnswerButton::Storno;
        question.searchCaption = QStringLiteral("O&ffertsuche");
        question.furtherCaption = QStringLiteral("&Weiteres Offert");
        view.ShowQuestion(question);
        QCOMPARE(ctl<QLabel>(w, "lbMessage")->text(), question.prompt);
        QStringList shown;
        for (QPushButton *button : w.findChildren<QPushButton *>()) {
            // The keypad, Entf and OK are left out because they are not answer buttons, so only
            // the answer buttons are counted.
            if (button->isVisible() && !button->objectName().startsWith("btKeyb") && button->objectName() != "btEntf"
                && button->objectName() != "btOK")
                shown << button->objectName();
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"btSearch", "btStorno"}));
        QCOMPARE(ctl<QPushButton>(w, "btSearch")->text(), QStringLiteral("O&ffertsuche"));
        // furtherCaption goes to btWeitAuf even though Search|Storno leaves that button hidden.
        QCOMPARE(ctl<QPushButton>(w, "btWeitAuf")->text(), QStringLiteral("&Weiteres Offert"));

        TPanelDisplay panel;
        panel.mitarbeiter = QStringLiteral("Mitarbeiter: Huber Josef");
        // Each line is a text with a warning flag: true paints it red, false paints it black.
        panel.auftragRest = {QStringLiteral("Auftrag: 15,00 Rest: -1,50"), true};
        panel.tatRest = {QString::fromUtf8("Tätigkeit: 10,00 Rest: 3,92"), false};
        view.ShowPanel(panel);
        QCOMPARE(ctl<QLabel>(w, "lbMitarbeiter")->text(), panel.mitarbeiter);
        QCOMPARE(ctl<QLabel>(w, "lbAuftragRest")->text(), panel.auftragRest.text);
        QCOMPARE(ctl<QLabel>(w, "lbAuftragRest")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(ctl<QLabel>(w, "lbTatRest")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        // A label for a field the panel leaves unset stays empty.
        QVERIFY(ctl<QLabel>(w, "lbANumm")->text().isEmpty());
    }

    // An answer button gives the dialogue its code: Nein at the work-start question ends the
    // dialogue, as the code typed would.
    void answerButtonGivesItsCode()
    {
        TfrmMain &w = f->window();
        // With this employee row, entering 4711 leads to question 2, where Nein is shown.
        f->db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('4711', 'Huber', ?)", {QDate::currentDate()});
        ctl<TInputEdit>(w, "edInput")->setText(QStringLiteral("4711"));
        QTest::keyClick(ctl<TInputEdit>(w, "edInput"), Qt::Key_Return);
        QCOMPARE(w.session().dialogue().question(), 2);
        QVERIFY(ctl<QPushButton>(w, "btNEIN")->isVisible());
        QTest::mouseClick(ctl<QPushButton>(w, "btNEIN"), Qt::LeftButton);
        QCOMPARE(w.session().dialogue().question(), 1);
        QCOMPARE(ctl<QLabel>(w, "lbMessage")->text(), QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!"));
        // Back at question 1, the inactivity timer is running again.
        QVERIFY(ctl<QTimer>(w, "tmInaktiv")->isActive());
    }

    // The keypad's keys add their digit to the input field, Entf takes the last one back; none
    // of them is an input of its own.
    void keypad()
    {
        TfrmMain &w = f->window();
        // click() emits clicked directly, without needing focus or an active window.
        const auto click = [&w](const char *name) { ctl<QPushButton>(w, name)->click(); };
        TInputEdit *input = ctl<TInputEdit>(w, "edInput");
        click("btKeyb4");
        click("btKeyb7");
        click("btKeyb2");
        QCOMPARE(input->text(), QStringLiteral("472"));
        click("btEntf");
        click("btKeyb1");
        QCOMPARE(input->text(), QStringLiteral("471"));
        // Three presses of Entf empty "471"; the fourth, on an empty field, leaves it empty. The
        // question stays at 1, so nothing was submitted.
        for (int i = 0; i < 4; ++i)
            click("btEntf");
        QCOMPARE(input->text(), QString());
        QCOMPARE(w.session().dialogue().question(), 1);
    }

    // Alt with the underlined letter clicks a shown button: Alt+P is "&Programmende".
    void accessKey()
    {
        TfrmMain &w = f->window();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!ctl<QPushButton>(w, "btEnde")->isHidden());
        QSignalSpy ende(ctl<QPushButton>(w, "btEnde"), &QPushButton::clicked);
        // Alt+P is sent to the window and matches the underlined P in the caption of btEnde.
        QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
        // An access key presses the button visibly; the click follows a moment later.
        QTRY_COMPARE(ende.size(), 1);
        // Programmende closes the window, which the test waits for.
        QTRY_VERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
