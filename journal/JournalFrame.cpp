#include "journal/JournalFrame.h"

#include <zlib.h>

#include <optional>

namespace {

constexpr int kMaxLengthDigits = 9;

quint32 crc32Of(const QByteArray &payload)
{
    return static_cast<quint32>(::crc32(0L, reinterpret_cast<const Bytef *>(payload.constData()),
                                        static_cast<uInt>(payload.size())));
}

// The frame at pos, and where the next begins; nothing when it is not whole and intact.
std::optional<std::pair<QByteArray, qint64>> frameAt(const QByteArray &file, qint64 pos)
{
    const qint64 lengthEnd = file.indexOf(' ', pos);
    if (lengthEnd <= pos || lengthEnd - pos > kMaxLengthDigits)
        return std::nullopt;
    bool ok = false;
    const qint64 length = file.mid(pos, lengthEnd - pos).toLongLong(&ok);
    const qint64 crcStart = lengthEnd + 1;
    const qint64 payloadStart = crcStart + 9;
    const qint64 end = payloadStart + length;
    if (!ok || length < 0 || end >= file.size() || file.at(crcStart + 8) != ' ' || file.at(end) != '\n')
        return std::nullopt;
    const quint32 crc = file.mid(crcStart, 8).toUInt(&ok, 16);
    QByteArray payload = file.mid(payloadStart, length);
    if (!ok || crc != crc32Of(payload))
        return std::nullopt;
    return std::pair{std::move(payload), end + 1};
}

} // namespace

namespace JournalFrame {

QByteArray encode(const QByteArray &payload)
{
    return QByteArray::number(payload.size()) + ' ' + QByteArray::number(crc32Of(payload), 16).rightJustified(8, '0')
           + ' ' + payload + '\n';
}

TScanned scan(const QByteArray &file)
{
    TScanned scanned;
    QList<qint64> bad;
    qint64 pos = 0;
    while (pos < file.size()) {
        if (auto frame = frameAt(file, pos)) {
            scanned.frames.append({pos, std::move(frame->first)});
            pos = frame->second;
            scanned.validEnd = pos;
            // Damage with a whole record after it lies in the middle of the file.
            scanned.damaged.append(bad);
            bad.clear();
            continue;
        }
        bad.append(pos);
        // A payload holds no line break: the next record begins after the next one.
        const qint64 lineEnd = file.indexOf('\n', pos);
        pos = lineEnd < 0 ? file.size() : lineEnd + 1;
    }
    return scanned;
}

} // namespace JournalFrame
