// The journal's store on a folder of its own: every record read back as written, a record cut
// off at any byte ignored and overwritten, damage in the middle reported, the sequence running
// on across restarts and months, the rights, and the months kept.
#include "common/Clock.h"
#include "common/ZmkError.h"
#include "journal/Journal.h"
#include "journal/JournalFrame.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Sets only the two numbers the journal tests check; every other field keeps TAuftrag's default.
TAuftrag order(const QString &aNumm, const QString &ofNumm)
{
    TAuftrag a;
    a.ANumm = aNumm;
    a.OfNumm = ofNumm;
    return a;
}

// Goes through QDateTime to the project's TDateTime; without a time the moment is noon of that
// day.
TDateTime moment(int year, int month, int day, int hour = 12, int minute = 0)
{
    return DateTime::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// Every field is set away from its default so that any field lost or changed on the way to the
// file and back shows in keepsEveryAnswer: two orders, one without ANumm, a memo with quotes, a
// line break and non-ASCII text, all flags true and MiArbStart at -1. Only mit varies, which lets
// later tests tell the records apart.
TJournalEntry report(const QString &mit)
{
    TJournalEntry e;
    e.terminal = QStringLiteral("werk1");
    e.written = moment(2025, 3, 14, 11, 30);
    e.kind = TJournalKind::ReportArbEnde;
    e.fields.mit = mit;
    e.fields.tat = QStringLiteral("20");
    e.fields.ScanZeit = moment(2025, 3, 14, 11, 15);
    e.fields.MiTatStart = moment(2025, 3, 14, 7, 0);
    e.fields.auf = {order(QStringLiteral("A100"), QStringLiteral("O100")),
                    order(QString(), QStringLiteral("O200"))};
    e.fields.PausenDauer = 25;
    e.fields.ZeiterfaMemo = QStringLiteral("Säge \"B\" stumpf\nneu geschärft");
    e.fields.nacht = true;
    e.scanned = moment(2025, 3, 14, 11, 30);
    e.byHand = true;
    e.keinePause = true;
    e.MiArbStart = -1;
    return e;
}

// A refusal of the entry with sequence number `entry`, stamped a minute after the report; the
// designated initializers leave the unnamed fields, seq among them, at their defaults.
TJournalResult refused(qint64 entry)
{
    return TJournalResult{.entry = entry, .written = moment(2025, 3, 14, 11, 31), .outcome = TJournalOutcome::Refused,
                          .reason = QStringLiteral("Für diese Zeit existieren bereits Zeiterfassungseinträge !")};
}

// Sequence numbers in file order, whichever alternative of the record variant each record holds.
QList<qint64> seqs(const TJournal::TContents &contents)
{
    QList<qint64> list;
    for (const TJournalRecord &record : contents.records)
        list << JournalRecord::seq(record);
    return list;
}

// An empty array when the file cannot be opened, so a missing file compares as empty instead of
// failing here.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates first so the file holds exactly `content`; a failing QVERIFY or QCOMPARE here returns
// only from this helper, and the calling test goes on.
void replaceContent(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Only the permission bits, for comparison with 0700 and 0600; 0 when stat fails, which matches
// neither.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.filePath(QStringLiteral("zmk4/journal")); }
    QString marchFile() const { return folder() + QStringLiteral("/2025-03.journal"); }
    // Three records as the journal writes them, and the length of the last.
    QByteArray m_threeRecords;
    qsizetype m_lastLength = 0;

private slots:
    // Runs before each test: it removes what the previous test left while keeping m_dir itself,
    // and pins the clock again because some tests move it.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(folder()).removeRecursively();
        Clock::setFixed(moment(2025, 3, 14, 11, 30));
    }
    void cleanup() { Clock::setSource({}); }

    // Runs once, before any data function and before the first init: the three records are written
    // by TJournal itself, so the damage tests work on bytes exactly as the journal produces them.
    // The inner scope destroys the journal before the file is read.
    void initTestCase()
    {
        Clock::setFixed(moment(2025, 3, 14, 11, 30));
        {
            TJournal journal(folder());
            journal.append(report(QStringLiteral("4711")));
            journal.append(refused(1));
            journal.append(report(QStringLiteral("4712")));
        }
        m_threeRecords = contentOf(marchFile());
        // The whole third record with its final newline: chopped(1) drops that newline,
        // lastIndexOf finds the one ending record 2 at index p, and size - p - 1 counts the bytes
        // after it, e.g. size 300 and p 199 give 100.
        m_lastLength = m_threeRecords.size() - m_threeRecords.chopped(1).lastIndexOf('\n') - 1;
        // With a record this long the torn-record test below gets more than 100 rows.
        QVERIFY(m_lastLength > 100);
    }

    // What the office and a later booking read is what was written, to the millisecond.
    void keepsEveryAnswer()
    {
        TJournal journal(folder());
        QCOMPARE(journal.append(report(QStringLiteral("4711"))), 1);
        QCOMPARE(journal.append(refused(1)), 2);
        // A second TJournal on the same folder, so the records come back from the file rather than
        // from anything `journal` holds.
        const TJournal::TContents contents = TJournal(folder()).read();
        QCOMPARE(contents.damaged, QStringList());
        QCOMPARE(contents.records.size(), 2);

        const TJournalEntry expected = report(QStringLiteral("4711"));
        const TJournalEntry &e = std::get<TJournalEntry>(contents.records.at(0));
        QCOMPARE(e.seq, 1);
        QCOMPARE(e.terminal, expected.terminal);
        QCOMPARE(e.written, expected.written);
        QCOMPARE(e.kind, expected.kind);
        QCOMPARE(e.fields.mit, expected.fields.mit);
        QCOMPARE(e.fields.tat, expected.fields.tat);
        QCOMPARE(e.fields.ScanZeit, expected.fields.ScanZeit);
        QCOMPARE(e.fields.MiTatStart, expected.fields.MiTatStart);
        QCOMPARE(e.fields.auf.size(), 2);
        QCOMPARE(e.fields.auf.at(0).ANumm, QStringLiteral("A100"));
        QCOMPARE(e.fields.auf.at(0).OfNumm, QStringLiteral("O100"));
        QCOMPARE(e.fields.auf.at(1).ANumm, QString());
        QCOMPARE(e.fields.auf.at(1).OfNumm, QStringLiteral("O200"));
        QCOMPARE(e.fields.PausenDauer, 25);
        QCOMPARE(e.fields.ZeiterfaMemo, expected.fields.ZeiterfaMemo);
        QCOMPARE(e.fields.nacht, true);
        QCOMPARE(e.scanned, expected.scanned);
        QCOMPARE(e.byHand, true);
        QCOMPARE(e.keinePause, true);
        QCOMPARE(e.MiArbStart, -1.0);

        const TJournalResult &r = std::get<TJournalResult>(contents.records.at(1));
        QCOMPARE(r.seq, 2);
        QCOMPARE(r.entry, 1);
        QCOMPARE(r.outcome, TJournalOutcome::Refused);
        QCOMPARE(r.reason, refused(1).reason);
    }

    // A crash while the last record was being written leaves any part of it.
    void tornLastRecordIsIgnoredAndOverwritten_data()
    {
        QTest::addColumn<qsizetype>("kept");
        // Keeps 1 to m_lastLength - 1 bytes of the third record: 0 would leave a clean file and
        // m_lastLength a whole record.
        for (qsizetype kept = 1; kept < m_lastLength; ++kept)
            QTest::addRow("%lld of %lld bytes", qlonglong(kept), qlonglong(m_lastLength)) << kept;
    }
    void tornLastRecordIsIgnoredAndOverwritten()
    {
        QFETCH(qsizetype, kept);
        QVERIFY(QDir().mkpath(folder()));
        // Chopping m_lastLength - kept bytes leaves `kept` bytes of record 3, e.g. length 120 and
        // kept 1 chop 119.
        replaceContent(marchFile(), m_threeRecords.chopped(m_lastLength - kept));

        // The partial record must count neither as a record nor as damage.
        TJournal journal(folder());
        TJournal::TContents contents = journal.read();
        QCOMPARE(contents.damaged, QStringList());
        QCOMPARE(seqs(contents), (QList<qint64>{1, 2}));

        // The cut record was never confirmed: its number is given again.
        QCOMPARE(journal.append(report(QStringLiteral("4713"))), 3);
        // The re-read shows the new record where the partial bytes were.
        contents = journal.read();
        QCOMPARE(contents.damaged, QStringList());
        QCOMPARE(seqs(contents), (QList<qint64>{1, 2, 3}));
        QCOMPARE(std::get<TJournalEntry>(contents.records.at(2)).fields.mit, QStringLiteral("4713"));
        const QByteArray file = contentOf(marchFile());
        // validEnd equal to the file size means no stray bytes follow the last whole record, so
        // the torn bytes were overwritten and not left ahead of the new record.
        QCOMPARE(JournalFrame::scan(file).validEnd, file.size());
    }

    // A record changed on the disk with whole ones after it: the rest is read, the damage named.
    void damagedMiddleRecordIsReported_data()
    {
        QTest::addColumn<int>("offsetInRecord");
        QTest::newRow("length") << 0;
        QTest::newRow("checksum") << 5;
        QTest::newRow("payload") << 40;
    }
    void damagedMiddleRecordIsReported()
    {
        QFETCH(int, offsetInRecord);
        QByteArray content = m_threeRecords;
        // First byte of the second record, which is also the byte offset the damage text must
        // name.
        const qsizetype second = content.indexOf('\n') + 1;
        // Always changes the byte: a '9' becomes '8', anything else becomes '9'.
        content[second + offsetInRecord] = content.at(second + offsetInRecord) == '9' ? '8' : '9';
        QVERIFY(QDir().mkpath(folder()));
        replaceContent(marchFile(), content);

        TJournal journal(folder());
        TJournal::TContents contents = journal.read();
        // Record 3 is still read after the damaged record 2, which is left out of the records.
        QCOMPARE(seqs(contents), (QList<qint64>{1, 3}));
        QCOMPARE(contents.damaged.size(), 1);
        QVERIFY2(contents.damaged.at(0).contains(QStringLiteral("2025-03.journal, Byte %1").arg(second)),
                 qPrintable(contents.damaged.at(0)));

        // The damaged record stays for the office to see; the journal goes on behind it.
        QCOMPARE(journal.append(refused(3)), 4);
        contents = journal.read();
        QCOMPARE(seqs(contents), (QList<qint64>{1, 3, 4}));
        QCOMPARE(contents.damaged.size(), 1);
    }

    void sequenceRunsOnAcrossRestartsAndMonths()
    {
        // At 23:59 on 31 January the first records go to 2025-01.journal; the clock passes
        // midnight while the same journal is open, so record 4 starts 2025-02.journal, and
        // numbering goes on both within that object and in a new one.
        Clock::setFixed(moment(2025, 1, 31, 23, 59));
        QCOMPARE(TJournal(folder()).append(report(QStringLiteral("4711"))), 1);
        QCOMPARE(TJournal(folder()).append(refused(1)), 2);
        {
            TJournal journal(folder());
            QCOMPARE(journal.append(report(QStringLiteral("4712"))), 3);
            Clock::setFixed(moment(2025, 2, 1, 0, 1));
            QCOMPARE(journal.append(refused(3)), 4);
        }
        QCOMPARE(TJournal(folder()).append(report(QStringLiteral("4713"))), 5);
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("2025-01.journal"), QStringLiteral("2025-02.journal")}));
        QCOMPARE(seqs(TJournal(folder()).read()), (QList<qint64>{1, 2, 3, 4, 5}));
    }

    void readableByTheTerminalsAccountAlone()
    {
        QVERIFY(QDir().mkpath(folder()));
        // The folder is loosened to 0755 first, so the 0700 checked afterwards is the journal's
        // own doing and not a default of mkpath.
        QCOMPARE(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
        TJournal(folder()).append(report(QStringLiteral("4711")));
        QCOMPARE(modeOf(folder()), mode_t(0700));
        QCOMPARE(modeOf(marchFile()), mode_t(0600));
    }

    // On 14 March 2025 the journal keeps what lies after 14 February 2024.
    void removesMonthsOlderThanThirteen()
    {
        QVERIFY(QDir().mkpath(folder()));
        // Empty files, three named like months and one not; 2024-01 is the only month wholly
        // before the limit, and notes.txt must be left alone.
        for (const char *name : {"2024-01.journal", "2024-02.journal", "2025-02.journal", "notes.txt"})
            replaceContent(folder() + QLatin1Char('/') + QLatin1StringView(name), QByteArray());
        TJournal(folder()).append(report(QStringLiteral("4711")));
        // Sorted by name so directory order does not matter; the list also shows that append
        // created 2025-03.journal.
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("2024-02.journal"), QStringLiteral("2025-02.journal"),
                              QStringLiteral("2025-03.journal"), QStringLiteral("notes.txt")}));
    }

    // A folder that cannot be made, whoever the account is: its parent is a file.
    void failureToWriteIsAnError()
    {
        // A plain file named blocked, so no folder can be made under it.
        replaceContent(m_dir.filePath(QStringLiteral("blocked")), "x");
        TJournal journal(m_dir.filePath(QStringLiteral("blocked/journal")));
        QVERIFY_THROWS_EXCEPTION(EZmkError, journal.append(report(QStringLiteral("4711"))));
        // Reading a folder that does not exist yields no records instead of throwing.
        QCOMPARE(journal.read().records.size(), 0);
    }
};

// Runs on a QCoreApplication; the journal needs no GUI.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
