/*
 * Tests TDBIniFile, a settings store kept in database tables. Store type 1 uses INIFILE and only
 * updates rows there; type 2 uses LISTENINI and both inserts and updates; type 3 refuses reads and
 * writes. init gives every test function and data row a fresh TestDatabase seeded with DEF_LOHN
 * and S rows, and cleanup drops it, so no write reaches the next row. read and write are
 * data-driven: kind picks the Read or Write method, and an invalid expected value marks a read
 * that must throw EZmkError. The later tests cover upper-case folding of section and name, the
 * checkbox helpers, FetchWholeSection's in-memory section and EraseSection.
 */
#include "common/ZmkError.h"
#include "config/DBIniFile.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <QTest>

#include <memory>

namespace {
// Used for the seed rows and by the checkbox test; read_data spells the same section as
// "DEF_LOHN".
const QString defLohn = QStringLiteral("DEF_LOHN");
} // namespace

class TstDBIniFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void read_data();
    void read();
    void emptySectionIsAnError();
    void unknownStoreTypeFails();

    void write_data();
    void write();
    void generalSettingsUpdateOnly();
    void listSettingsInsertAndUpdate();
    void checkBoxes();

    void heldSectionIsServedFromMemory();
    void heldSectionDroppedByOtherCase();
    void fetchingAnotherSection();
    void eraseSection();

private:
    // Replaced in init and released in cleanup, so each test sees only the seed rows.
    std::unique_ptr<TestDatabase> db;
};

