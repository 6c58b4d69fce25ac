/*
 * Turns each "?" outside quotes into a named parameter, :P1, :P2 and so on. It then runs the
 * statement through a TDbQuery, gathering every row of a select as a list of values.
 */
#include "data/DbStatement.h"

#include "data/DbQuery.h"

namespace {
// The statement with each "?" outside a literal named :P1, :P2, ... in order.
QString numbered(const QString &sql)
{
    QString result;
    QChar quote;
    int count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A quote ends only at the same character that opened it. For example, "a = ? and b =
            // '?\"'" becomes "a = :P1 and b = '?\"'".
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            result += QStringLiteral(":P%1").arg(++count);
            continue;
        }
        result += c;
    }
    return result;
}
} // namespace

QList<QVariantList> runStatement(TDbConnection &connection, const QString &sql, const QVariantList &values)
{
    TDbQuery query(connection, {numbered(sql)});
    for (int i = 0; i < values.size(); ++i)
        query.setParam(QStringLiteral("P%1").arg(i + 1), values.at(i));
    QList<QVariantList> result;
    // Only text that begins with "select" is opened. Anything else, a RETURNING statement
    // included, is executed, and no rows come back.
    if (!sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive)) {
        query.execute();
        return result;
    }
    for (query.open(); !query.eof(); query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.record().value(i);
        result << row;
    }
    // Closing ends the select's own transaction as soon as the rows are read.
    query.close();
    return result;
}
