/*
 * Loads one start's connection settings from a section of firmen.ini and the folder table PFADE
 * from the database, and resolves the stored folders into usable ones. ReadConnectionInfo must run
 * before any resolution, since it sets the data folder that replaces $DATEN; ReadPfade needs an
 * open connection. Put changes only the stored texts, which TranslatePfade or Save resolve again.
 */
#include "config/LocalIni.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "platform/ExecutableDir.h"
#include "platform/ProfileFile.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A limit in whole units (seconds, minutes, ...); anything else, and no limit at all, takes the
// default.
int wholeLimit(const QString &text, int fallback)
{
    // " 30 " gives 30; 0, -5, 1.5 and an empty text give the fallback.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// Each identifier's position is its ID in PFADE and its index in both folder arrays, so the order
// must stay as it is.
const std::array<const char16_t *, TLocalIni::PfadCount> pfadIdents = {
    u"BUCHHALT",    u"CADIMPORT",     u"CNCBLOCK",      u"CNCEINLES",  u"CNCPROGR",   u"CNCTEST",
    u"KDLIEXPORT",  u"KUNDASCII",     u"LOHNVERREC",    u"PICBAUGRUP", u"PICKUNDE",   u"PICMATERIA",
    u"PICARTIKEL",  u"PICPOSITIO",    u"PICTAETIGK",    u"PICTTYP",    u"PICWERKZ",   u"ZMK_DATEN",
    u"VERSCHNITT",  u"TEXTBAUST",     u"AUFTRAGEXPIMP", u"ZUSCHNITTEIMP", u"SQL",     u"OCI",
    u"KDBELEGE",    u"KDWORD",        u"KDPDF",         u"KDFAX",      u"KDEXCEL",    u"KDACAD",
    u"KDPHOTOS",    u"KDEMAIL",       u"KDDIVERS",      u"LIWORD",     u"LIFAX",      u"LIPDF",
    u"LIEXCEL",     u"LIACAD",        u"LIPHOTOS",      u"LIEMAIL",    u"LIDIVERS",   u"MIWORD",
    u"MIFAX",       u"PADOK",         u"MVDOK",         u"PMBESTDOK",  u"MATDATEIEN", u"PICMATVERW",
    u"PICPREISANF", u"OFFERTDOK",     u"MATERIALDOK",   u"ARTIKDOK",   u"BGRPDOK",    u"TTYPDOK",
    u"CADEXPORT",   u"BACKUP",        u"MIPDF",         u"MIDIVERS",   u"MIEMAIL",
};

const QString daten = QStringLiteral("$DATEN");
const QString mitarbeiter = QStringLiteral("$MITARBEITER");
const QString ofnumm = QStringLiteral("$OFNUMM");
const QString delimiter = QStringLiteral("\\");

// The first occurrence of what, in any case, replaced by with.
QString replaceFirst(QString text, const QString &what, const QString &with)
{
    // Only the first match is replaced, whatever its case: $daten and $DATEN are both found.
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), with);
    return text;
}

QString withDelimiter(const QString &text)
{
    return text.endsWith(delimiter) ? text : text + delimiter;
}

// An offer number as part of a folder name: without the characters a file name cannot hold.
QString StripFileNameChars(const QString &text)
{
    // For example A/12 becomes A12 and 12:3 becomes 123.
    static const QString forbidden = QStringLiteral("\t\"*/:<>?\\|");
    QString result;
    for (const QChar ch : text) {
        if (!forbidden.contains(ch))
            result += ch;
    }
    return result;
}

// Upper case of the ASCII letters only, so that no other letter can turn into "EMBEDDED".
QString asciiUpper(QString text)
{
    for (QChar &ch : text) {
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - u'a' + u'A');
    }
    return text;
}

} // namespace

TLocalIni::TLocalIni(QString iniFolder) : FIniFolder(std::move(iniFolder)) {}

