/*
 * Checks TLocalCopy, which copies part of a Firebird source database into a local file the
 * terminal reads instead of the server. Each test gets a fresh source filled by fillSource, a
 * temporary home folder and a copy object at zmk4/copy inside it, and refreshes with the clock
 * pinned near kToday, so every kept day window is reckoned from that date. The tests read the copy
 * through connections made by configure and compare rows, index shapes and column definitions with
 * the source, run the data module and the order search on it, and check that a failed refresh
 * keeps the old copy, that madeAt answers only for a usable copy of the same source, and the file
 * modes.
 */
#include "booking/DM.h"
#include "common/Clock.h"
#include "common/DateTime.h"
#include "data/DbConnection.h"
#include "data/DbStatement.h"
#include "dialogs/SearchDesign.h"
#include "dialogs/SearchList.h"
#include "localcopy/LocalCopy.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QMap>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <optional>

namespace {
// A Wednesday; the copy's days are reckoned from the pinned clock, never from the machine's.
const QDate kToday(2024, 3, 13);

// A function, not a constant: the date-time conversion is ready only once the program runs.
TDateTime madeAt()
{
    // Every test refreshes first at 10:15 on kToday; later refreshes add hours or days to this
    // moment.
    return DateTime::fromQDateTime(QDateTime(kToday, QTime(10, 15)));
}

// Days from kToday, e.g. day(3) is 16 March 2024 and day(-2) Monday 11 March.
QDate day(int offset)
{
    return kToday.addDays(offset);
}

// The indexes and primary keys of a database's user tables by what they are, not by name:
// "TABLE: [PRIMARY KEY|UNIQUE ][DESCENDING ](COLUMNS)", sorted; the copy's own tables left out.
QStringList indexShapes(TDbConnection &connection)
{
    // One row per index segment of the user tables, ordered by index name and segment position, so
    // columns arrive in key order; expression indexes are left out, and the left join gives the
    // constraint type or null for a plain index.
    const QList<QVariantList> rows = runChecked(
        connection,
        QStringLiteral("SELECT TRIM(I.RDB$RELATION_NAME), TRIM(I.RDB$INDEX_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
                       "COALESCE(I.RDB$INDEX_TYPE, 0), TRIM(RC.RDB$CONSTRAINT_TYPE), TRIM(S.RDB$FIELD_NAME) "
                       "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                       "LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$EXPRESSION_BLR IS NULL "
                       "AND I.RDB$RELATION_NAME NOT STARTING WITH 'ZMK_' "
                       "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    // Keyed by index name: the first segment of an index starts its text and each later one adds
    // ",COLUMN", so a plain ascending index on columns A, B of table T ends as "T: (A,B)".
    QMap<QString, QString> shapes;
    for (const QVariantList &row : rows) {
        QString &shape = shapes[row.value(1).toString()];
        if (shape.isEmpty()) {
            // The constraint type is tested before the unique flag, so a primary key reads as
            // PRIMARY KEY even when its index also carries that flag.
            const QString kind = row.value(4).toString() == QLatin1String("PRIMARY KEY") ? QStringLiteral("PRIMARY KEY ")
                                 : row.value(2).toInt() == 1                               ? QStringLiteral("UNIQUE ")
                                                                                           : QString();
            shape = row.value(0).toString() + QStringLiteral(": ") + kind
                    + (row.value(3).toInt() == 1 ? QStringLiteral("DESCENDING ") : QString()) + u'(';
        } else {
            shape += u',';
        }
        shape += row.value(5).toString();
    }
    QStringList result;
    // Each shape is closed here and the list sorted by text, so index names drop out and the copy
    // matches the source even where its indexes are named otherwise; identical shapes stay listed
    // once per index.
    for (const QString &shape : std::as_const(shapes))
        result << shape + u')';
    result.sort();
    return result;
}

// The first column of each row as text.
QStringList column(const QList<QVariantList> &rows)
{
    QStringList values;
    for (const QVariantList &row : rows)
        values << row.value(0).toString();
    return values;
}

// Permission bits, or -1 when stat fails.
int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}
} // namespace

class TstLocalCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyHoldsWhatTheTerminalReads();
    void dataModuleAndSearchesRunOnTheCopy();
    void refreshReplacesTheCopy();
    void failedRefreshLeavesTheOldCopy_data();
    void failedRefreshLeavesTheOldCopy();
    void madeAtOnlyOfAUsableCopyOfTheSameSource();
    void onlyTheTerminalAccountReadsTheCopy();

private:
    void fillSource();
    // The copy, refreshed from the source with the clock at `at`.
    void refreshAt(TDateTime at);
    QList<QVariantList> readCopy(const QString &sql, const QVariantList &values = {});

