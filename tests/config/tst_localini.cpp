/*
 * Exercises TLocalIni. It reads connection sections from a firmen.ini in a given folder. It picks
 * the connection by an explicit number or, with -1, by the ConnectionNr value in the per-user
 * settings store. It then resolves a table of named folders whose stored text may hold $DATEN,
 * $MITARBEITER and $OFNUMM placeholders. initTestCase sends the user store into a temporary folder
 * and writes the shared firmen.ini once, and init clears the stored number before every test. Path
 * tests start from withDatenPfad and combine Put, ReadPfade, TranslatePfade and Save; GetPfad
 * shows a Put only after the next TranslatePfade.
 */
#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "config/LocalIni.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

// Throws instead of using QVERIFY, because the test macros return from the enclosing function and
// only work in functions returning void, while withDatenPfad returns a TLocalIni. A short write
// counts as a failure just like a failed open.
void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + fileName.toStdString());
}

// The per-user store as the terminal sees it, for arranging what is stored.
QSettings userStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Palnex"), QStringLiteral("K7"));
}

// Section names mix cases ([Connection1] and [CONNECTION3]) and lines end in CRLF, so lookup must
// ignore both. Sections 0 and -1 show that these numbers are used as they are. Section 8 holds
// keys that are present but empty, which must stay empty instead of falling back to defaults. No
// section 9 exists, for the missing-section row.
const QByteArray firmenIni = "[Connection1]\r\n"
                             "Text=Firma Eins\r\n"
                             "DataBase=/srv/daten/eins.fdb\r\n"
                             "Server=dbhost\r\n"
                             "Port=3051\r\n"
                             "[CONNECTION3]\r\nText=Drei\r\n"
                             "[CONNECTION5]\r\nText=F\xc3\xbcnf\r\n"
                             "[CONNECTION0]\r\nText=Null\r\n"
                             "[CONNECTION-1]\r\nText=Minus eins\r\n"
                             "[CONNECTION8]\r\nText=\r\nPort=\r\nDataBase=\r\n";

} // namespace

// Qt Test runs the private slots in declaration order and calls init before each one. The two
// QTemporaryDir members live for the whole run and hold the redirected settings and the shared
// firmen.ini.
class TstLocalIni : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectionSelection_data();
    void connectionSelection();
    void storedNumberThatIsNoInteger();
    void firmenwechsel();
    void datenPfad_data();
    void datenPfad();
    void connectionProps_data();
    void connectionProps();
    void firmenIniBesideTheProgram();

    void emptyPfadeTable();
    void readPfade();
    void mitarbeiter_data();
    void mitarbeiter();
    void pfadWithOfNumm_data();
    void pfadWithOfNumm();
    void identifiers();
    void save();

private:
    // An invalid QVariant removes the key, which is how "nothing stored" is set up.
    void setStoredNumber(const QVariant &value);
    // A TLocalIni of the given section text with the given DatenPfad, resolved from stored folders.
    static TLocalIni withDatenPfad(QTemporaryDir &dir, const QString &datenPfad);

    QTemporaryDir settingsDir;
    QTemporaryDir iniDir;
};

void TstLocalIni::initTestCase()
{
    // Test mode gives QStandardPaths test-specific locations. setPath points native-format
    // user-scope settings at settingsDir.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // Written once for every test that reads the shared file. Tests needing other content write
    // their own firmen.ini into a fresh QTemporaryDir.
    writeFile(iniDir.filePath(QStringLiteral("firmen.ini")), firmenIni);
}

void TstLocalIni::init()
{
    // Each test starts with no ConnectionNr, so ReadConnectionInfo(-1) falls back to connection 1
    // unless the test stores a number.
    setStoredNumber(QVariant());
}

void TstLocalIni::setStoredNumber(const QVariant &value)
{
    QSettings store = userStore();
    if (value.isValid())
        store.setValue(QStringLiteral("ConnectionNr"), value);
    else
        store.remove(QStringLiteral("ConnectionNr"));
    // sync writes the change out before the TLocalIni under test opens the store. Checking status
    // turns a failed write into a test failure here rather than a confusing mismatch later.
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
}