void TstDBIniFile::initTestCase()
{
    // The store reads and writes numbers and dates in the workstation's formats.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The seed names are upper case; the tests' lower-case and mixed-case reads depend on the store
// folding them.
void TstDBIniFile::init()
{
    db = std::make_unique<TestDatabase>();
    const QString insert = QStringLiteral("insert into INIFILE (SECTION, NAME, WERT) values (?, ?, ?)");
    // Section S holds one value per conversion case, 12 rows in all, the count eraseSection
    // checks. "2,5" and "05.03.2026" are in the German formats that initTestCase sets.
    const QList<QVariantList> rows = {
        {defLohn, QStringLiteral("BDETOLANFA"), QVariant()},
        {defLohn, QStringLiteral("BDETOLENDE"), QStringLiteral("7")},
        {defLohn, QStringLiteral("BDEIMMERRUNDEN"), QStringLiteral("1")},
        {QStringLiteral("S"), QStringLiteral("NEG"), QStringLiteral("-12")},
        {QStringLiteral("S"), QStringLiteral("TEXT"), QStringLiteral("abc")},
        {QStringLiteral("S"), QStringLiteral("TRUE"), QStringLiteral("true")},
        {QStringLiteral("S"), QStringLiteral("J"), QStringLiteral("J")},
        {QStringLiteral("S"), QStringLiteral("ZERO"), QStringLiteral("0")},
        {QStringLiteral("S"), QStringLiteral("EMPTY"), QStringLiteral("")},
        {QStringLiteral("S"), QStringLiteral("NULL"), QVariant()},
        {QStringLiteral("S"), QStringLiteral("FLOAT"), QStringLiteral("2,5")},
        {QStringLiteral("S"), QStringLiteral("POINT"), QStringLiteral("2.5")},
        {QStringLiteral("S"), QStringLiteral("DATE"), QStringLiteral("05.03.2026")},
        {QStringLiteral("S"), QStringLiteral("DATETIME"), QStringLiteral("05.03.2026 14:30:15")},
        {QStringLiteral("S"), QStringLiteral("UMLAUT"), QStringLiteral("Größe")},
    };
    for (const QVariantList &row : rows)
        db->exec(insert, row);
}

void TstDBIniFile::cleanup()
{
    db.reset();
}

void TstDBIniFile::read_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("defaultValue");
    // An invalid QVariant: the read must fail with a conversion error.
    QTest::addColumn<QVariant>("expected");

    // Default-constructed, so isValid() is false: a row carrying it must end in a thrown
    // EZmkError.
    const QVariant fails;
    // TDateTime counts days, so the date-and-time row adds the time of day as a fraction.
    const TDateTime march5 = DateTime::fromQDate(QDate(2026, 3, 5));
    const TDateTime someDay = DateTime::fromQDate(QDate(2001, 1, 1));

    // Null handling differs by kind: an integer or float null gives the default, a bool null gives
    // false, a string null gives an empty string, and a date null throws.
    QTest::newRow("integer null gives default") << "int" << "DEF_LOHN" << "BDETOLANFA" << QVariant(5) << QVariant(5);
    QTest::newRow("integer") << "int" << "DEF_LOHN" << "BDETOLENDE" << QVariant(0) << QVariant(7);
    QTest::newRow("integer, names in lower case") << "int" << "def_lohn" << "bdetolende" << QVariant(0) << QVariant(7);
    QTest::newRow("negative integer") << "int" << "S" << "NEG" << QVariant(0) << QVariant(-12);
    QTest::newRow("integer missing") << "int" << "DEF_LOHN" << "NICHTDA" << QVariant(3) << QVariant(3);
    QTest::newRow("integer of text fails") << "int" << "S" << "TEXT" << QVariant(0) << fails;
    // Empty text fails for an integer but gives the default for a float, as the float rows show.
    QTest::newRow("integer of empty text fails") << "int" << "S" << "EMPTY" << QVariant(0) << fails;

    QTest::newRow("bool 1") << "bool" << "DEF_LOHN" << "BDEIMMERRUNDEN" << QVariant(false) << QVariant(true);
    // The default here is true, so a false result shows the text was read rather than defaulted;
    // neither 'true' nor 'J' reads as true.
    QTest::newRow("bool of 'true' is false") << "bool" << "S" << "TRUE" << QVariant(true) << QVariant(false);
    QTest::newRow("bool of J is false") << "bool" << "S" << "J" << QVariant(true) << QVariant(false);
    QTest::newRow("bool 0") << "bool" << "S" << "ZERO" << QVariant(true) << QVariant(false);
    QTest::newRow("bool null is false") << "bool" << "S" << "NULL" << QVariant(true) << QVariant(false);
    QTest::newRow("bool missing gives default") << "bool" << "S" << "NICHTDA" << QVariant(true) << QVariant(true);

    QTest::newRow("float with decimal comma") << "float" << "S" << "FLOAT" << QVariant(0.0) << QVariant(2.5);
    QTest::newRow("float of empty text gives default") << "float" << "S" << "EMPTY" << QVariant(9.5) << QVariant(9.5);
    QTest::newRow("float null gives default") << "float" << "S" << "NULL" << QVariant(9.5) << QVariant(9.5);
    QTest::newRow("float integer text") << "float" << "S" << "NEG" << QVariant(0.0) << QVariant(-12.0);
    QTest::newRow("float of text fails") << "float" << "S" << "TEXT" << QVariant(0.0) << fails;
    // Under the German locale only the decimal comma parses, so "2.5" throws.
    QTest::newRow("float with point fails under German locale") << "float" << "S" << "POINT" << QVariant(0.0) << fails;

    QTest::newRow("string") << "string" << "S" << "UMLAUT" << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("Größe"));
    QTest::newRow("string null is empty, not default") << "string" << "S" << "NULL" << QVariant(QStringLiteral("x")) << QVariant(QString());
    QTest::newRow("string missing gives default") << "string" << "S" << "NICHTDA" << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("x"));

    QTest::newRow("date") << "date" << "S" << "DATE" << QVariant(someDay) << QVariant(march5);
    // 14:30:15 is 52215 s, and 52215 / 86400 ≈ 0.6043 of a day is added to March 5.
    QTest::newRow("date and time") << "date" << "S" << "DATETIME" << QVariant(someDay)
                                   << QVariant(march5 + (14 * 3600 + 30 * 60 + 15) / 86400.0);
    QTest::newRow("date missing gives default") << "date" << "S" << "NICHTDA" << QVariant(someDay) << QVariant(someDay);
    QTest::newRow("date null fails") << "date" << "S" << "NULL" << QVariant(someDay) << fails;
    QTest::newRow("date of empty text fails") << "date" << "S" << "EMPTY" << QVariant(someDay) << fails;
    QTest::newRow("date of text fails") << "date" << "S" << "TEXT" << QVariant(someDay) << fails;
}

