/*
 * Prepares a folder, temporary or given, as an installation of the terminal. setUp points the user
 * settings and $XDG_DATA_HOME into it and writes firmen.ini from a Connection. A terminal made
 * afterwards reads its connection there and keeps its journal there. Both settings hold for the
 * whole process, so the TInstallation made last decides.
 */
#include "headless/Installation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

TInstallation::TInstallation(const Connection &connection) : m_temporary(std::in_place)
{
    // A temporary folder that could not be made has no usable path, so nothing is set up.
    if (!m_temporary->isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_temporary->path();
    setUp(connection);
}

TInstallation::TInstallation(const Connection &connection, const QString &folder) : m_path(folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the installation's folder");
    setUp(connection);
}

void TInstallation::setUp(const Connection &connection)
{
    // No connection number stored: the installation's first connection is used.
    QStandardPaths::setTestModeEnabled(true);
    // The terminal's user-scope native settings now lie under <folder>/settings, apart from the
    // account's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_path + QStringLiteral("/settings"));
    // The journal of the terminals made from now on lies in the installation, not in the account's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder()));
    // Lines end in CR LF. An empty host gives Server=EMBEDDED with DataBase as the file; otherwise
    // the server, port and login follow.
    QByteArray ini = "[CONNECTION1]\r\nText=" + connection.firmenname.toUtf8() + "\r\nDataBase="
                     + connection.database.toUtf8() + "\r\n";
    if (connection.host.isEmpty())
        ini += "Server=EMBEDDED\r\n";
    else
        ini += "Server=" + connection.host.toUtf8() + "\r\nPort=" + connection.port.toUtf8() + "\r\nUser="
               + connection.user.toUtf8() + "\r\nPassword=" + connection.password.toUtf8() + "\r\n";
    // A negative value is left out like zero.
    if (connection.connectTimeout > 0)
        ini += "ConnectTimeout=" + QByteArray::number(connection.connectTimeout) + "\r\n";
    if (connection.lockTimeout > 0)
        ini += "LockTimeout=" + QByteArray::number(connection.lockTimeout) + "\r\n";
    // Only the off state is written; on is the ini without the key.
    if (!connection.offlineJournal)
        ini += "OfflineJournal=0\r\n";
    writeFirmenIni(ini);
}

namespace {

// Only database and firm name are set, and the empty host selects the embedded engine in setUp.
TInstallation::Connection embedded(const QString &database, const QString &firmenname)
{
    TInstallation::Connection connection;
    connection.database = database;
    connection.firmenname = firmenname;
    return connection;
}

} // namespace

TInstallation::TInstallation(const QString &database, const QString &firmenname)
    : TInstallation(embedded(database, firmenname))
{
}

void TInstallation::writeFirmenIni(const QByteArray &content)
{
    QFile file(m_path + QStringLiteral("/firmen.ini"));
    // A short write counts as failure too, so a partly written file is never taken as done.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write firmen.ini");
    // It may hold a password: only the terminal's user reads it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
