#include "data/FbCallThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
std::atomic<int> abandonedRunning{0};
std::atomic<bool> anyGivenUp{false};

// Most calls answer within a moment; they are waited for without the event loop's overhead.
// Spinning before this wait was tried: on a busy machine with the server on it, the spinning
// threads took the processor from the server and a round trip cost several times more.
constexpr std::chrono::milliseconds kQuickWait{20};
} // namespace

struct TFbCallThread::TState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable doneChanged;
    std::function<void()> call;
    // Read without the mutex by isWaiting(); written under it.
    std::atomic<bool> done{true};
    bool stop = false;
    bool abandoned = false;
    bool interrupted = false;
    std::function<void()> cleanup;
    // The event loop that waits for the running call; told when it is done.
    QEventLoop *waiter = nullptr;

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return call || stop; });
            if (!call)
                return;
            std::function<void()> running = std::move(call);
            call = nullptr;
            lock.unlock();
            running();
            lock.lock();
            done.store(true, std::memory_order_release);
            doneChanged.notify_all();
            // Under the mutex: the waiter clears this pointer under it before its loop goes.
            if (waiter)
                QMetaObject::invokeMethod(waiter, "quit", Qt::QueuedConnection);
            if (abandoned) {
                if (cleanup)
                    cleanup();
                --abandonedRunning;
                return;
            }
        }
    }
};

TFbCallThread::TFbCallThread() : m_state(std::make_shared<TState>())
{
    // The thread keeps the state for as long as it runs, also when it was left to its call.
    m_thread = std::thread([state = m_state] { state->loop(); });
}

TFbCallThread::~TFbCallThread()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->wake.notify_one();
    m_thread.join();
}

TFbCallThread::TOutcome TFbCallThread::run(std::function<void()> call, int deadlineMs)
{
    post(std::move(call));
    return waitFor(deadlineMs);
}

void TFbCallThread::post(std::function<void()> call)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->call = std::move(call);
        m_state->done = false;
        m_state->interrupted = false;
    }
    m_state->wake.notify_one();
}

TFbCallThread::TOutcome TFbCallThread::waitFor(int deadlineMs)
{
    {
        std::unique_lock lock(m_state->mutex);
        if (m_state->doneChanged.wait_for(lock, kQuickWait, [this] { return m_state->done.load(); }))
            return TOutcome::Done;
    }
    return wait(deadlineMs > 0 ? std::max(1, deadlineMs - int(kQuickWait.count())) : 0);
}

TFbCallThread::TOutcome TFbCallThread::waitLonger(int deadlineMs)
{
    return wait(std::max(1, deadlineMs));
}

void TFbCallThread::finish()
{
    anyGivenUp = true;
    if (wait(0) == TOutcome::Done)
        return;
    // The wait was ended from outside, by interrupt() or the application quitting, whose event
    // loops no longer wait: the call has been aborted and returns in a moment.
    std::unique_lock lock(m_state->mutex);
    m_state->doneChanged.wait(lock, [this] { return m_state->done.load(); });
}

TFbCallThread::TOutcome TFbCallThread::wait(int deadlineMs)
{
    if (!QCoreApplication::instance()) {
        // Without an event loop there is nothing to keep going: the plain wait will do.
        std::unique_lock lock(m_state->mutex);
        const auto isDone = [this] { return m_state->done.load(); };
        if (deadlineMs <= 0)
            m_state->doneChanged.wait(lock, isDone);
        else if (!m_state->doneChanged.wait_for(lock, std::chrono::milliseconds(deadlineMs), isDone))
            return TOutcome::Late;
        return TOutcome::Done;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (deadlineMs > 0)
        deadline.start(deadlineMs);
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->done)
            return TOutcome::Done;
        m_state->waiter = &loop;
    }
    loop.exec();
    const std::lock_guard lock(m_state->mutex);
    m_state->waiter = nullptr;
    if (m_state->done)
        return TOutcome::Done;
    return m_state->interrupted ? TOutcome::Interrupted : TOutcome::Late;
}

void TFbCallThread::interrupt()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->interrupted = true;
    if (m_state->waiter)
        QMetaObject::invokeMethod(m_state->waiter, "quit", Qt::QueuedConnection);
}

bool TFbCallThread::isWaiting() const
{
    return !m_state->done.load(std::memory_order_acquire);
}

void TFbCallThread::abandon(std::function<void()> cleanup)
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (!m_state->done) {
            m_state->abandoned = true;
            m_state->cleanup = std::move(cleanup);
            ++abandonedRunning;
            anyGivenUp = true;
        } else if (cleanup) {
            // It returned just now: clean up here, the thread ends as usual.
            cleanup();
        }
    }
    if (m_state->abandoned)
        m_thread.detach();
}

bool TFbCallThread::anyAbandonedRunning()
{
    return abandonedRunning > 0;
}

bool TFbCallThread::exitCleanupUnsafe()
{
    return anyGivenUp || abandonedRunning > 0;
}