void TstDBIniFile::read()
{
    QFETCH(QString, kind);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);

    // Type 1 reads from INIFILE, where init put the seed rows.
    TDBIniFile ini(db->connection(), 1);
    QVariant actual;
    try {
        if (kind == QLatin1String("int"))
            actual = ini.ReadInteger(section, name, defaultValue.toInt());
        else if (kind == QLatin1String("bool"))
            actual = ini.ReadBool(section, name, defaultValue.toBool());
        else if (kind == QLatin1String("float"))
            actual = ini.ReadFloat(section, name, defaultValue.toDouble());
        else if (kind == QLatin1String("date"))
            actual = ini.ReadDate(section, name, defaultValue.toDouble());
        else
            actual = ini.ReadString(section, name, defaultValue.toString());
    } catch (const EZmkError &e) {
        // An error passes only on rows marked to fail, and it must carry a message.
        QVERIFY2(!expected.isValid(), qPrintable(QStringLiteral("unexpected error: ") + e.message()));
        QVERIFY(!e.message().isEmpty());
        return;
    }
    QVERIFY2(expected.isValid(), qPrintable(QStringLiteral("no error, read ") + actual.toString()));
    // Dates are compared in whole seconds: both sides are multiplied by 86400 and rounded, so the
    // date-and-time row compares 52215 s past midnight on each side, and tiny floating differences
    // in the fraction do not fail.
    if (kind == QLatin1String("date"))
        QCOMPARE(qRound64(actual.toDouble() * 86400.0), qRound64(expected.toDouble() * 86400.0));
    else
        QCOMPARE(actual, expected);
}

void TstDBIniFile::emptySectionIsAnError()
{
    // Unlike the conversion errors in read, the EZmkError for an empty section carries an empty
    // message.
    TDBIniFile ini(db->connection(), 1);
    try {
        ini.ReadString(QString(), QStringLiteral("TEXT"), QString());
        QFAIL("an empty section was accepted");
    } catch (const EZmkError &e) {
        QCOMPARE(e.message(), QString());
    }
}

void TstDBIniFile::unknownStoreTypeFails()
{
    // Store type 3 is rejected for both reading and writing.
    TDBIniFile ini(db->connection(), 3);
    QVERIFY_THROWS_EXCEPTION(EZmkError, ini.ReadString(QStringLiteral("S"), QStringLiteral("TEXT"), QString()));
    QVERIFY_THROWS_EXCEPTION(EZmkError, ini.WriteString(QStringLiteral("S"), QStringLiteral("TEXT"), QStringLiteral("x")));
}

void TstDBIniFile::write_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    // The stored text; an invalid QVariant stands for null.
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("string") << "string" << QVariant(QStringLiteral("Größe")) << QVariant(QStringLiteral("Größe"));
    // An empty string is stored as null, not as empty text.
    QTest::newRow("empty string is null") << "string" << QVariant(QString()) << QVariant();
    QTest::newRow("negative integer") << "int" << QVariant(-42) << QVariant(QStringLiteral("-42"));
    QTest::newRow("float with decimal comma") << "float" << QVariant(2.5) << QVariant(QStringLiteral("2,5"));
    // The German group separator would give "1.234.567,125"; the store writes none.
    QTest::newRow("float without thousands separators")
        << "float" << QVariant(1234567.125) << QVariant(QStringLiteral("1234567,125"));
    // 1/3 is written with 15 significant digits; QCOMPARE compares doubles fuzzily, so the
    // read-back check in write still matches 1/3.
    QTest::newRow("float with 15 significant digits")
        << "float" << QVariant(1.0 / 3.0) << QVariant(QStringLiteral("0,333333333333333"));
    // A whole value is written without a decimal part.
    QTest::newRow("whole float") << "float" << QVariant(3.0) << QVariant(QStringLiteral("3"));
    QTest::newRow("true") << "bool" << QVariant(true) << QVariant(QStringLiteral("1"));
    QTest::newRow("false") << "bool" << QVariant(false) << QVariant(QStringLiteral("0"));
    // The 14:30 is dropped and the year has four digits; write therefore compares the read-back
    // value with the floor of the written one.
    QTest::newRow("date part only, four-digit year")
        << "date" << QVariant(DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 30))))
        << QVariant(QStringLiteral("05.03.2026"));
}