    // Rebuilt in init for every test; cleanup resets the copy before its home folder, so the copy
    // object is gone before the temporary folder is removed, and the source last.
    std::unique_ptr<TestDatabase> source;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TLocalCopy> copy;
};

void TstLocalCopy::init()
{
    source = std::make_unique<TestDatabase>();
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // The copy is tied to this source's identity; madeAtOnlyOfAUsableCopyOfTheSameSource shows
    // that a copy tied to another source reports no madeAt.
    copy = std::make_unique<TLocalCopy>(home->filePath(QStringLiteral("zmk4/copy")),
                                        TLocalCopy::sourceOf(source->connection()));
    fillSource();
}

void TstLocalCopy::cleanup()
{
    Clock::setSource({});
    copy.reset();
    home.reset();
    source.reset();
}

void TstLocalCopy::fillSource()
{
    TestDatabase &db = *source;
    // 1009's MIAUSTR lies 200 days back and he is missing from the copy, while 1002, whose MIAUSTR
    // lies three days ahead, is kept.
    const QString mitarbei = QStringLiteral(
        "insert into MITARBEI (MINUMM, MINAME, MIURLAB, MIAUSTR, MIZMKTEXT) values (?, ?, ?, ?, ?)");
    db.exec(mitarbei, {QStringLiteral("1001"), QStringLiteral("Huber Jösef"), QDate(2020, 1, 1), QVariant(),
                       QStringLiteral("Bitte im Büro melden")});
    db.exec(mitarbei, {QStringLiteral("1002"), QStringLiteral("Wagner Anna"), QDate(2020, 1, 1), day(3), QVariant()});
    db.exec(mitarbei, {QStringLiteral("1009"), QStringLiteral("Alt Otto"), QDate(2010, 1, 1), day(-200), QVariant()});

    const QString tat = QStringLiteral(
        "insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAWEGZUL, TARMTAT) values (?, ?, ?, '100', '', ?)");
    db.exec(tat, {QStringLiteral("10"), QStringLiteral("Zuschnitt"), QStringLiteral("A"), QStringLiteral("10")});
    db.exec(tat, {QStringLiteral("90"), QStringLiteral("Urlaub"), QStringLiteral("U"), QStringLiteral("90")});

    const QString kunde = QStringLiteral("insert into KUNDEN (KDNUMM, KDNAME1, KDORT) values (?, ?, ?)");
    db.exec(kunde, {QStringLiteral("K1"), QStringLiteral("Metallbau Ost"), QStringLiteral("Linz")});
    db.exec(kunde, {QStringLiteral("K2"), QStringLiteral("Stahl West"), QStringLiteral("Wels")});

    // Open, closed within the kept days, closed long ago, and an offer without an order.
    const QString auftrag = QStringLiteral("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, "
                                           "ASABGESCHL, ASMONTZULG) values (?, ?, ?, ?, ?, ?, '')");
    db.exec(auftrag, {QStringLiteral("O100"), QStringLiteral("A100"), QStringLiteral("K1"), QStringLiteral("Tor"),
                      day(20), QVariant()});
    db.exec(auftrag, {QStringLiteral("O200"), QStringLiteral("A200"), QStringLiteral("K2"), QStringLiteral("Zaun"),
                      day(-10), day(-14)});
    db.exec(auftrag, {QStringLiteral("O300"), QStringLiteral("A300"), QStringLiteral("K2"), QStringLiteral("Gitter"),
                      day(-40), day(-15)});
    // O400 has no ANumm; it is still copied, yet the order search below does not list it.
    db.exec(auftrag, {QStringLiteral("O400"), QVariant(), QStringLiteral("K1"), QStringLiteral("Angebot Dach"),
                      day(30), QVariant()});
    // O300's row is left out of the copy together with its order.
    const QString aufsstd = QStringLiteral(
        "insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values (?, '10', '100', ?, ?)");
    db.exec(aufsstd, {QStringLiteral("O100"), 40.0, 12.5});
    db.exec(aufsstd, {QStringLiteral("O200"), 10.0, 10.0});
    db.exec(aufsstd, {QStringLiteral("O300"), 8.0, 9.0});

    // 1001's plan changes rarely: his shift of today is the entry of 20 days ago.
    const QString plan = QStringLiteral("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, ?)");
    // Of these the copy keeps 1001's entry of 20 days ago but not those of 40 days ago or 10 days
    // ahead, and both of 1002's; 1009's entry goes with the employee.
    db.exec(plan, {QStringLiteral("1001"), day(-40), QStringLiteral("ALT")});
    db.exec(plan, {QStringLiteral("1001"), day(-20), QStringLiteral("FRUEH")});
    db.exec(plan, {QStringLiteral("1001"), day(10), QStringLiteral("SPAET")});
    db.exec(plan, {QStringLiteral("1002"), day(-7), QStringLiteral("FRUEH")});
    db.exec(plan, {QStringLiteral("1002"), day(7), QStringLiteral("SPAET")});
    db.exec(plan, {QStringLiteral("1009"), day(-1), QStringLiteral("FRUEH")});
    // Read back through qrySchicht with TAG 3, on a Wednesday.
    db.exec(QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS) values ('FRUEH', 3, 6.0, 14.5)"));

    const QString zeiterfa = QStringLiteral("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, "
                                            "ZETARMTAT, ZEBEMER, ZEOFNUMM) values (?, ?, ?, ?, 0, ?, ?, 'O100')");
    // The copy keeps today's and day(-2)'s bookings and drops day(-8)'s; qryMitData then sums 2
    // hours for today and 8 + 2 = 10 since Monday.
    db.exec(zeiterfa, {QStringLiteral("1001"), day(0), 6.0, 8.0, QStringLiteral("10"), QStringLiteral("Ränder entgratet")});
    db.exec(zeiterfa, {QStringLiteral("1001"), day(-2), 6.0, 14.0, QStringLiteral("10"), QVariant()});
    db.exec(zeiterfa, {QStringLiteral("1001"), day(-8), 6.0, 14.0, QStringLiteral("10"), QVariant()});
    // A vacation day in January, outside the kept days, so it never reaches the copy.
    db.exec(zeiterfa, {QStringLiteral("1001"), QDate(kToday.year(), 1, 8), 0.0, 16.0, QStringLiteral("90"), QVariant()});
    // Present in the source, yet the copy's MIZEIT stays empty.
    db.exec(QStringLiteral("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('1001', ?, ?)"),
            {day(0), QTime(6, 0)});

    // Settings and paths are copied unchanged; the backslashes of the path must survive.
    db.exec(QStringLiteral("insert into INIFILE (SECTION, NAME, WERT) values ('DEF_LOHN', 'BDETOLENDE', '7')"));
    db.exec(QStringLiteral("insert into PFADE (ID, PFAD) values (1, 'D:\\Daten\\')"));
}

