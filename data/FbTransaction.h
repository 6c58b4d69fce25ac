#pragma once

#include <ibase.h>

class TFbAttachment;

// What a transaction is for; the kind fixes its parameters.
enum class TDbTransactionKind {
    // Read-only, read committed, never waits: sees what is committed at each statement and
    // writes nothing to the database file when it starts or ends.
    Read,
    // Read-only, one view of the database as it stood when the transaction started: reads spread
    // over many statements agree with each other, as a copy of several tables must.
    Snapshot,
    // Read-write, read committed without record versions, waits for a lock up to the lock
    // timeout: a row that another transaction changed or inserted and has not yet committed is
    // waited for instead of being read in its former state or overlooked.
    Write,
};

// One transaction of an attachment. Ends with commit() or rollback(); the destructor rolls
// back what is still running. When the attachment goes first, the transaction has gone with it.
class TFbTransaction
{
public:
    TFbTransaction(TFbAttachment &attachment, TDbTransactionKind kind, int lockTimeoutSeconds);
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction &) = delete;
    TFbTransaction &operator=(const TFbTransaction &) = delete;

    TDbTransactionKind kind() const { return m_kind; }
    bool isActive() const { return m_handle != 0; }
    isc_tr_handle *handle() { return &m_handle; }

    // Throws the classified error; the transaction has ended either way.
    void commit();
    // Never throws: it runs on the way out of failures.
    void rollback();

private:
    friend class TFbAttachment;
    // The attachment went or detached: the handle is no longer valid.
    void forget() { m_handle = 0; m_attachment = nullptr; }

    TFbAttachment *m_attachment;
    TDbTransactionKind m_kind;
    isc_tr_handle m_handle = 0;
};
