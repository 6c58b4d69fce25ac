#pragma once

#include "config/OfflineSettings.h"

#include <QString>

#include <array>

class TDbConnection;
class TProfileFile;

// The local configuration of one start: which company database to open, on which server and
// under which account (the per-user connection number selects a section CONNECTION<n> of
// "firmen.ini" beside the program), and the suite's table of folders (PFADE) with the
// placeholders "$DATEN", "$MITARBEITER" and "$OFNUMM" resolved for this workstation.
// Stored folders use "\" as delimiter and are kept and resolved as texts.
class TLocalIni
{
public:
    static constexpr int PfadCount = 59;

    // iniFolder is where "firmen.ini" is looked for; empty means the program's own folder.
    explicit TLocalIni(QString iniFolder = QString());

    // -1 takes the connection number of the current user (1 when none is stored); any other
    // value is itself the connection number.
    void ReadConnectionInfo(int ConnectionNrOverride);
    // Applies database, server, port, connect and lock timeouts, client library and account to a closed
    // connection.
    void SetConnectionProps(TDbConnection &aConn) const;
    // Makes ToNr the current user's connection number for later starts.
    static void Firmenwechsel(int ToNr);

    // Reads the folders from PFADE on an open connection and resolves them without a user.
    void ReadPfade(TDbConnection &aConn);
    void TranslatePfade(bool MitBenutzer, const QString &Benutzer);
    QString GetPfad(int Nr) const;
    QString GetPfadfromString(const QString &Pfad) const;
    QString GetPfadWithOfNumm(int Nr, const QString &OfNumm) const;
    // The stored folder, unresolved.
    QString Get(const QString &Ident) const;
    // Replaces the stored folder; the resolved one changes only with the next resolution.
    void Put(const QString &Ident, const QString &S);
    // Writes all stored folders to PFADE and resolves them again with the last user.
    void Save(TDbConnection &aConn);

    QString Firmenname;
    // Off for the embedded engine, which has no server to be away.
    TOfflineSettings Offline;
    QString DataBase;
    QString Server;
    QString Port;

private:
    void ReadOfflineSettings(const TProfileFile &ini, const QString &section);
    // Throws "Unbekannter Pfad! " with the identifier when it is not one of the 59.
    static int PfadIndex(const QString &Ident);

    std::array<QString, PfadCount> FPfadeOrig;
    std::array<QString, PfadCount> FPfade;
    QString FDokPfad;
    int FConNr = 0;
    QString FBenutzer;

    QString FIniFolder;
    // Accounts from the connection's section: one for a server, one for the embedded engine.
    QString FUser;
    QString FPassword;
    QString FEmbeddedUser;
    QString FEmbeddedPassword;
    // Seconds a connect to the server may take.
    int FConnectTimeout = 0;
    // Seconds a booking waits for a row that another program holds.
    int FLockTimeout = 0;
};
