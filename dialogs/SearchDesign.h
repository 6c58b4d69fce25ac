#pragma once

#include "dialogs/SearchList.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The suite's six searches; each is the one search dialog with a design of its own.
enum class TSearchKind { Tat, Auftrag, Offert, Kunde, Lieferant, Mitarbeiter };

// How one search dialog looks, what it lists and which rule its GetKey follows.
struct TSearchDialogDesign
{
    enum class Start { FirstRow, ExactKey, NearestKey };

    QString caption;
    QSize clientSize;
    QString gridName;
    QRect keySearch;
    QRect allColumnsSearch;
    QRect grid;
    QRect ok;
    QRect cancel;
    // Tab order: grid, key search, all-columns search; otherwise grid, all-columns, key search.
    bool keySearchTabsFirst = false;
    bool fixedColumnWidths = false;

    // The list: a table in the order of its order fields, or, when sql is given, a query whose
    // key search runs on searchField.
    QString table;
    QString orderFields;
    QStringList sql;
    QString searchField;
    QList<TSearchColumn> columns;

    // Shown whatever the user types.
    QString fixedCondition;
    // The field whose value is returned.
    QString keyField;
    Start start = Start::FirstRow;
    // GetKey is true only when a row was selected at OK, not for OK on an empty list.
    bool resultNeedsRow = false;
    // Called with a key, the key search starts at the key's first character; called without
    // one, it keeps what the user typed last time. Otherwise it starts empty.
    bool keySearchFromKey = false;
};

const TSearchDialogDesign &searchDesign(TSearchKind kind);
