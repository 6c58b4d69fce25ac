#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every table and procedure the terminal reads or writes, with the operation it needs: the one
// list from which the GRANT script of a terminal's account is printed and against which the
// set-up check tries the account. A statement of the terminal that touches another object or
// column must bring its line here.
enum class TOperation { Select, Insert, Update, Delete, Execute };

struct TRight
{
    TOperation operation;
    // A table, or the procedure of Execute.
    QString object;
    // Update: the columns the terminal writes, granted one by one; nothing else may change.
    QStringList columns;
    // What the terminal does with it, for the script's comment and the check's line.
    QString purpose;

    // "SELECT", "UPDATE (MZGEHT)", "EXECUTE".
    QString operationText() const;
    // "SELECT ON MITARBEI", "EXECUTE ON PROCEDURE CALCURLAUB".
    QString privilege() const;
    // A statement that needs exactly this right and touches no row, for a transaction that is
    // rolled back.
    QString trialStatement() const;
};

const QList<TRight> &terminalRights();