void TstLocalIni::connectionSelection_data()
{
    QTest::addColumn<QVariant>("stored");
    // An override of -1 means no explicit number, so the stored value decides. Any other value, 0
    // included, is used directly and wins over the store.
    QTest::addColumn<int>("override");
    QTest::addColumn<QString>("firmenname");
    QTest::addColumn<QString>("dataBase");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");

    const QVariant none;
    QTest::newRow("nothing stored: connection 1")
        << none << -1 << "Firma Eins" << "/srv/daten/eins.fdb" << "dbhost" << "3051";
    // Sections without DataBase, Server or Port keys give the defaults: empty database, empty
    // server and port 3050.
    QTest::newRow("stored number") << QVariant(3) << -1 << "Drei" << "" << "" << "3050";
    QTest::newRow("override wins over the stored number") << QVariant(3) << 5 << QStringLiteral("Fünf") << "" << "" << "3050";
    QTest::newRow("stored 0 is connection 0") << QVariant(0) << -1 << "Null" << "" << "" << "3050";
    QTest::newRow("stored -1 is connection -1") << QVariant(-1) << -1 << "Minus eins" << "" << "" << "3050";
    QTest::newRow("override 0") << none << 0 << "Null" << "" << "" << "3050";
    // Stored 9 names no [CONNECTION9] section, so every value takes its default: Firmenname "" and
    // Port "3050".
    QTest::newRow("missing section: defaults") << QVariant(9) << -1 << "" << "" << "" << "3050";
    // Section 8 has Port= with nothing after it; the result is "" rather than the default 3050, so
    // a present key always wins.
    QTest::newRow("present empty values stay empty") << none << 8 << "" << "" << "" << "";
}

void TstLocalIni::connectionSelection()
{
    QFETCH(QVariant, stored);
    QFETCH(int, override);
    setStoredNumber(stored);

    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(override);
    QTEST(ini.Firmenname, "firmenname");
    QTEST(ini.DataBase, "dataBase");
    QTEST(ini.Server, "server");
    QTEST(ini.Port, "port");
}

void TstLocalIni::storedNumberThatIsNoInteger()
{
    // A stored string that does not convert to an integer makes ReadConnectionInfo(-1) throw
    // EZmkError instead of quietly choosing connection 0.
    setStoredNumber(QStringLiteral("drei"));
    TLocalIni ini(iniDir.path());
    QVERIFY_THROWS_EXCEPTION(EZmkError, ini.ReadConnectionInfo(-1));
    // With a number given, the store is not read at all.
    ini.ReadConnectionInfo(3);
    QCOMPARE(ini.Firmenname, QStringLiteral("Drei"));
}

void TstLocalIni::firmenwechsel()
{
    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(-1);
    // Firmenwechsel is static and only changes the stored number. The object already read keeps
    // Firma Eins; only a new TLocalIni reading with -1 sees connection 5.
    TLocalIni::Firmenwechsel(5);
    QCOMPARE(ini.Firmenname, QStringLiteral("Firma Eins"));
    QCOMPARE(userStore().value(QStringLiteral("ConnectionNr")).toInt(), 5);
    TLocalIni later(iniDir.path());
    later.ReadConnectionInfo(-1);
    QCOMPARE(later.Firmenname, QStringLiteral("Fünf"));
}

TLocalIni TstLocalIni::withDatenPfad(QTemporaryDir &dir, const QString &datenPfad)
{
    // Passes 1 explicitly, so the stored number never matters here. The returned object has the
    // section's DatenPfad but no folders read from a database yet.
    writeFile(dir.filePath(QStringLiteral("firmen.ini")), "[CONNECTION1]\nDatenPfad=" + datenPfad.toUtf8() + "\n");
    TLocalIni ini(dir.path());
    ini.ReadConnectionInfo(1);
    return ini;
}

void TstLocalIni::datenPfad_data()
{
    QTest::addColumn<QString>("datenPfad");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("trailing delimiter removed") << "D:\\Daten\\" << "[D:\\Daten]";
    QTest::newRow("drive root") << "C:\\" << "[C:]";
    QTest::newRow("no trailing delimiter") << "C:\\Daten" << "[C:\\Daten]";
    QTest::newRow("only one delimiter removed") << "D:\\Daten\\\\" << "[D:\\Daten\\]";
    // A trailing slash is removed just like a backslash, while GetPfad still appends a backslash.
    QTest::newRow("folder of this system") << "/srv/daten/" << "[/srv/daten]";
    QTest::newRow("empty") << "" << "[]";
}

