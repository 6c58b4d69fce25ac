#pragma once

#include "support/TestDatabase.h"

#include <QStringList>

// Rows of the master tables, as few as the tests of the search dialogs need.
namespace Fixture {

inline void customer(TestDatabase &db, const QString &key, const QString &name, const QString &plz = QString())
{
    db.exec("insert into KUNDEN (KDNUMM, KDNAME1, KDPLZ) values (?, ?, ?)", {key, name, plz});
}

inline void supplier(TestDatabase &db, const QString &key, const QString &name)
{
    db.exec("insert into LIEFERAN (LINUMM, LINAME1) values (?, ?)", {key, name});
}

inline void employee(TestDatabase &db, const QString &key, const QString &name)
{
    db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values (?, ?, '2026-01-01')", {key, name});
}

// An order; closed when closedOn is given, an offer only when ANumm is empty.
inline void order(TestDatabase &db, const QString &ofNumm, const QString &aNumm, const QString &kdNumm,
                  const QString &closedOn = QString())
{
    db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASMONTZULG) "
            "values (?, ?, ?, 'Gegenstand', '2026-06-30', ?, '...')",
            {ofNumm, aNumm.isEmpty() ? QVariant() : QVariant(aNumm), kdNumm,
             closedOn.isEmpty() ? QVariant() : QVariant(closedOn)});
}

inline void activity(TestDatabase &db, const QString &key, const QString &name, const QString &bookedAs)
{
    db.exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAWEGZUL, TARMTAT) values (?, ?, 'P', '...', '...', ?)",
            {key, name, bookedAs});
}

} // namespace Fixture
