/*
 * Edits SQL text by searching patterns, without parsing it. Each public function first masks the
 * statement with topLevelOnly, so that ORDER BY and WHERE are found only outside quotes and
 * parentheses. It then cuts and joins the original text at the positions found in the mask.
 * Masking never changes the length, so an offset matched in the mask is valid in the original.
 * Only the first top-level ORDER BY is used, and only the first top-level WHERE in front of it.
 */
#include "dialogs/SqlText.h"

#include <QRegularExpression>

namespace {

// A copy of the statement in which everything inside quotes or parentheses is blanked out, so
// that keywords found in it belong to the statement itself. Positions stay the same.
QString topLevelOnly(const QString &sql)
{
    // The copy is blanked character by character in place, so it keeps the length of sql.
    QString masked = sql;
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Inside quotes every character is blanked, parentheses too, until the same quote sign
        // comes again. A doubled '' closes the quote and opens it again, and both signs are still
        // blanked.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            masked[i] = u' ';
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            masked[i] = u' ';
        } else if (c == u'(') {
            ++depth;
            masked[i] = u' ';
        } else if (c == u')') {
            // A stray ')' leaves depth at 0, so the text after it still counts as top level.
            depth = qMax(0, depth - 1);
            masked[i] = u' ';
        } else if (depth > 0) {
            masked[i] = u' ';
        }
    }
    return masked;
}

const QRegularExpression &orderByPattern()
{
    // The \b on both sides keeps words such as REORDER from matching. The pattern is built once
    // and shared by every call.
    static const QRegularExpression pattern(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &wherePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

namespace SqlText {

QString orderByList(const QString &sql)
{
    const QRegularExpressionMatch match = orderByPattern().match(topLevelOnly(sql));
    if (!match.hasMatch())
        return QString();
    // The result runs from after BY to the end of the statement, so any clause behind the list
    // comes with it.
    return sql.mid(match.capturedEnd()).trimmed();
}

QString withCondition(const QString &sql, const QString &condition)
{
    const QString masked = topLevelOnly(sql);
    const QRegularExpressionMatch orderBy = orderByPattern().match(masked);
    // The ORDER BY starts the tail; without one the whole statement is the head.
    const qsizetype end = orderBy.hasMatch() ? orderBy.capturedStart() : sql.size();
    const QString head = sql.left(end).trimmed();
    const QString tail = sql.mid(end).trimmed();
    // WHERE is looked for only in front of the ORDER BY.
    const QRegularExpressionMatch where = wherePattern().match(masked.left(end));
    QString result;
    if (where.hasMatch()) {
        const QString existing = sql.mid(where.capturedEnd(), end - where.capturedEnd()).trimmed();
        // Example: "select * from T where a=1 order by b" with "c>2" gives "select * from T where
        // (a=1) and (c>2) order by b".
        result = sql.left(where.capturedEnd()) + QStringLiteral(" (") + existing + QStringLiteral(") and (")
                 + condition + u')';
    } else {
        // Example: "select * from T order by b" with "c>2" gives "select * from T where (c>2)
        // order by b".
        result = head + QStringLiteral(" where (") + condition + u')';
    }
    if (!tail.isEmpty())
        result += u' ' + tail;
    return result;
}

QString withReversedOrder(const QString &sql)
{
    const QRegularExpressionMatch orderBy = orderByPattern().match(topLevelOnly(sql));
    // With no top-level ORDER BY the statement is returned unchanged, and its rows keep their
    // order.
    if (!orderBy.hasMatch())
        return sql;
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|ASCENDING|DESC|DESCENDING)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nulls(QStringLiteral("\\s+NULLS\\s+(FIRST|LAST)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList items;
    for (QString item : orderByList(sql).split(u',')) {
        item = item.trimmed();
        QString nullsPlace;
        // Example: "name desc nulls last" loses " nulls last" here, which gives " NULLS FIRST". It
        // then loses " desc" below and becomes "name ASC NULLS FIRST".
        const QRegularExpressionMatch n = nulls.match(item);
        if (n.hasMatch()) {
            nullsPlace = n.captured(1).compare(u"FIRST", Qt::CaseInsensitive) == 0 ? QStringLiteral(" NULLS LAST")
                                                                                      : QStringLiteral(" NULLS FIRST");
            item.truncate(n.capturedStart());
        }
        const QRegularExpressionMatch d = direction.match(item);
        const bool descending = d.hasMatch() && d.captured(1).startsWith(u'D', Qt::CaseInsensitive);
        if (d.hasMatch())
            item.truncate(d.capturedStart());
        // Ascending puts nulls first and descending last, so the plain swap also turns them.
        items << item + (descending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) + nullsPlace;
    }
    // Everything up to BY is kept, and the old list is replaced by the turned items joined with ",
    // ".
    return sql.left(orderBy.capturedEnd()) + u' ' + items.join(QStringLiteral(", "));
}

} // namespace SqlText
