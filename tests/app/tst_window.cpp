#include "app/PaintBox.h"
#include "common/Clock.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include "app/InputEdit.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

// The gradient's colour at row y of height h, as the 16-bit fill computes it.
int channel(int top, int bottom, int y, int h)
{
    return (top * 256 + (bottom * 256 - top * 256) * y / h) >> 8;
}

bool near(QRgb actual, int r, int g, int b)
{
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
        Clock::setFixed(DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(9, 0))));
        f = std::make_unique<MainWindowFixture>();
        f->start();
        QVERIFY(f->boxes.isEmpty());
    }
    void cleanup()
    {
        f.reset();
        Clock::setSource({});
    }

    void designSize()
    {
        TfrmMain &w = f->window();
        QCOMPARE(w.size(), QSize(852, 622));
        QCOMPARE(w.minimumSize(), QSize(852, 622));
        w.resize(700, 500);
        QCOMPARE(w.size(), QSize(852, 622));
        QCOMPARE(w.palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Button));
    }

    // Widening by 200 pixels stretches the banner, the question, the warning and the input
    // field, moves the clock, the keypad, the letter keys and the check box, and leaves the rest.
    void anchors()
    {
        TfrmMain &w = f->window();
        QList<QWidget *> all;
        for (QWidget *child : w.findChildren<QWidget *>())
            if (child->parentWidget() == &w)
                all << child;
        QHash<QWidget *, QRect> before;
        for (QWidget *c : all)
            before.insert(c, c->geometry());

        w.resize(852 + 200, 622 + 50);
        QCOMPARE(w.size(), QSize(1052, 672));

        const QList<QWidget *> stretched{w.pbMessage, w.lbMessage, w.lbAchtung, w.edInput};
        const QList<QWidget *> moved{w.pnlUhrzeit, w.GroupBox1, w.btKeybB, w.btKeybM, w.btKeybT, w.btKeybH, w.cbxConnect};
        for (QWidget *c : all) {
            QRect expected = before.value(c);
            if (stretched.contains(c))
                expected.setWidth(expected.width() + 200);
            else if (moved.contains(c))
                expected.translate(200, 0);
            QCOMPARE(c->geometry(), expected);
        }
        QCOMPARE(w.pbMessage->geometry(), QRect(8, 48, 1036, 81));
        QCOMPARE(w.pnlUhrzeit->geometry(), QRect(862, 2, 185, 41));
        QCOMPARE(w.cbxConnect->geometry(), QRect(1016, 48, 26, 17));
    }

    // The band is drawn once per size into the bitmap: button face at the top, yellow at the
    // bottom, over the full width after a resize.
    void bannerGradient()
    {
        TfrmMain &w = f->window();
        QCOMPARE(w.bmMessage.size(), QSize(836, 81));
        const QColor face = QGuiApplication::palette().color(QPalette::Button);
        for (int y : {0, 40, 80}) {
            const QRgb px = w.bmMessage.pixel(500, y);
            QVERIFY2(near(px, channel(face.red(), 255, y, 81), channel(face.green(), 255, y, 81), channel(face.blue(), 0, y, 81)),
                     qPrintable(QString::number(px, 16)));
        }

        // A new button face shows only after the next resize.
        QPalette pal = QGuiApplication::palette();
        const QPalette original = pal;
        pal.setColor(QPalette::Button, QColor(0, 0, 200));
        QApplication::setPalette(pal);
        w.update();
        QTest::qWait(20);
        QVERIFY(near(w.bmMessage.pixel(0, 0), face.red(), face.green(), face.blue()));

        w.resize(1052, 622);
        QCOMPARE(w.bmMessage.size(), QSize(1036, 81));
        QVERIFY(near(w.bmMessage.pixel(1035, 0), 0, 0, 200));
        QVERIFY(near(w.bmMessage.pixel(1035, 80), channel(0, 255, 80, 81), channel(0, 255, 80, 81), channel(200, 0, 80, 81)));
        QApplication::setPalette(original);

        // What is painted is the bitmap, unscaled.
        const QImage shown = w.pbMessage->grab().toImage();
        QCOMPARE(shown.pixelColor(1000, 70).rgb(), w.bmMessage.pixelColor(1000, 70).rgb());
    }

    void fonts()
    {
        TfrmMain &w = f->window();
        const QString face = QApplication::font().family();
        const QList<std::pair<QWidget *, int>> heights{
            {&w, 11},           {w.lbAchtung, 21},   {w.lbMessage, 29},     {w.pnlUhrzeit, 27},   {w.pnlDatum, 27},
            {w.edInput, 27},    {w.btOK, 27},        {w.btJA, 19},          {w.btTatEndEingabe, 19},
            {w.btKeybB, 32},    {w.btKeyb0, 32},     {w.btEntf, 32},        {w.GroupBox2, 21},    {w.lbMitarbeiter, 21},
            {w.lbWeitAuf3, 21},
        };
        for (const auto &[widget, px] : heights) {
            QCOMPARE(widget->font().pixelSize(), px);
            QCOMPARE(widget->font().family(), face);
        }
        QCOMPARE(w.lbAchtung->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(w.lbAchtung->isHidden());
    }

    void tabOrder()
    {
        TfrmMain &w = f->window();
        const QList<QWidget *> expected{
            w.edInput, w.btOK, w.btJA, w.btNEIN, w.btArbeitsende, w.btWeitAuf, w.btStorno, w.btEnde, w.btText, w.btSearch,
            w.btKeinePause, w.btKeinePauseArbEnd, w.btKeybB, w.btKeybM, w.btKeybT, w.btKeybH,
            w.btKeyb7, w.btKeyb8, w.btKeyb9, w.btKeyb6, w.btKeyb5, w.btKeyb4, w.btKeyb1, w.btKeyb2, w.btKeyb3, w.btEntf, w.btKeyb0,
            w.btArbBegEingabe, w.btPauseEing, w.btTatEndEingabe,
        };
        QList<QWidget *> chain;
        QWidget *c = w.edInput;
        do {
            if (expected.contains(c))
                chain << c;
            c = c->nextInFocusChain();
        } while (c != w.edInput && chain.size() < expected.size());
        QCOMPARE(chain, expected);
        QCOMPARE(w.cbxConnect->focusPolicy(), Qt::NoFocus);
        QVERIFY(!w.cbxConnect->isEnabled());
    }

    // Enter is OK unless a button has the focus; Escape is the shown one of the two late-entry
    // buttons; a typed letter becomes a capital.
    void keys()
    {
        TfrmMain &w = f->window();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy ok(w.btOK, &QPushButton::clicked);

        w.edInput->setFocus();
        QTest::keyClick(w.edInput, Qt::Key_Return);
        QCOMPARE(ok.size(), 1);

        QSignalSpy seven(w.btKeyb7, &QPushButton::clicked);
        w.btKeyb7->setFocus();
        QTest::keyClick(w.btKeyb7, Qt::Key_Enter);
        QCOMPARE(seven.size(), 1);
        QCOMPARE(ok.size(), 1);

        QSignalSpy arbBeg(w.btArbBegEingabe, &QPushButton::clicked);
        QSignalSpy tatEnd(w.btTatEndEingabe, &QPushButton::clicked);
        w.btArbBegEingabe->hide();
        w.btTatEndEingabe->hide();
        w.edInput->setFocus();
        QTest::keyClick(w.edInput, Qt::Key_Escape);
        QCOMPARE(arbBeg.size() + tatEnd.size(), 0);
        w.btTatEndEingabe->show();
        QTest::keyClick(w.edInput, Qt::Key_Escape);
        QCOMPARE(tatEnd.size(), 1);
        w.btTatEndEingabe->hide();
        w.btArbBegEingabe->show();
        QTest::keyClick(w.edInput, Qt::Key_Escape);
        QCOMPARE(arbBeg.size(), 1);

        w.edInput->clear();
        w.edInput->setFocus();
        QTest::keyClicks(w.edInput, QStringLiteral("a1b"));
        QCOMPARE(w.edInput->text(), QString("A1B"));
    }

    // Alt with the underlined letter clicks a shown button: Alt+P is "&Programmende".
    void accessKey()
    {
        TfrmMain &w = f->window();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.btEnde->isHidden());
        QSignalSpy ende(w.btEnde, &QPushButton::clicked);
        QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
        // An access key presses the button visibly; the click follows a moment later.
        QTRY_COMPARE(ende.size(), 1);
        QTRY_VERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