void TstLocalIni::datenPfad()
{
    QFETCH(QString, datenPfad);
    QFETCH(QString, resolved);

    QTemporaryDir dir;
    TLocalIni ini = withDatenPfad(dir, datenPfad);
    // BUCHHALT is folder 0 of the table, which GetPfad(0) reads back.
    ini.Put(QStringLiteral("BUCHHALT"), QStringLiteral("[$DATEN]"));
    // With no user given, only $DATEN matters here. Until this call GetPfad still returns the
    // value from before the Put.
    ini.TranslatePfade(false, QString());
    QCOMPARE(ini.GetPfad(0), resolved + u'\\');
}

// Server=embedded selects the embedded client library, clears the server and uses the embedded
// account, in any case but only as that exact word. Anything else is a server connection,
// including a missing Server key or embedded2. Without User or EmbeddedUser keys the accounts
// default to PALNEX and SYSDBA.
void TstLocalIni::connectionProps_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("user");

    QTest::newRow("server") << QByteArray("Server=dbhost\nPort=3051\n") << "dbhost" << "fbclient.dll" << "PALNEX";
    QTest::newRow("EMBEDDED") << QByteArray("Server=EMBEDDED\n") << "" << "fbembed.dll" << "SYSDBA";
    QTest::newRow("embedded") << QByteArray("Server=embedded\n") << "" << "fbembed.dll" << "SYSDBA";
    QTest::newRow("Embedded") << QByteArray("Server=Embedded\n") << "" << "fbembed.dll" << "SYSDBA";
    QTest::newRow("no server is a server connection") << QByteArray("Port=3051\n") << "" << "fbclient.dll" << "PALNEX";
    QTest::newRow("not quite embedded") << QByteArray("Server=embedded2\n") << "embedded2" << "fbclient.dll" << "PALNEX";
    QTest::newRow("server account from the file")
        << QByteArray("Server=dbhost\nUser=ZEIT\nEmbeddedUser=EMB\n") << "dbhost" << "fbclient.dll" << "ZEIT";
    QTest::newRow("embedded account from the file")
        << QByteArray("Server=embedded\nUser=ZEIT\nEmbeddedUser=EMB\n") << "" << "fbembed.dll" << "EMB";
}

void TstLocalIni::connectionProps()
{
    QFETCH(QByteArray, section);

    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("firmen.ini")), "[CONNECTION1]\nDataBase=/srv/k7.fdb\n" + section);
    TLocalIni ini(dir.path());
    ini.ReadConnectionInfo(1);
    TDbConnection connection;
    // Database and port are copied as read. Server, client library and user are chosen from the
    // section as described in the data rows.
    ini.SetConnectionProps(connection);

    QCOMPARE(connection.database(), QStringLiteral("/srv/k7.fdb"));
    QCOMPARE(connection.port(), ini.Port);
    QTEST(connection.server(), "server");
    QTEST(connection.clientLibrary(), "library");
    QTEST(connection.userName(), "user");
}

