// The cost of running a client call on an attachment's own thread rather than the caller's: on
// a Firebird server (run it through tests/config/run-server-test, which gives the server's port,
// database and user), the same round trip (fb_ping) and an empty call, each many times, straight
// and through TFbCallThread. Prints microseconds per call.
#include "data/FbCallThread.h"
#include "data/FbStatus.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <ibase.h>

#include <cstdio>
#include <functional>

namespace {

QByteArray parameterBlock()
{
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char tag, const QByteArray &value) {
        dpb.append(tag);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(isc_dpb_user_name, qgetenv("ZMK_SERVER_USER"));
    add(isc_dpb_password, qgetenv("ZMK_SERVER_PASSWORD"));
    return dpb;
}

double microsecondsPerCall(int count, const std::function<void()> &call)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        call();
    return double(clock.nsecsElapsed()) / 1000.0 / count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QByteArray path = "127.0.0.1/" + qgetenv("ZMK_SERVER_PORT") + ':' + qgetenv("ZMK_SERVER_DATABASE");
    const QByteArray dpb = parameterBlock();
    TFbStatus status;
    isc_db_handle handle = 0;
    isc_attach_database(status.vector(), 0, path.constData(), &handle, short(dpb.size()), dpb.constData());
    if (status.failed()) {
        std::fprintf(stderr, "attach: %s\n", qPrintable(status.text()));
        return 1;
    }
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const auto ping = [&] { fb_ping(status.vector(), &handle); };
    TFbCallThread thread;
    const auto hop = [&](const std::function<void()> &call) {
        return [&thread, call] { thread.run(call, 10000); };
    };
    // Warm both paths up first, so that neither pays for the first connection's set-up.
    microsecondsPerCall(1000, ping);
    microsecondsPerCall(1000, hop(ping));
    const double straightPing = microsecondsPerCall(count, ping);
    const double threadPing = microsecondsPerCall(count, hop(ping));
    const double emptyCall = microsecondsPerCall(count, hop([] {}));
    std::printf("%d calls each, microseconds per call\n", count);
    std::printf("round trip (fb_ping), caller's thread:   %8.2f\n", straightPing);
    std::printf("round trip (fb_ping), attachment thread: %8.2f  (hop %+.2f)\n", threadPing, threadPing - straightPing);
    std::printf("empty call, attachment thread:           %8.2f\n", emptyCall);
    isc_detach_database(status.vector(), &handle);
    return 0;
}
