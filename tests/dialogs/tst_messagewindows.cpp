/*
 * Tests the message window and the thank-you window. TfrmNachricht is driven through SetNachricht,
 * Acknowledge, its OK button and key presses, and a QSignalSpy counts its acknowledged signal.
 * TFrmDanke is tested through ShortDanke, which shortens the close interval so the timing checks
 * finish within a second. One test reads the default interval from a plain TFrmDanke.
 */
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The thank-you window with a shorter time, so that the tests need not wait.
class ShortDanke : public TFrmDanke
{
public:
    // The interval is set in the constructor, so it is already in place before exec or show is
    // called on the window.
    explicit ShortDanke(int ms) { setCloseIntervalForTest(ms); }
};
} // namespace

class TestMessageWindows : public QObject
{
    Q_OBJECT

private slots:
    void messageReplacesTextAndStaysUp()
    {
        TfrmNachricht window;
        QSignalSpy acknowledged(&window, &TfrmNachricht::acknowledged);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // SetNachricht shows the window without making it modal. A second call replaces the text
        // instead of adding to it.
        window.SetNachricht("Personalnummer unbekannt");
        QVERIFY(window.IsShown());
        QVERIFY(!window.isModal());
        window.SetNachricht("Zweite\r\nNachricht");
        QVERIFY(window.IsShown());
        // The CRLF pair becomes one line break, so the document holds two blocks, not three.
        QCOMPARE(window.meNachricht->toPlainText(), QString("Zweite\nNachricht"));
        QCOMPARE(window.meNachricht->document()->blockCount(), 2);
        QCOMPARE(acknowledged.size(), 0);

        // OK hides the window and emits acknowledged exactly once.
        window.btOK->click();
        QVERIFY(!window.IsShown());
        QCOMPARE(acknowledged.size(), 1);

        // An empty text still shows the window. Acknowledge then has the same effect as clicking
        // OK.
        window.SetNachricht(QString());
        QVERIFY(window.IsShown());
        QCOMPARE(window.meNachricht->toPlainText(), QString());
        window.Acknowledge();
        QVERIFY(!window.IsShown());
        QCOMPARE(acknowledged.size(), 2);
    }

    // The keys of a scan reach the window that has the focus: its blanks and characters leave
    // the message up, only the closing key acknowledges it.
    void onlyEnterAndEscAcknowledge_data()
    {
        QTest::addColumn<int>("closingKey");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void onlyEnterAndEscAcknowledge()
    {
        QFETCH(int, closingKey);
        TfrmNachricht window;
        window.SetNachricht("Text");
        // The window must be exposed and hold the focus before keys are sent; otherwise the key
        // clicks have no target widget.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused->window(), static_cast<QWidget *>(&window));
        // Spaces, digits and a minus sign, as a scanner sends them, must leave the window up.
        QTest::keyClicks(focused, "  1001    -M");
        QTest::keyClick(focused, Qt::Key_Space);
        QVERIFY(window.IsShown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(closingKey));
        QVERIFY(!window.IsShown());
    }

    void thankYouClosesItself()
    {
        // The default interval is 1500 ms. The shortened window must close between its own 200 ms
        // and that default, and exec returning is what shows it closed.
        QCOMPARE(TFrmDanke().tmClose.interval(), 1500);
        ShortDanke window(200);
        QElapsedTimer clock;
        clock.start();
        window.exec();
        QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(clock.elapsed() < 1500);
    }

    // Shown again before its time ran out, it gets the full time from the second showing.
    void thankYouShownTwice()
    {
        // The two 250 ms waits add up past the 400 ms interval. The window still being visible
        // after them shows that the second show restarted the timer, and it must then close within
        // a second.
        ShortDanke window(400);
        window.show();
        QTest::qWait(250);
        window.hide();
        window.show();
        QTest::qWait(250);
        QVERIFY(window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 1000);
    }
};

QTEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
