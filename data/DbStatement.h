#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class TDbConnection;

// Runs one statement whose values fill its "?" outside literals in order, and returns the rows
// of a select (none for any other statement). For the set-up and checks of tools that write
// their own SQL; the terminal's statements name their parameters.
QList<QVariantList> runStatement(TDbConnection &connection, const QString &sql, const QVariantList &values = {});