// The clock stays pinned until cleanup, so the copy's madeAt equals `at`.
void TstLocalCopy::refreshAt(TDateTime at)
{
    Clock::setFixed(at);
    copy->refresh(source->connection());
}

QList<QVariantList> TstLocalCopy::readCopy(const QString &sql, const QVariantList &values)
{
    // Each read opens and closes its own connection, so no attachment to the copy stays open while
    // a test refreshes or rewrites the file.
    TDbConnection connection;
    copy->configure(connection);
    connection.open();
    const QList<QVariantList> rows = runChecked(connection, sql, values);
    connection.close();
    return rows;
}

void TstLocalCopy::copyHoldsWhatTheTerminalReads()
{
    refreshAt(madeAt());
    QCOMPARE(column(readCopy(QStringLiteral("select MINUMM from MITARBEI order by MINUMM"))),
             QStringList({QStringLiteral("1001"), QStringLiteral("1002")}));
    QCOMPARE(readCopy(QStringLiteral("select MINAME, MIZMKTEXT from MITARBEI where MINUMM = '1001'")).value(0),
             QVariantList({QStringLiteral("Huber Jösef"), QStringLiteral("Bitte im Büro melden")}));
    // O200, closed 14 days ago, is kept and O300, closed 15 days ago, is dropped; O400 without
    // ANumm stays.
    QCOMPARE(column(readCopy(QStringLiteral("select AOFNUMM from AUFTRAG order by AOFNUMM"))),
             QStringList({QStringLiteral("O100"), QStringLiteral("O200"), QStringLiteral("O400")}));
    QCOMPARE(column(readCopy(QStringLiteral("select ASOFNUMM from AUFSSTD order by ASOFNUMM"))),
             QStringList({QStringLiteral("O100"), QStringLiteral("O200")}));
    QCOMPARE(column(readCopy(QStringLiteral("select KDNUMM from KUNDEN order by KDNUMM"))),
             QStringList({QStringLiteral("K1"), QStringLiteral("K2")}));
    QCOMPARE(column(readCopy(QStringLiteral("select TANUMM from TAETIGKE order by TANUMM"))),
             QStringList({QStringLiteral("10"), QStringLiteral("90")}));

    // The window around today, and before it each remaining employee's latest entry.
    const QList<QVariantList> plan =
        readCopy(QStringLiteral("select DPMINUMM, DPDATUM, DPSCHICHT from DIENSTPL order by DPMINUMM, DPDATUM"));
    const QList<QVariantList> expectedPlan = {
        {QStringLiteral("1001"), day(-20), QStringLiteral("FRUEH")},
        {QStringLiteral("1002"), day(-7), QStringLiteral("FRUEH")},
        {QStringLiteral("1002"), day(7), QStringLiteral("SPAET")},
    };
    QCOMPARE(plan, expectedPlan);

    const QList<QVariantList> bookings =
        readCopy(QStringLiteral("select ZEAUFZDAT, ZEBEMER from ZEITERFA order by ZEAUFZDAT"));
    const QList<QVariantList> expectedBookings = {{day(-2), QVariant()}, {day(0), QStringLiteral("Ränder entgratet")}};
    QCOMPARE(bookings, expectedBookings);

    // The copy's tables are indexed as the server's: the copied tables' indexes and keys alike.
    TDbConnection copied;
    copy->configure(copied);
    copied.open();
    const QStringList copyIndexes = indexShapes(copied);
    copied.close();
    QStringList tables;
    for (const QString &shape : copyIndexes)
        tables << shape.section(u':', 0, 0);
    QStringList sourceIndexes;
    for (const QString &shape : indexShapes(source->connection()))
        if (tables.contains(shape.section(u':', 0, 0)))
            sourceIndexes << shape;
    // Guards against two empty lists matching trivially.
    QVERIFY(copyIndexes.size() > 5);
    QCOMPARE(copyIndexes, sourceIndexes);
    QCOMPARE(readCopy(QStringLiteral("select count(*) from MIZEIT")).value(0).value(0).toInt(), 0);
    QCOMPARE(readCopy(QStringLiteral("select WERT from INIFILE where SECTION = 'DEF_LOHN' and NAME = 'BDETOLENDE'"))
                 .value(0)
                 .value(0),
             QVariant(QStringLiteral("7")));
    QCOMPARE(readCopy(QStringLiteral("select PFAD from PFADE where ID = 1")).value(0).value(0),
             QVariant(QStringLiteral("D:\\Daten\\")));

    // The columns as the server has them: a text too long for the column is refused.
    QCOMPARE(readCopy(QStringLiteral("select RDB$CHARACTER_LENGTH, COALESCE(RF.RDB$NULL_FLAG, 0) "
                                     "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "where RF.RDB$RELATION_NAME = 'MITARBEI' and RF.RDB$FIELD_NAME = 'MINAME'"))
                 .value(0),
             QVariantList({35, 1}));
    // madeAt is the pinned clock of the refresh, not the machine's time.
    QCOMPARE(copy->madeAt(), std::optional<TDateTime>(madeAt()));
}

void TstLocalCopy::dataModuleAndSearchesRunOnTheCopy()
{
    refreshAt(madeAt());
    // What the server answers to the panel's vacation statement, before the copy is asked.
    const QVariant vacation = source->scalar(QStringLiteral(
        "select (select ANSPRUCH from CALCURLAUB(MINUMM, MIURLAB, CURRENT_DATE)) from MITARBEI where MINUMM = '1001'"));

    // The data module runs on the copy in place of the server, with all its tables opened as on
    // the terminal.
    TDM dm;
    copy->configure(dm.IBCConnection);
    dm.IBCConnection.open();
    dm.OpenAllTables();
    QVERIFY(dm.tbMitarbei.findKey({QStringLiteral("1001")}));
    QCOMPARE(dm.tbMitarbei.field(QStringLiteral("MINAME")).asString(), QStringLiteral("Huber Jösef"));
    // The employee who left 200 days ago is unknown to the terminal.
    QVERIFY(!dm.tbMitarbei.findKey({QStringLiteral("1009")}));
    QVERIFY(dm.tbTat.findKey({QStringLiteral("10")}));
    QVERIFY(dm.tbAufsstd.findKey({QStringLiteral("O100"), QStringLiteral("10")}));
    QCOMPARE(dm.tbAufsstd.field(QStringLiteral("ASISTSTD")).asFloat(), 12.5);

    // FindAuftrag leaves tbAuftrag open, so it is closed before the next search; A300 belongs to
    // O300, which the copy dropped, hence eof.
    dm.FindAuftrag(QStringLiteral("A100"));
    QVERIFY(!dm.tbAuftrag.eof());
    QCOMPARE(dm.tbAuftrag.field(QStringLiteral("KDNAME1")).asString(), QStringLiteral("Metallbau Ost"));
    dm.tbAuftrag.close();
    dm.FindAuftrag(QStringLiteral("A300"));
    QVERIFY(dm.tbAuftrag.eof());
    dm.tbAuftrag.close();

    dm.qryMitData.setParam(QStringLiteral("MINUMM"), QStringLiteral("1001"));
    // MONTAG is Monday day(-2): TAG 2.0 is today's 6 to 8, WOCHE 10.0 adds Monday's 6 to 14.
    dm.qryMitData.setParamDate(QStringLiteral("MONTAG"), DateTime::fromQDate(day(-2)));
    dm.qryMitData.setParamDate(QStringLiteral("TAG"), DateTime::fromQDate(day(0)));
    dm.qryMitData.open();
    QCOMPARE(dm.qryMitData.field(QStringLiteral("TAG")).asFloat(), 2.0);
    QCOMPARE(dm.qryMitData.field(QStringLiteral("WOCHE")).asFloat(), 10.0);
    dm.qryMitData.close();

    dm.qryUrlAnspruch.setParam(QStringLiteral("MINUMM"), QStringLiteral("1001"));
    dm.qryUrlAnspruch.open();
    QVERIFY(!dm.qryUrlAnspruch.field(QStringLiteral("URL")).isNull());
    // The copy must answer the vacation statement as the server did.
    QCOMPARE(dm.qryUrlAnspruch.field(QStringLiteral("URL")).asFloat(), vacation.toDouble());
    dm.qryUrlAnspruch.close();

    dm.qrySchicht.setParam(QStringLiteral("SCHICHT"), QStringLiteral("FRUEH"));
    // Matches SCTAG 3 of the FRUEH row.
    dm.qrySchicht.setParam(QStringLiteral("TAG"), 3);
    dm.qrySchicht.open();
    QCOMPARE(dm.qrySchicht.field(QStringLiteral("SCBIS")).asFloat(), 14.5);
    dm.qrySchicht.close();

    // The order search lists the open orders through the same index as on the server.
    const TSearchDialogDesign &design = searchDesign(TSearchKind::Auftrag);
    TSearchList list(dm.IBCConnection);
    list.setSql(design.sql, design.searchField);
    list.setFilter({design.fixedCondition, {}});
    list.open();
    // Of O100, O200 and O400 only A100 passes the fixed condition.
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.value(0, QStringLiteral("ANUMM")), QStringLiteral("A100"));
    list.close();
    TDbQuery plan(dm.IBCConnection, design.sql);
    // The plan names the index only if the copy has it with the server's shape.
    QVERIFY2(plan.plan().contains(QStringLiteral("IX_AUFTRAG_OFFEN_ANUMM")), qPrintable(plan.plan()));

    dm.CloseAllTables();
    dm.IBCConnection.close();
}

void TstLocalCopy::refreshReplacesTheCopy()
{
    refreshAt(madeAt());
    // Closing A100 30 days back puts it well past the 15 days after which O300 already fell out,
    // so the second refresh drops O100.
    source->exec(QStringLiteral("update AUFTRAG set ASABGESCHL = ? where ANUMM = 'A100'"), {day(-30)});
    // TDateTime counts in days, so 1.0 / 24 is one hour.
    const TDateTime later = madeAt() + 1.0 / 24;
    refreshAt(later);

    QCOMPARE(copy->madeAt(), std::optional<TDateTime>(later));
    QCOMPARE(column(readCopy(QStringLiteral("select AOFNUMM from AUFTRAG order by AOFNUMM"))),
             QStringList({QStringLiteral("O200"), QStringLiteral("O400")}));
    // A successful refresh leaves no .new file beside the copy.
    QVERIFY(!QFile::exists(copy->path() + QStringLiteral(".new")));
}

void TstLocalCopy::failedRefreshLeavesTheOldCopy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("source connection closed") << QStringLiteral("closed");
    QTest::newRow("a table missing in the source, midway") << QStringLiteral("table");
    QTest::newRow("the new file cannot be made") << QStringLiteral("file");
}

