#pragma once

#include <QString>

// The database keeps its text in ISO8859_1. A character outside it cannot be stored or compared
// there: the server refuses the whole statement. Text from the keyboard, the scanner or the
// clipboard is kept to what the database can hold, and searches upper-case the way it does.
namespace Latin1Text {

bool isStorable(QChar c);
bool isStorable(const QString &text);
// The text without the characters the database cannot store.
QString storableOnly(const QString &text);
// The first character the database cannot store, or a null QChar.
QChar firstUnstorable(const QString &text);

// Capitals as the database's UPPER makes them for ISO8859_1: a–z and à–þ (but ÷) become
// capitals; ß, µ and ÿ stay, because their capitals lie outside the character set.
QString upper(const QString &text);

} // namespace Latin1Text