// Copies the probe program, whose path LOCALINI_PROBE gives, into its own folder beside one
// firmen.ini. It runs the probe with another firmen.ini in the working directory, so the output
// shows which file was read. Port 3050 is the default, and SYSDBA follows from Server=Embedded.
// The trailing empty string comes from the newline after the last line.
void TstLocalIni::firmenIniBesideTheProgram()
{
    QTemporaryDir programDir;
    QTemporaryDir workDir;
    const QString program = programDir.filePath(QStringLiteral("localini_probe"));
    QVERIFY(QFile::copy(QStringLiteral(LOCALINI_PROBE), program));
    writeFile(programDir.filePath(QStringLiteral("firmen.ini")),
              "[CONNECTION2]\nText=Neben dem Programm\nDataBase=richtig.fdb\nServer=Embedded\n");
    writeFile(workDir.filePath(QStringLiteral("firmen.ini")),
              "[CONNECTION2]\nText=Im Arbeitsverzeichnis\nDataBase=falsch.fdb\n");

    QProcess probe;
    probe.setWorkingDirectory(workDir.path());
    probe.start(program, {QStringLiteral("2")});
    // waitForFinished returns false after 10 seconds or if the start fails, so a hung probe fails
    // the test instead of blocking it.
    QVERIFY(probe.waitForFinished(10000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n'),
             (QStringList{QStringLiteral("Neben dem Programm"), QStringLiteral("richtig.fdb"),
                          QStringLiteral("3050"), QStringLiteral("SYSDBA"), QString()}));
}

// With an empty PFADE table every folder keeps $DATEN. Each GetPfad is then the DatenPfad ending
// in exactly one backslash, and GetPfadWithOfNumm appends the order number as one more folder.
void TstLocalIni::emptyPfadeTable()
{
    TestDatabase db;
    QTemporaryDir dir;
    TLocalIni ini = withDatenPfad(dir, QStringLiteral("D:\\Daten\\"));
    ini.ReadPfade(db.connection());
    for (int i = 0; i < TLocalIni::PfadCount; ++i) {
        QCOMPARE(ini.GetPfad(i), QStringLiteral("D:\\Daten\\"));
        QCOMPARE(ini.GetPfadWithOfNumm(i, QStringLiteral("7")), QStringLiteral("D:\\Daten\\7\\"));
    }

    // No connection has been read, so DatenPfad is empty and $DATEN resolves to nothing, leaving a
    // lone backslash. Get still returns the unresolved stored text.
    TLocalIni noData;
    noData.ReadPfade(db.connection());
    QCOMPARE(noData.GetPfad(58), QStringLiteral("\\"));
    QCOMPARE(noData.Get(QStringLiteral("MIEMAIL")), QStringLiteral("$DATEN"));
}

void TstLocalIni::readPfade()
{
    TestDatabase db;
    const QString insert = QStringLiteral("insert into PFADE (ID, PFAD) values (?, ?)");
    // The placeholder matches in any case, but only its first occurrence is replaced, as ID 3
    // shows. A NULL PFAD (ID 1) keeps the $DATEN default. IDs outside 0 to PfadCount-1 (59 and -1)
    // are ignored, and the closing loop checks this through their X: prefix.
    db.exec(insert, {0, QStringLiteral("$daten\\Buchhaltung")});
    db.exec(insert, {1, QVariant()});
    db.exec(insert, {2, QStringLiteral("E:\\CNC\\")});
    db.exec(insert, {3, QStringLiteral("$DATEN\\a\\$Daten")});
    db.exec(insert, {58, QStringLiteral("$DATEN\\Mail")});
    db.exec(insert, {59, QStringLiteral("X:\\neunundfuenfzig")});
    db.exec(insert, {-1, QStringLiteral("X:\\minus")});

    QTemporaryDir dir;
    TLocalIni ini = withDatenPfad(dir, QStringLiteral("D:\\Daten"));
    ini.ReadPfade(db.connection());
    QCOMPARE(ini.GetPfad(0), QStringLiteral("D:\\Daten\\Buchhaltung\\"));
    // Get returns the text as stored, with its placeholder unresolved.
    QCOMPARE(ini.Get(QStringLiteral("BUCHHALT")), QStringLiteral("$daten\\Buchhaltung"));
    QCOMPARE(ini.GetPfad(1), QStringLiteral("D:\\Daten\\"));
    QCOMPARE(ini.GetPfad(2), QStringLiteral("E:\\CNC\\"));
    QCOMPARE(ini.GetPfad(3), QStringLiteral("D:\\Daten\\a\\$Daten\\"));
    QCOMPARE(ini.GetPfad(57), QStringLiteral("D:\\Daten\\"));
    QCOMPARE(ini.GetPfad(58), QStringLiteral("D:\\Daten\\Mail\\"));
    for (int i = 0; i < TLocalIni::PfadCount; ++i)
        QVERIFY2(!ini.GetPfad(i).startsWith(u'X'), qPrintable(ini.GetPfad(i)));
}

void TstLocalIni::mitarbeiter_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("mitBenutzer");
    QTest::addColumn<QString>("benutzer");
    // "<daten>" stands for the data directory of the test, which holds Mitarbeiter/U.
    QTest::addColumn<QString>("expected");

    // $MITARBEITER becomes the user's name only when TranslatePfade gets a user and a folder of
    // that name exists below the preceding path; otherwise it is dropped. With user V there is no
    // Mitarbeiter/V folder, so the text becomes <daten>/Mitarbeiter/ and then gets the closing
    // backslash.
    const QString local = QStringLiteral("$DATEN/Mitarbeiter/$MITARBEITER");
    QTest::newRow("without user") << local << false << "U" << "<daten>/Mitarbeiter/\\";
    QTest::newRow("user with a folder") << local << true << "U" << "<daten>/Mitarbeiter/U\\";
    QTest::newRow("user without a folder") << local << true << "V" << "<daten>/Mitarbeiter/\\";
    QTest::newRow("placeholder in lower case") << "$daten/Mitarbeiter/$mitarbeiter" << true << "U"
                                               << "<daten>/Mitarbeiter/U\\";
    // Without a user the first $MITARBEITER is dropped, and the second stays as literal text.
    QTest::newRow("only the first placeholder") << "$DATEN/Mitarbeiter/$MITARBEITER/$MITARBEITER" << false << ""
                                                << "<daten>/Mitarbeiter//$MITARBEITER\\";
    // No D:\Daten\Mitarbeiter\U folder exists where the test runs, so the placeholder is dropped.
    QTest::newRow("Windows folder, user without a folder")
        << "D:\\Daten\\Mitarbeiter\\$MITARBEITER" << true << "U" << "D:\\Daten\\Mitarbeiter\\";
}

