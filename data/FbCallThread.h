#pragma once

#include <functional>
#include <memory>
#include <thread>

// A thread of its own for the client calls of one attachment to a server. A call that waits on
// the network blocks this thread, never the caller's: the caller waits for it in its event
// loop, so that the clock, the timers and the termination signals go on, and gives up at a
// deadline. One call runs at a time.
class TFbCallThread
{
public:
    enum class TOutcome {
        Done,
        // The deadline passed first; the call still runs.
        Late,
        // interrupt() ended the wait; the call still runs.
        Interrupted,
    };

    TFbCallThread();
    // Ends the thread after its last call; a thread left by abandon() ends by itself.
    ~TFbCallThread();
    TFbCallThread(const TFbCallThread &) = delete;
    TFbCallThread &operator=(const TFbCallThread &) = delete;

    // Runs the call on the thread and waits for it, at most deadlineMs (0: without a deadline).
    // The call must not throw.
    TOutcome run(std::function<void()> call, int deadlineMs);
    // run() in two halves: post() starts the call and returns at once, so that the caller does
    // other work meanwhile; waitFor() then waits for it as run() does.
    void post(std::function<void()> call);
    TOutcome waitFor(int deadlineMs);
    // After Late: waits on for the same call, at most deadlineMs more.
    TOutcome waitLonger(int deadlineMs);
    // After Late or Interrupted: waits for the call to return, however long it takes. The
    // caller's event loop goes on meanwhile.
    void finish();
    // Ends the running wait as Interrupted. For the caller's thread, inside the wait.
    void interrupt();
    bool isWaiting() const;

    // Leaves the thread to the call it is stuck in: when that returns, cleanup runs on the
    // thread and the thread ends. The call must own everything it touches.
    void abandon(std::function<void()> cleanup);
    // Whether a thread left by abandon() is still inside its call.
    static bool anyAbandonedRunning();
    // Whether a call was given up in this process, aborted or left running: the client
    // library's clean-up at exit may then wait for it or meet what the abort left behind, so
    // the process had better end without it.
    static bool exitCleanupUnsafe();

private:
    struct TState;
    // Waits in the event loop until the call is done, the deadline passed or interrupt().
    TOutcome wait(int deadlineMs);

    std::shared_ptr<TState> m_state;
    std::thread m_thread;
};