void TstLocalCopy::failedRefreshLeavesTheOldCopy()
{
    QFETCH(QString, fault);
    refreshAt(madeAt());
    // Emptying KUNDEN in the source means K1 and K2 still read from the copy afterwards can only
    // come from the old copy.
    source->exec(QStringLiteral("delete from KUNDEN"));

    if (fault == QLatin1String("closed")) {
        source->connection().close();
    } else if (fault == QLatin1String("table")) {
        // The tables before it are copied already when the refresh meets it. Dropped on a fresh
        // attachment: the one that made the first copy keeps its statements on the table.
        source->connection().close();
        source->connection().open();
        source->exec(QStringLiteral("drop table PFADE"));
    } else {
        // A non-empty folder at the .new path, so the new file cannot be made there.
        QVERIFY(QDir().mkpath(copy->path() + QStringLiteral(".new/besetzt")));
    }
    // One day later; madeAt must still show the first refresh.
    Clock::setFixed(madeAt() + 1);
    QVERIFY_THROWS_EXCEPTION(EZmkError, copy->refresh(source->connection()));

    QCOMPARE(copy->madeAt(), std::optional<TDateTime>(madeAt()));
    QCOMPARE(column(readCopy(QStringLiteral("select KDNUMM from KUNDEN order by KDNUMM"))),
             QStringList({QStringLiteral("K1"), QStringLiteral("K2")}));
    // In the file case the folder made by the test stays there.
    if (fault != QLatin1String("file"))
        QVERIFY(!QFile::exists(copy->path() + QStringLiteral(".new")));
}

