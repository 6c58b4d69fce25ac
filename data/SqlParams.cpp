#include "data/SqlParams.h"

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
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            result.text += c;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && isNameChar(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            result.names << sql.mid(i + 1, end - i - 1).toUpper();
            result.text += u'?';
            i = end - 1;
            continue;
        }
        result.text += c;
    }
    return result;
}
