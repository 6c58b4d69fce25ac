#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// A statement with named parameters (":NAME") turned into the driver's positional form.
// Names are matched without regard to case; a name that occurs twice takes one value.
struct TPositionalSql
{
    QString text;       // the statement with "?" for each parameter
    QStringList names;  // the upper-case name of each "?", in order
};

TPositionalSql toPositionalSql(const QString &sql);

// Refuses a text value with a character that the database's ISO8859_1 cannot hold, before the
// server refuses the whole statement with its own English text.
void requireStorable(const QVariant &value);
