#pragma once

#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "data/DbTable.h"

#include <QObject>

// The program's one database connection with the datasets and statements of the dialogue
// and of the recording of work periods. Creating it does not connect.
class TDM : public QObject
{
    Q_OBJECT

public:
    explicit TDM(QObject *parent = nullptr);

    TDbTable tbMitarbei;
    TDbTable tbTat;
    TDbTable tbAufsstd;
    TDbTable tbMat;
    TDbQuery tbAuftrag;
    TDbQuery qryGetSchicht;
    TDbQuery sqlInsKommt;
    TDbConnection IBCConnection;
    TDbQuery sqlWriteGeht;
    // Open arrivals of an employee on a date; read in the clock-in's write transaction, which
    // waits for one that another program has written and not yet committed.
    TDbQuery qryOffenesKommen;
    TDbQuery qryMitData;
    TDbQuery qryUrlAnspruch;
    TDbQuery sqlWriteMitArb;
    TDbQuery sqlWriteMitTat;
    TDbQuery sqlWriteMitText;
    TDbQuery qrySchicht;
    // Locks the employee's row for the rest of the transaction: one terminal at a time books
    // for an employee.
    TDbQuery qryLockMitarbei;
    // Adds hours to the actual hours in the statement itself, so that concurrent bookings on
    // one order all count.
    TDbQuery sqlAddIstStd;

    void FindAuftrag(const QString &ANumm);
    void FindOffert(const QString &OfNumm);
    void OpenAllTables();
    void CloseAllTables();

signals:
    // The connection indicator of the main window follows these.
    void connectedChanged(bool connected);
};