void TstDBIniFile::write()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    TDBIniFile ini(db->connection(), 1);
    // Lower case on purpose: the query below asks for 'S' and 'TEXT', so the store must fold both
    // to upper case. Because type 1 only updates, the write lands on the seeded TEXT row.
    const QString section = QStringLiteral("s");
    const QString name = QStringLiteral("text");
    if (kind == QLatin1String("int"))
        ini.WriteInteger(section, name, value.toInt());
    else if (kind == QLatin1String("float"))
        ini.WriteFloat(section, name, value.toDouble());
    else if (kind == QLatin1String("bool"))
        ini.WriteBool(section, name, value.toBool());
    else if (kind == QLatin1String("date"))
        ini.WriteDate(section, name, value.toDouble());
    else
        ini.WriteString(section, name, value.toString());

    const QVariant actual = db->scalar(QStringLiteral("select WERT from INIFILE where SECTION='S' and NAME='TEXT'"));
    // Null-ness is compared first, since a null and an empty string both convert to empty text.
    QCOMPARE(actual.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(actual.toString(), stored.toString());

    // What the store writes, it reads back unchanged.
    if (kind == QLatin1String("int"))
        QCOMPARE(ini.ReadInteger(section, name, 0), value.toInt());
    else if (kind == QLatin1String("float"))
        QCOMPARE(ini.ReadFloat(section, name, 0.0), value.toDouble());
    else if (kind == QLatin1String("bool"))
        QCOMPARE(ini.ReadBool(section, name, !value.toBool()), value.toBool());
    else if (kind == QLatin1String("date"))
        QCOMPARE(ini.ReadDate(section, name, 0.0), std::floor(value.toDouble()));
    else
        QCOMPARE(ini.ReadString(section, name, QStringLiteral("x")), value.toString());
}

// In INIFILE, writing a name that has no row neither inserts nor throws, and the read then gives
// the default.
void TstDBIniFile::generalSettingsUpdateOnly()
{
    TDBIniFile ini(db->connection(), 1);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("NEU"), QStringLiteral("wert"));
    QCOMPARE(db->scalar(QStringLiteral("select count(*) from INIFILE where NAME='NEU'")).toInt(), 0);
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("NEU"), QStringLiteral("default")), QStringLiteral("default"));
}

void TstDBIniFile::listSettingsInsertAndUpdate()
{
    // Type 2 folds "Liste" and "Spalte1" to LISTE and SPALTE1, stored under IDENT, and inserts the
    // missing row.
    TDBIniFile ini(db->connection(), 2);
    ini.WriteString(QStringLiteral("Liste"), QStringLiteral("Spalte1"), QStringLiteral("100"));
    QCOMPARE(db->scalar(QStringLiteral("select WERT from LISTENINI where SECTION='LISTE' and IDENT='SPALTE1'")).toString(),
             QStringLiteral("100"));
    // A second write to the same folded key updates the row instead of adding one, so one row
    // remains.
    ini.WriteInteger(QStringLiteral("LISTE"), QStringLiteral("SPALTE1"), 120);
    QCOMPARE(db->scalar(QStringLiteral("select count(*) from LISTENINI")).toInt(), 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("liste"), QStringLiteral("spalte1"), 0), 120);
    // The general settings are a different table.
    QCOMPARE(TDBIniFile(db->connection(), 1).ReadInteger(QStringLiteral("LISTE"), QStringLiteral("SPALTE1"), -1), -1);
}

void TstDBIniFile::checkBoxes()
{
    TDBIniFile ini(db->connection(), 1);
    // A plain QObject suffices: the store finds the setting by objectName and works on the checked
    // property, so no widget is needed.
    QObject cbx;
    cbx.setObjectName(QStringLiteral("BDEImmerRunden"));
    // The object name matches BDEIMMERRUNDEN after folding; its value is "1", so the box comes out
    // checked.
    ini.ReadCBX(defLohn, &cbx, false);
    QCOMPARE(cbx.property("checked").toBool(), true);

    cbx.setProperty("checked", false);
    // WriteCBX stores the unchecked box as "0".
    ini.WriteCBX(defLohn, &cbx);
    QCOMPARE(db->scalar(QStringLiteral("select WERT from INIFILE where NAME='BDEIMMERRUNDEN'")).toString(),
             QStringLiteral("0"));

    cbx.setObjectName(QStringLiteral("cbxNichtDa"));
    // No row matches this name, so the passed default true is used.
    ini.ReadCBX(defLohn, &cbx, true);
    QCOMPARE(cbx.property("checked").toBool(), true);
}

