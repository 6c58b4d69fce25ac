/*
 * Builds the GRANT script for a terminal account. It holds a header comment naming the account and
 * the program version, then one GRANT per entry of terminalRights() with its purpose as a comment,
 * then COMMIT.
 */
#include "setupcheck/GrantScript.h"

#include "platform/Version.h"
#include "setupcheck/TerminalRights.h"

#include <QRegularExpression>

namespace GrantScript {

bool isAccountName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return identifier.match(name).hasMatch();
}

QString forAccount(const QString &account)
{
    // The account is upper-cased, e.g. "kasse1" becomes KASSE1, and inserted unquoted, so callers
    // pass only names that isAccountName() accepted.
    const QString user = account.toUpper();
    QString script = QStringLiteral("/* Rechte des Terminalkontos %1 (ZMK4 %2), als SYSDBA auszuführen.\n"
                                    "   Das Konto vorher anlegen: CREATE USER %1 PASSWORD '...'; */\n")
                         .arg(user, programVersion());
    for (const TRight &right : terminalRights())
        script += QStringLiteral("GRANT %1 TO USER %2; /* %3 */\n").arg(right.privilege(), user, right.purpose);
    return script + QStringLiteral("COMMIT;\n");
}

} // namespace GrantScript