void TstLocalCopy::madeAtOnlyOfAUsableCopyOfTheSameSource()
{
    // No refresh yet, so there is no copy to date.
    QCOMPARE(copy->madeAt(), std::nullopt);
    refreshAt(madeAt());

    TDbConnection other;
    // Same database path but another server and port give another source identity.
    other.setServer(QStringLiteral("zentrale"));
    other.setPort(QStringLiteral("3051"));
    other.setDatabase(source->path());
    QVERIFY(TLocalCopy::sourceOf(other) != TLocalCopy::sourceOf(source->connection()));
    // Same folder, so it finds the copy just made, and refuses it as a copy of another source.
    const TLocalCopy ofOther(QFileInfo(copy->path()).absolutePath(), TLocalCopy::sourceOf(other));
    QCOMPARE(ofOther.madeAt(), std::nullopt);

    // The copy file is overwritten with text that is no database; madeAt must then report nothing.
    QFile file(copy->path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("keine Datenbank");
    file.close();
    QCOMPARE(copy->madeAt(), std::nullopt);
}

void TstLocalCopy::onlyTheTerminalAccountReadsTheCopy()
{
    refreshAt(madeAt());
    QCOMPARE(mode(QFileInfo(copy->path()).absolutePath()), 0700);
    QCOMPARE(mode(copy->path()), 0600);

    // The default folder follows XDG_DATA_HOME with zmk4/copy appended; the variable is unset
    // again so later tests do not see it.
    qputenv("XDG_DATA_HOME", "/var/lib/zmk4-terminal");
    QCOMPARE(TLocalCopy::defaultFolder(), QStringLiteral("/var/lib/zmk4-terminal/zmk4/copy"));
    qunsetenv("XDG_DATA_HOME");
}

QTEST_GUILESS_MAIN(TstLocalCopy)
#include "tst_localcopy.moc"
