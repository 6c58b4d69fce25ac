/*
 * Creates the file through the client library with a parameter block naming the user, the
 * attachments' character set for both the link and the new database, and dialect 3, then detaches
 * at once; a failure of either step throws EDbError with the engine's text.
 */
#include "data/FbCreateDatabase.h"

#include "data/DbErrors.h"
#include "data/FbAttachment.h"
#include "data/FbParamBlock.h"
#include "data/FbStatus.h"

void createEmbeddedDatabase(const QString &path, const QString &userName)
{
    TFbParamBlock dpb(isc_dpb_version1);
    dpb.add(isc_dpb_user_name, userName.toUtf8());
    dpb.add(isc_dpb_lc_ctype, QByteArray(TFbAttachment::kCharacterSet));
    dpb.add(isc_dpb_set_db_charset, QByteArray(TFbAttachment::kCharacterSet));
    // Dialect 3, as isql makes a database: dialect 1 refuses the data definitions and knows no
    // DATE without a time.
    dpb.add(isc_dpb_sql_dialect, QByteArray(1, char(3)));
    const QByteArray file = path.toLocal8Bit();
    isc_db_handle handle = 0;
    TFbStatus status;
    // A file name length of 0 lets the library read the name up to its terminating null.
    isc_create_database(status.vector(), 0, file.constData(), &handle, dpb.size(), dpb.data(), 0);
    if (status.failed())
        throw EDbError(QStringLiteral("Die Datenbank %1 kann nicht angelegt werden.").arg(path), status.text());
    TFbStatus detached;
    // The handle is only for the creation; detaching closes the new file again.
    isc_detach_database(detached.vector(), &handle);
    if (detached.failed())
        throw EDbError(QStringLiteral("Die Datenbank %1 kann nicht angelegt werden.").arg(path), detached.text());
}