void TstLocalIni::mitarbeiter()
{
    QFETCH(QString, stored);
    QFETCH(bool, mitBenutzer);
    QFETCH(QString, benutzer);
    QFETCH(QString, expected);

    QTemporaryDir daten;
    // Only U gets a folder, so the rows with V or with no user show the fallback.
    QVERIFY(QDir(daten.path()).mkpath(QStringLiteral("Mitarbeiter/U")));
    QTemporaryDir dir;
    TLocalIni ini = withDatenPfad(dir, daten.path());
    ini.Put(QStringLiteral("MIWORD"), stored);
    ini.TranslatePfade(mitBenutzer, benutzer);
    QCOMPARE(ini.GetPfadfromString(QStringLiteral("MIWORD")), expected.replace(QStringLiteral("<daten>"), daten.path()));
}

void TstLocalIni::pfadWithOfNumm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("ofNumm");
    QTest::addColumn<QString>("expected");

    QTest::newRow("placeholder inside") << "D:\\Auftraege\\$OFNUMM\\Bilder\\" << "A/12:3" << "D:\\Auftraege\\A123\\Bilder\\";
    QTest::newRow("no placeholder") << "D:\\Offerte\\" << "4711" << "D:\\Offerte\\4711\\";
    QTest::newRow("placeholder at the end") << "D:\\Offerte\\$OFNUMM" << "4711" << "D:\\Offerte\\4711\\";
    QTest::newRow("placeholder in lower case is none") << "D:\\Offerte\\$ofnumm" << "4711" << "D:\\Offerte\\$ofnumm\\4711\\";
    QTest::newRow("every forbidden character")
        << "D:\\O\\" << QStringLiteral("1\t2\"3*4/5:6<7>8?9\\0|") << "D:\\O\\1234567890\\";
    QTest::newRow("other characters stay") << "D:\\O\\" << QStringLiteral("Ä-€ 1.2") << QStringLiteral("D:\\O\\Ä-€ 1.2\\");
}

void TstLocalIni::pfadWithOfNumm()
{
    QFETCH(QString, stored);
    QFETCH(QString, ofNumm);
    QFETCH(QString, expected);

    // No connection is needed because none of the stored texts uses $DATEN. OFFERTDOK is folder
    // 49.
    TLocalIni ini;
    ini.Put(QStringLiteral("OFFERTDOK"), stored);
    ini.TranslatePfade(false, QString());
    QCOMPARE(ini.GetPfadWithOfNumm(49, ofNumm), expected);
}