void TLocalIni::ReadConnectionInfo(int ConnectionNrOverride)
{
    // For -1 the stored number, or 1 when the user has none; any other value, 0 included, is used
    // as given.
    if (ConnectionNrOverride == -1)
        FConNr = UserSettings::connectionNr().value_or(1);
    else
        FConNr = ConnectionNrOverride;

    const QString folder = FIniFolder.isEmpty() ? executableDir() : FIniFolder;
    const TProfileFile ini(QDir(folder).filePath(QStringLiteral("firmen.ini")));
    const QString section = QStringLiteral("CONNECTION") + QString::number(FConNr);

    FDokPfad = ini.ReadString(section, QStringLiteral("DatenPfad"), QString());
    // Windows folders end in "\", folders of this system may end in "/".
    if (FDokPfad.endsWith(u'\\') || FDokPfad.endsWith(u'/'))
        FDokPfad.chop(1);
    DataBase = ini.ReadString(section, QStringLiteral("DataBase"), QString());
    Server = ini.ReadString(section, QStringLiteral("Server"), QString());
    Port = ini.ReadString(section, QStringLiteral("Port"), QStringLiteral("3050"));
    Firmenname = ini.ReadString(section, QStringLiteral("Text"), QString());
    FUser = ini.ReadString(section, QStringLiteral("User"), QStringLiteral("PALNEX"));
    FPassword = ini.ReadString(section, QStringLiteral("Password"), QStringLiteral("ruxKfaa7"));
    FEmbeddedUser = ini.ReadString(section, QStringLiteral("EmbeddedUser"), QStringLiteral("SYSDBA"));
    FEmbeddedPassword = ini.ReadString(section, QStringLiteral("EmbeddedPassword"), QStringLiteral("pinewheel"));
    // A limit of no whole seconds would wait without end: such a value takes the default.
    FConnectTimeout = wholeLimit(ini.ReadString(section, QStringLiteral("ConnectTimeout"), QString()),
                                 TDbConnection::kDefaultConnectTimeout);
    FLockTimeout = wholeLimit(ini.ReadString(section, QStringLiteral("LockTimeout"), QString()),
                              TDbConnection::kDefaultLockTimeout);
    ReadOfflineSettings(ini, section);
}

void TLocalIni::ReadOfflineSettings(const TProfileFile &ini, const QString &section)
{
    const TOfflineSettings defaults;
    const QString journal = ini.ReadString(section, QStringLiteral("OfflineJournal"), QStringLiteral("1")).trimmed();
    // The journal is on unless the server is EMBEDDED in any ASCII case or the key is exactly 0
    // after trimming; a missing key reads as 1.
    Offline.journal = asciiUpper(Server) != QLatin1String("EMBEDDED") && journal != QLatin1String("0");
    Offline.copyRefreshMinutes =
        wholeLimit(ini.ReadString(section, QStringLiteral("OfflineKopieMinuten"), QString()), defaults.copyRefreshMinutes);
    Offline.copyMaxAgeDays =
        wholeLimit(ini.ReadString(section, QStringLiteral("OfflineKopieTage"), QString()), defaults.copyMaxAgeDays);
    Offline.waitBoundHours =
        wholeLimit(ini.ReadString(section, QStringLiteral("OfflineWarteStunden"), QString()), defaults.waitBoundHours);
}

void TLocalIni::SetConnectionProps(TDbConnection &aConn) const
{
    aConn.setDatabase(DataBase);
    aConn.setPort(Port);
    aConn.setConnectTimeout(FConnectTimeout);
    aConn.setLockTimeout(FLockTimeout);
    // EMBEDDED, in any ASCII case, selects the embedded engine with no server name and its own
    // account; any other server text, empty included, is treated as a server.
    if (asciiUpper(Server) != QLatin1String("EMBEDDED")) {
        aConn.setServer(Server);
        aConn.setClientLibrary(QStringLiteral("fbclient.dll"));
        aConn.setUserName(FUser);
        aConn.setPassword(FPassword);
    } else {
        aConn.setServer(QString());
        aConn.setClientLibrary(QStringLiteral("fbembed.dll"));
        aConn.setUserName(FEmbeddedUser);
        aConn.setPassword(FEmbeddedPassword);
    }
}

