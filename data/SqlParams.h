#pragma once

#include <QString>
#include <QStringList>

// A statement with named parameters (":NAME") turned into the driver's positional form.
// Names are matched without regard to case; a name that occurs twice takes one value.
struct TPositionalSql
{
    QString text;       // the statement with "?" for each parameter
    QStringList names;  // the upper-case name of each "?", in order
};

TPositionalSql toPositionalSql(const QString &sql);
