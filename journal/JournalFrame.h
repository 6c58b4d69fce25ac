#pragma once

#include <QByteArray>
#include <QList>

// The framing of the journal's records, one per line:
//   <length> <crc32> <payload>\n
// the payload's length in bytes (decimal) and its CRC-32 (eight hex digits), so that a record cut
// off by a crash or changed on the disk is told from a whole one, and the file stays a text that
// grep and less read.
namespace JournalFrame {

QByteArray encode(const QByteArray &payload);

struct TScanned
{
    struct TFrame
    {
        qint64 offset = 0;
        QByteArray payload;
    };
    QList<TFrame> frames;
    // Where a damaged record begins that whole records follow: reported, never skipped silently.
    QList<qint64> damaged;
    // The end of the last whole record. What follows it is a record never confirmed (its write
    // was cut off), to be ignored and overwritten.
    qint64 validEnd = 0;
};

TScanned scan(const QByteArray &file);

} // namespace JournalFrame