void TstDBIniFile::heldSectionIsServedFromMemory()
{
    TDBIniFile ini(db->connection(), 1);
    // From here on, reads of S are answered from memory, so the update and delete below do not
    // show.
    ini.FetchWholeSection(QStringLiteral("S"));
    db->exec(QStringLiteral("update INIFILE set WERT='geändert' where SECTION='S' and NAME='TEXT'"));
    db->exec(QStringLiteral("delete from INIFILE where SECTION='S' and NAME='NEG'"));

    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("text"), QString()), QStringLiteral("abc"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("NEG"), 0), -12);
    // The held copy still keeps null and missing apart: null reads as empty, and a missing name
    // gives the default.
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("NULL"), QStringLiteral("x")), QString());
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("NICHTDA"), QStringLiteral("x")), QStringLiteral("x"));

    // Fetching the same section again changes nothing; a read of another section ends the holding.
    ini.FetchWholeSection(QStringLiteral("S"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("NEG"), 0), -12);
    // Reading another section ends the holding, so the next read of S sees the updated text.
    QCOMPARE(ini.ReadInteger(defLohn, QStringLiteral("BDETOLENDE"), 0), 7);
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("TEXT"), QString()), QStringLiteral("geändert"));
}

void TstDBIniFile::heldSectionDroppedByOtherCase()
{
    TDbConnection &conn = db->connection();
    // A short-lived type 2 store inserts the row first.
    TDBIniFile(conn, 2).WriteString(QStringLiteral("LISTE"), QStringLiteral("BREITE"), QStringLiteral("10"));
    TDBIniFile ini(conn, 2);
    // The held key is the text as passed, "Liste".
    ini.FetchWholeSection(QStringLiteral("Liste"));
    db->exec(QStringLiteral("update LISTENINI set WERT='20'"));
    // "Liste" is held, "LISTE" is another text: the single-value query answers.
    QCOMPARE(ini.ReadString(QStringLiteral("LISTE"), QStringLiteral("BREITE"), QString()), QStringLiteral("20"));
    db->exec(QStringLiteral("update LISTENINI set WERT='30'"));
    // The read of "LISTE" above counted as another section and ended the holding, so "Liste" is
    // read from the table again and gives 30.
    QCOMPARE(ini.ReadString(QStringLiteral("Liste"), QStringLiteral("BREITE"), QString()), QStringLiteral("30"));
}

void TstDBIniFile::fetchingAnotherSection()
{
    TDbConnection &conn = db->connection();
    TDBIniFile ini(conn, 2);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("a"));
    ini.WriteString(QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("b"));
    ini.FetchWholeSection(QStringLiteral("A"));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("X"), QString()), QStringLiteral("a"));
    // Fetching B replaces A as the held section.
    ini.FetchWholeSection(QStringLiteral("B"));
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("X"), QString()), QStringLiteral("b"));

    // A value written while the section is held shows after fetching it again.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("neu"));
    // The write reached the table but not the held copy.
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("X"), QString()), QStringLiteral("b"));
    // Fetching B again at once would change nothing, so A is fetched first to end B's holding, and
    // B is then reloaded.
    ini.FetchWholeSection(QStringLiteral("A"));
    ini.FetchWholeSection(QStringLiteral("B"));
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("X"), QString()), QStringLiteral("neu"));
}

void TstDBIniFile::eraseSection()
{
    TDBIniFile general(db->connection(), 1);
    try {
        // EraseSection is accepted only on type 2 stores; type 1 throws with this message and
        // deletes nothing.
        general.EraseSection(QStringLiteral("S"));
        QFAIL("erasing a section of the general settings was accepted");
    } catch (const EZmkError &e) {
        QCOMPARE(e.message(), QStringLiteral("EraseSection ist nur bei listen.ini erlaubt!"));
    }
    // 12 is the number of S rows that init inserted.
    QCOMPARE(db->scalar(QStringLiteral("select count(*) from INIFILE where SECTION='S'")).toInt(), 12);

    TDBIniFile lists(db->connection(), 2);
    lists.WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("1"));
    lists.WriteString(QStringLiteral("A"), QStringLiteral("Y"), QStringLiteral("2"));
    lists.WriteString(QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("3"));
    // The section text is folded too: "a" erases both rows written under A and leaves B's row.
    lists.EraseSection(QStringLiteral("a"));
    QCOMPARE(db->rows(QStringLiteral("select SECTION, IDENT, WERT from LISTENINI")),
             (QList<QVariantList>{{QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("3")}}));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstDBIniFile)
#include "tst_dbinifile.moc"
