// The thread of an attachment's client calls: the caller's event loop goes on while it waits,
// a call past its deadline or an interrupted wait is told apart from one that answered, and a
// thread left to a stuck call ends by itself.
#include "data/FbCallThread.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// A call that returns when released, as a client call returns when the server answers.
struct TGate
{
    std::atomic<bool> open{false};
    void pass() const
    {
        while (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};
} // namespace

class TestCallThread : public QObject
{
    Q_OBJECT

private slots:
    void quickCallIsDone()
    {
        QVERIFY(!TFbCallThread::exitCleanupUnsafe());
        TFbCallThread thread;
        int result = 0;
        QCOMPARE(thread.run([&] { result = 42; }, 5000), TFbCallThread::TOutcome::Done);
        QCOMPARE(result, 42);
        QVERIFY(!thread.isWaiting());
    }

    // The clock ticks while the call waits, and the call that answers ends the wait.
    void eventLoopRunsDuringTheWait()
    {
        TFbCallThread thread;
        TGate gate;
        int ticks = 0;
        QTimer clock;
        clock.setInterval(20);
        QObject::connect(&clock, &QTimer::timeout, [&] {
            ++ticks;
            QVERIFY(thread.isWaiting());
            if (ticks == 3)
                gate.open = true;
        });
        clock.start();
        QCOMPARE(thread.run([&] { gate.pass(); }, 60000), TFbCallThread::TOutcome::Done);
        QVERIFY(ticks >= 3);
    }

    void deadlineAndInterruptEndTheWait_data()
    {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("deadline") << false;
        QTest::newRow("interrupt") << true;
    }
    void deadlineAndInterruptEndTheWait()
    {
        QFETCH(bool, interrupt);
        TFbCallThread thread;
        TGate gate;
        if (interrupt)
            QTimer::singleShot(50, [&] { thread.interrupt(); });
        QElapsedTimer waited;
        waited.start();
        const auto outcome = thread.run([&] { gate.pass(); }, interrupt ? 60000 : 200);
        QCOMPARE(outcome, interrupt ? TFbCallThread::TOutcome::Interrupted : TFbCallThread::TOutcome::Late);
        QVERIFY2(waited.elapsed() < 30000, qPrintable(QString::number(waited.elapsed())));
        // The call still runs; finish() waits for it, so it never outlives what it uses.
        QVERIFY(thread.isWaiting());
        QTimer::singleShot(50, [&] { gate.open = true; });
        thread.finish();
        QVERIFY(!thread.isWaiting());
        QCOMPARE(thread.run([] {}, 5000), TFbCallThread::TOutcome::Done);
        // A call given up once leaves the client library in a state its clean-up at exit may
        // not survive: the program is told so.
        QVERIFY(TFbCallThread::exitCleanupUnsafe());
    }

    // A thread left to its call cleans up when the call returns, on its own.
    void abandonedThreadCleansUp()
    {
        auto gate = std::make_shared<TGate>();
        auto cleaned = std::make_shared<std::atomic<bool>>(false);
        {
            TFbCallThread thread;
            QCOMPARE(thread.run([gate] { gate->pass(); }, 50), TFbCallThread::TOutcome::Late);
            thread.abandon([cleaned] { *cleaned = true; });
            QVERIFY(TFbCallThread::anyAbandonedRunning());
        }
        QVERIFY(!*cleaned);
        gate->open = true;
        QTRY_VERIFY_WITH_TIMEOUT(*cleaned, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!TFbCallThread::anyAbandonedRunning(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestCallThread)
#include "tst_callthread.moc"
