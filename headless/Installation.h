#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A temporary folder set up as an installation of the terminal: a "firmen.ini" whose section
// CONNECTION1 names the database, user settings of its own without a connection number, and a
// data folder of its own ($XDG_DATA_HOME), where the terminal keeps its journal.
class TInstallation
{
public:
    // An embedded database file, or a server connection when host is not empty.
    struct Connection
    {
        QString database;
        QString host;
        QString port;
        QString user;
        QString password;
        QString firmenname = QStringLiteral("Testfirma");
        // Seconds; zero leaves the setting out, so that the terminal takes its default.
        int connectTimeout = 0;
        int lockTimeout = 0;
        // Off: a server that cannot be reached is answered as without the journal's offline work.
        bool offlineJournal = true;
    };

    explicit TInstallation(const Connection &connection);
    // The installation in a folder that outlives the object, so that a terminal started again
    // finds its journal and local copy; made when missing.
    TInstallation(const Connection &connection, const QString &folder);
    // The database file on the embedded engine.
    explicit TInstallation(const QString &database, const QString &firmenname = QStringLiteral("Testfirma"));

    // The folder of "firmen.ini", as the terminal is given it.
    QString folder() const { return m_path; }
    QString dataFolder() const { return m_path + QStringLiteral("/data"); }
    // Replaces the "firmen.ini" of this installation.
    void writeFirmenIni(const QByteArray &content);

private:
    void setUp(const Connection &connection);

    std::optional<QTemporaryDir> m_temporary;
    QString m_path;
};