void TstLocalIni::identifiers()
{
    TLocalIni ini;
    // Names match without regard to case. ZMK_DATEN is folder 17, which GetPfad reads by index.
    ini.Put(QStringLiteral("zmk_daten"), QStringLiteral("Z:\\Zeit"));
    QCOMPARE(ini.Get(QStringLiteral("ZMK_DATEN")), QStringLiteral("Z:\\Zeit"));
    // Put leaves the resolved folder alone until the next resolution.
    QCOMPARE(ini.GetPfad(17), QString());
    ini.TranslatePfade(false, QString());
    QCOMPARE(ini.GetPfadfromString(QStringLiteral("zmk_daten")), QStringLiteral("Z:\\Zeit\\"));
    QCOMPARE(ini.GetPfad(17), QStringLiteral("Z:\\Zeit\\"));
    ini.Put(QStringLiteral("miemail"), QStringLiteral("M:\\"));
    ini.Put(QStringLiteral("BuchHalt"), QStringLiteral("B:\\"));
    QCOMPARE(ini.Get(QStringLiteral("MIEMAIL")), QStringLiteral("M:\\"));
    QCOMPARE(ini.Get(QStringLiteral("BUCHHALT")), QStringLiteral("B:\\"));

    // Returns the EZmkError message, or "no error" when the call does not throw, so a failing
    // comparison shows what happened. Unknown names are reported upper-cased after the fixed text.
    // A name with a blank, or an empty name, counts as unknown.
    const auto unknown = [&](const std::function<void()> &call) {
        try {
            call();
        } catch (const EZmkError &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    QCOMPARE(unknown([&] { ini.Get(QStringLiteral("Quark")); }), QStringLiteral("Unbekannter Pfad! QUARK"));
    QCOMPARE(unknown([&] { ini.Put(QStringLiteral("zmk daten"), QString()); }), QStringLiteral("Unbekannter Pfad! ZMK DATEN"));
    QCOMPARE(unknown([&] { ini.GetPfadfromString(QString()); }), QStringLiteral("Unbekannter Pfad! "));
}

void TstLocalIni::save()
{
    TestDatabase db;
    // Row 5 gives one folder its own text. Row 59 lies outside the table and must survive Save
    // unchanged.
    db.exec(QStringLiteral("insert into PFADE (ID, PFAD) values (?, ?)"), {5, QStringLiteral("$DATEN\\Test")});
    db.exec(QStringLiteral("insert into PFADE (ID, PFAD) values (?, ?)"), {59, QStringLiteral("fremd")});

    QTemporaryDir daten;
    QVERIFY(QDir(daten.path()).mkpath(QStringLiteral("Mitarbeiter/U")));
    QTemporaryDir dir;
    TLocalIni ini = withDatenPfad(dir, daten.path());
    ini.ReadPfade(db.connection());
    ini.TranslatePfade(true, QStringLiteral("U"));
    // MIPDF, folder 56, is Put after TranslatePfade. It is saved as its new unresolved text, and
    // Save resolves it again with user U, whose folder exists.
    ini.Put(QStringLiteral("MIPDF"), QStringLiteral("$DATEN/Mitarbeiter/$MITARBEITER"));
    ini.Save(db.connection());

    const QList<QVariantList> rows = db.rows(QStringLiteral("select ID, PFAD from PFADE order by ID"));
    // Save writes every folder from 0 to PfadCount-1 as its stored text and adds the rows that
    // were missing. That makes 59 rows, plus the untouched row 59.
    QCOMPARE(rows.size(), 60);
    for (int i = 0; i < TLocalIni::PfadCount; ++i) {
        QCOMPARE(rows[i][0].toInt(), i);
        const QString expected = i == 5    ? QStringLiteral("$DATEN\\Test")
                                 : i == 56 ? QStringLiteral("$DATEN/Mitarbeiter/$MITARBEITER")
                                           : QStringLiteral("$DATEN");
        QCOMPARE(rows[i][1].toString(), expected);
    }
    QCOMPARE(rows[59], (QVariantList{59, QStringLiteral("fremd")}));
    // Saving resolves again with the user last used.
    QCOMPARE(ini.GetPfad(56), daten.path() + QStringLiteral("/Mitarbeiter/U\\"));
}

QTEST_GUILESS_MAIN(TstLocalIni)
#include "tst_localini.moc"