void TLocalIni::Firmenwechsel(int ToNr)
{
    // Takes effect at the next ReadConnectionInfo with -1; the settings read so far stay as they
    // are.
    UserSettings::setConnectionNr(ToNr);
}

int TLocalIni::PfadIndex(const QString &Ident)
{
    // Case-insensitive through upper case: kdpdf finds KDPDF; an unknown identifier throws before
    // any array is touched.
    const QString upper = Ident.toUpper();
    for (int i = 0; i < PfadCount; ++i) {
        if (upper == QStringView(pfadIdents[i]))
            return i;
    }
    throw EZmkError(QStringLiteral("Unbekannter Pfad! ") + upper);
}

void TLocalIni::ReadPfade(TDbConnection &aConn)
{
    TDbQuery qry(aConn, {QStringLiteral("Select ID,PFAD from PFADE")});
    for (qry.open(); !qry.eof(); qry.next()) {
        const int id = qry.field(QStringLiteral("ID")).asInteger();
        // Rows with an ID outside 0 to 58 are skipped; stored folders that no row fills keep their
        // previous text.
        if (id >= 0 && id < PfadCount)
            FPfadeOrig[id] = qry.field(QStringLiteral("PFAD")).asString();
    }
    qry.close();
    // A folder still empty, through no row or an empty PFAD, becomes $DATEN, so it resolves to the
    // data folder.
    for (QString &pfad : FPfadeOrig) {
        if (pfad.isEmpty())
            pfad = daten;
    }
    TranslatePfade(false, QString());
}

void TLocalIni::TranslatePfade(bool MitBenutzer, const QString &Benutzer)
{
    FBenutzer = Benutzer;
    for (int i = 0; i < PfadCount; ++i) {
        // $DATEN is replaced by the data folder, D:\Daten for one, before the user is dealt with.
        QString pfad = replaceFirst(FPfadeOrig[i], daten, FDokPfad);
        if (pfad.contains(mitarbeiter, Qt::CaseInsensitive)) {
            const QString ohneBenutzer = replaceFirst(pfad, mitarbeiter, QString());
            if (MitBenutzer) {
                const QString mitBenutzer = replaceFirst(pfad, mitarbeiter, Benutzer);
                pfad = QFileInfo(mitBenutzer).isDir() ? mitBenutzer : ohneBenutzer;
            } else {
                pfad = ohneBenutzer;
            }
        }
        // Every resolved folder ends with a backslash, which GetPfadWithOfNumm relies on when it
        // appends.
        FPfade[i] = withDelimiter(pfad);
    }
}

QString TLocalIni::GetPfad(int Nr) const
{
    return FPfade.at(Nr);
}

QString TLocalIni::GetPfadfromString(const QString &Pfad) const
{
    return FPfade[PfadIndex(Pfad)];
}

QString TLocalIni::GetPfadWithOfNumm(int Nr, const QString &OfNumm) const
{
    const QString pfad = FPfade.at(Nr);
    const QString offer = StripFileNameChars(OfNumm);
    // The check for $OFNUMM is case-sensitive while the replacement is not, so a lower-case
    // placeholder stays in the path and the number is appended.
    if (pfad.contains(ofnumm, Qt::CaseSensitive))
        return withDelimiter(replaceFirst(pfad, ofnumm, offer));
    return pfad + offer + delimiter;
}

QString TLocalIni::Get(const QString &Ident) const
{
    return FPfadeOrig[PfadIndex(Ident)];
}

void TLocalIni::Put(const QString &Ident, const QString &S)
{
    FPfadeOrig[PfadIndex(Ident)] = S;
}

void TLocalIni::Save(TDbConnection &aConn)
{
    TDbQuery sql(aConn, {QStringLiteral("UPDATE OR INSERT into PFADE VALUES(:ID,:PFAD)")});
    for (int i = 0; i < PfadCount; ++i) {
        sql.setParam(QStringLiteral("ID"), i);
        sql.setParam(QStringLiteral("PFAD"), FPfadeOrig[i]);
        sql.execute();
    }
    // Resolved with the user of the last TranslatePfade call, which is empty after ReadPfade
    // alone.
    TranslatePfade(true, FBenutzer);
}
