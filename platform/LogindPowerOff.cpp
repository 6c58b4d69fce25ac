/*
 * Sends one PowerOff call to logind on the system bus and reports whether a normal reply came
 * back. A missing bus or an error reply is logged and gives false.
 */
#include "platform/LogindPowerOff.h"

#include "common/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>

bool TLogindPowerOff::powerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        zmkLog(QStringLiteral("Ausschalten nicht möglich: kein Systembus"));
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // interactive = false: an unattended terminal has nobody to answer an authorisation prompt.
    call << false;
    const QDBusMessage reply = bus.call(call);
    // The call blocks until logind answers; an error or a timeout comes back as an error message,
    // not as an exception.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    zmkLog(QStringLiteral("Ausschalten abgelehnt: ") + reply.errorMessage());
    return false;
}
