/*
 * Reads and writes the connection number in the per-user native settings store. Each call opens
 * its own QSettings for the same organisation and application, so a number set here is seen by the
 * next connectionNr().
 */
#include "platform/UserSettings.h"

#include "common/ZmkError.h"

#include <QSettings>

namespace {
const QString connectionNrKey = QStringLiteral("ConnectionNr");
const QString organisation = QStringLiteral("Palnex");
const QString application = QStringLiteral("K7");
} // namespace

namespace UserSettings {

std::optional<int> connectionNr()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    const QVariant value = store.value(connectionNrKey);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // trimmed() accepts a value stored as text with spaces, such as " 3 ", as well as a plain
    // integer; "abc" fails toInt and throws.
    const int nr = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw EZmkError(QStringLiteral("Ungültiger Datentyp für '%1'").arg(connectionNrKey));
    return nr;
}

QString location()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, application).fileName();
}

void setConnectionNr(int nr)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    store.setValue(connectionNrKey, nr);
    store.sync();
    if (store.status() != QSettings::NoError)
        throw EZmkError(QStringLiteral("Die Verbindungsnummer kann nicht gespeichert werden."));
}

} // namespace UserSettings
