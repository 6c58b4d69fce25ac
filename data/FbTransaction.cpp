/*
 * The constructor has the attachment start the transaction; the destructor rolls back what still
 * runs and unregisters it. Commit and rollback act only while attachment and handle remain.
 */
#include "data/FbTransaction.h"

#include "data/FbAttachment.h"

TFbTransaction::TFbTransaction(TFbAttachment &attachment, TDbTransactionKind kind, int lockTimeoutSeconds)
    : m_attachment(&attachment), m_kind(kind)
{
    m_attachment->start(*this, lockTimeoutSeconds);
}

TFbTransaction::~TFbTransaction()
{
    rollback();
    if (m_attachment)
        m_attachment->unregister(*this);
}

void TFbTransaction::commit()
{
    if (m_attachment && m_handle)
        m_attachment->commit(*this);
}

void TFbTransaction::rollback()
{
    if (m_attachment && m_handle)
        m_attachment->rollback(*this);
}
