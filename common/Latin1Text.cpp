/*
 * Keeps text to code points up to 0xFF and upper-cases Latin-1 letters; the string check and the
 * filter both rest on the per-character test.
 */
#include "common/Latin1Text.h"

namespace Latin1Text {

bool isStorable(QChar c)
{
    return c.unicode() <= 0xFF;
}

bool isStorable(const QString &text)
{
    return firstUnstorable(text).isNull();
}

QString storableOnly(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isStorable(c))
            kept += c;
    }
    return kept;
}

QChar firstUnstorable(const QString &text)
{
    for (const QChar c : text) {
        if (!isStorable(c))
            return c;
    }
    return QChar();
}

QString upper(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // Lower-case letters lie 0x20 above their capitals, so 0xE4 gives 0xC4; 0xF7 is skipped,
        // and 0xFF lies past the range.
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = QChar(static_cast<char16_t>(u - 0x20));
    }
    return result;
}

} // namespace Latin1Text
