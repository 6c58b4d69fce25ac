#pragma once

#include <QString>

// Small pieces of SQL text for the statements of the lookup dialogs.
namespace SqlText {

// The column list after the statement's own ORDER BY (not one inside parentheses or quotes),
// trimmed; empty when the statement has none.
QString orderByList(const QString &sql);

// The statement with the condition added to its own WHERE (the existing condition and the new
// one each in parentheses, joined by AND), or with a WHERE before its ORDER BY when it has none.
QString withCondition(const QString &sql, const QString &condition);

// The statement with every item of its own ORDER BY turned the other way (ASC and DESC swapped,
// NULLS FIRST and NULLS LAST swapped), so that it lists its rows back to front.
QString withReversedOrder(const QString &sql);

} // namespace SqlText
