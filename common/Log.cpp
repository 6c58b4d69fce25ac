#include "common/Log.h"

#include <cstdio>

namespace {
bool mutedLog = false;
} // namespace

void zmkLogMute(bool muted)
{
    mutedLog = muted;
}

void zmkLog(const QString &line)
{
    if (mutedLog)
        return;
    // One write per line, flushed at once, so that lines of a terminal that dies stay in the log.
    const QByteArray text = QByteArrayLiteral("zmk4: ") + line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void zmkLogShownError(const QString &personnelNumber, const QString &text)
{
    const QString line = QStringLiteral("Fehlermeldung: ") + text.simplified();
    zmkLog(personnelNumber.isEmpty() ? line : QStringLiteral("Personalnummer %1, ").arg(personnelNumber) + line);
}
