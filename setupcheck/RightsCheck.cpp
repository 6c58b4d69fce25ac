/*
 * Tries the account's hold on every right the terminal uses by running that right's trial
 * statement, and reports the outcome. Each statement runs inside its own transaction that is never
 * committed, so the database is left as it was. A refusal caused by a missing permission gets a
 * GRANT hint. Any other refusal is reported as not checkable. The rights that are held are summed
 * up in one final line.
 */
#include "setupcheck/RightsCheck.h"

#include "data/DbConnection.h"
#include "data/DbStatement.h"
#include "data/DbTransaction.h"
#include "setupcheck/CheckReport.h"
#include "setupcheck/TerminalRights.h"

#include <optional>

namespace {

// The engine's text when the statement is refused, nothing when it runs.
std::optional<QString> refusal(TDbConnection &connection, const TRight &right)
{
    // The transaction object ends with the try block, including when runStatement throws, so it is
    // gone before the handler runs.
    try {
        // Left without commit, the transaction is rolled back: the trial changes nothing.
        const TDbTransaction transaction(connection);
        runStatement(connection, right.trialStatement());
    } catch (const EDbError &e) {
        // The detail text is preferred, with the general message as a fallback when the detail is
        // empty.
        return e.detail().isEmpty() ? e.message() : e.detail();
    }
    return std::nullopt;
}

} // namespace

void checkRights(TDbConnection &connection, TCheckReport &report)
{
    const QString account = connection.userName();
    int held = 0;
    for (const TRight &right : terminalRights()) {
        const std::optional<QString> refused = refusal(connection, right);
        if (!refused) {
            ++held;
            continue;
        }
        const QString subject = QStringLiteral("Recht ") + right.privilege();
        const QString finding = QStringLiteral("fehlt dem Konto %1 (%2; Firebird: %3)")
                                    .arg(account, right.purpose, refused->simplified());
        // Only the engine's "no permission" text marks a missing right. Any other error, such as
        // an unknown table, points to the configured database not being the expected one.
        if (refused->contains(QStringLiteral("no permission"), Qt::CaseInsensitive)) {
            report.failed(subject, finding,
                          QStringLiteral("Auf dem Server als SYSDBA: GRANT %1 TO USER %2; oder das ganze Skript aus "
                                         "zmk4 --grants %2 (admin.md, Datenbankrechte).")
                              .arg(right.privilege(), account));
        } else {
            report.failed(subject, QStringLiteral("nicht prüfbar: %1").arg(refused->simplified()),
                          QStringLiteral("Ist DataBase= in firmen.ini die Datenbank der Unternehmenssoftware?"));
        }
    }
    // When no right is held there is no summary line, only the failure lines.
    if (held > 0)
        report.ok(QStringLiteral("Rechte"), QStringLiteral("%1 von %2 Rechten hat das Konto %3.")
                                                .arg(held)
                                                .arg(terminalRights().size())
                                                .arg(account));
}
