/*
 * toPositionalSql() rewrites named parameters such as :id as "?" and lists their names in order,
 * in upper case, leaving quoted text alone; requireStorable() rejects a string holding a character
 * that cannot be stored.
 */
#include "data/SqlParams.h"

#include "common/Latin1Text.h"
#include "common/ZmkError.h"

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}
} // namespace

TPositionalSql toPositionalSql(const QString &sql)
{
    TPositionalSql result;
    result.text.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            result.text += c;
            // The quote ends at the next same quote character; a doubled quote closes and reopens
            // it, leaving the text as it was.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            result.text += c;
            continue;
        }
        // Example: "A = :id AND B = ':x'" becomes "A = ? AND B = ':x'" with names ["ID"]; a colon
        // without a name character after it stays.
        if (c == u':' && i + 1 < sql.size() && isNameChar(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            // A name used twice is listed twice, once for each "?".
            result.names << sql.mid(i + 1, end - i - 1).toUpper();
            result.text += u'?';
            i = end - 1;
            continue;
        }
        result.text += c;
    }
    return result;
}

void requireStorable(const QVariant &value)
{
    // Only QString values are checked; byte arrays and other types pass.
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    const QChar c = Latin1Text::firstUnstorable(text);
    if (c.isNull())
        return;
    // A character beyond the basic plane is a pair of surrogates; show it whole.
    const qsizetype at = text.indexOf(c);
    const QString shown = text.mid(at, c.isHighSurrogate() ? 2 : 1);
    throw EZmkError(QString::fromUtf8("Das Zeichen \u201e%1\u201c kann nicht gespeichert werden. "
                                      "Bitte ohne dieses Zeichen eingeben.")
                        .arg(shown));
}
