#include "platform/ProfileFile.h"

#include "common/Log.h"

#include <QFile>
#include <QStringDecoder>

namespace {

constexpr qsizetype maxValueLength = 2047;

// Files written on Windows are mostly in the ANSI code page, newer ones in UTF-8 or UTF-16
// with a byte-order mark. Text that is not valid UTF-8 is taken as Latin-1.
QString decode(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

TProfileFile::TProfileFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Read as empty, the file gives every default; the log says why.
        zmkLog(file.exists() ? QStringLiteral("%1 nicht lesbar: %2").arg(fileName, file.errorString())
                             : QStringLiteral("%1 fehlt").arg(fileName));
        return;
    }
    QString text = decode(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            FSections.append({(close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed(), {}});
            continue;
        }
        if (FSections.isEmpty() || line.isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        FSections.last().keys.append({line.left(equals).trimmed(),
                                      unquote(line.mid(equals + 1).trimmed()).left(maxValueLength)});
    }
}

bool TProfileFile::HasSection(const QString &Section) const
{
    for (const TSection &section : FSections) {
        if (section.name.compare(Section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TProfileFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    // Only the first section of a name counts, as with the system's own reader.
    for (const TSection &section : FSections) {
        if (section.name.compare(Section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto &[key, value] : section.keys) {
            if (key.compare(Key, Qt::CaseInsensitive) == 0)
                return value;
        }
        return Default;
    }
    return Default;
}
