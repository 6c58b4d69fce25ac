#include "data/DbErrors.h"

#include "data/FbStatus.h"

const QString DbText::kKeineVerbindung =
    QStringLiteral("Keine Verbindung zur Datenbank. Bitte später noch einmal versuchen.");
const QString DbText::kGesperrt =
    QStringLiteral("Die Daten werden gerade an einem anderen Platz geändert. Bitte noch einmal versuchen.");
const QString DbText::kBeschaeftigt = QStringLiteral(
    "Die Datenbank antwortet gerade nicht. Ihre Eingabe wurde nicht angenommen, bitte gleich noch einmal versuchen.");
const QString DbText::kDatenbankfehler =
    QStringLiteral("Fehler der Datenbank. Bitte verständigen Sie den Administrator.");

namespace {
bool isLostLink(const TFbStatus &status)
{
    for (const ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                  isc_conn_lost, isc_shutdown, isc_att_shutdown, isc_shutinprog, isc_io_error,
                                  isc_bad_db_handle, isc_unavailable}) {
        if (status.contains(code))
            return true;
    }
    return false;
}
} // namespace

void throwDbError(const TFbStatus &status, const QString &context)
{
    const QString detail = context.isEmpty() ? status.text() : status.text() + QStringLiteral(" [") + context + u']';
    if (isLostLink(status))
        throw EDbConnectionLost(DbText::kKeineVerbindung, detail);
    // A wait that ran out is reported with the timeout, or, where a row was read while another
    // transaction held a newer version of it, as a read conflict: that transaction is still
    // running. Any other conflict met a transaction that has finished meanwhile, so a new
    // attempt can succeed.
    if (status.contains(isc_lock_timeout) || status.contains(isc_read_conflict))
        throw EDbLocked(DbText::kGesperrt, detail);
    if (status.contains(isc_update_conflict) || status.contains(isc_deadlock) || status.contains(isc_lock_conflict))
        throw EDbConflict(QStringLiteral("Die Daten wurden gleichzeitig an einem anderen Platz geändert."), detail);
    if (status.contains(isc_unique_key_violation) || status.contains(isc_no_dup))
        throw EDbDuplicateKey(QStringLiteral("Der Datensatz ist bereits vorhanden."), detail);
    // An exception of the business suite's own procedures and triggers speaks to the user.
    if (status.contains(isc_except))
        throw EDbError(QStringLiteral("Fehler der Datenbank: ") + status.text(), detail);
    // Anything else is a fault of a statement or of the database's rights, which only the
    // administrator can mend: the engine's text is for him, in the log, not for the employee.
    throw EDbError(DbText::kDatenbankfehler, detail);
}
