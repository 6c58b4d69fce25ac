// zmk4 --journal, run as the office runs it: every entry of the terminal's journal with its
// answers and results, or with "offen" only those not booked, without a window.
#include "common/Clock.h"
#include "journal/Journal.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets only the order and offer numbers; the second order in initTestCase has an empty order
// number, which the listing shows as "2. Angebot O200" without an order part.
TAuftrag order(const QString &aNumm, const QString &ofNumm)
{
    TAuftrag a;
    a.ANumm = aNumm;
    a.OfNumm = ofNumm;
    return a;
}

// Every moment falls on one fixed day, so the dates in the expected listing lines do not depend on
// the day the test runs.
TDateTime moment(int hour, int minute)
{
    return DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 14), QTime(hour, minute)));
}

// Every entry gets the same terminal and the same 11:30 stamps, so the "Terminal" and "Ende" lines
// expected for entry 1 read the same for each entry.
TJournalEntry entry(TJournalKind kind, const QString &mit)
{
    TJournalEntry e;
    e.terminal = QStringLiteral("werk1");
    e.written = moment(11, 30);
    e.kind = kind;
    e.fields.mit = mit;
    e.fields.ScanZeit = moment(11, 30);
    e.scanned = moment(11, 30);
    return e;
}

// The argument of is the number of the journal record this result answers, and the 11:31 stamp is
// the time the listing prints in parentheses after each "Ergebnis".
TJournalResult result(qint64 of, TJournalOutcome outcome, const QString &reason = {})
{
    return TJournalResult{.entry = of, .written = moment(11, 31), .outcome = outcome, .reason = reason};
}

} // namespace

class TestJournalCommand : public QObject
{
    Q_OBJECT

private:
    // Passed to the program as XDG_DATA_HOME, so it reads the journal that initTestCase writes
    // under zmk4/journal in this directory.
    QTemporaryDir m_data;

    // The program's standard output; its exit status must be 0.
    QString run(const QStringList &arguments)
    {
        // Removing DISPLAY and QT_QPA_PLATFORM makes the command run without a window system. On a
        // timeout after 60 s, a crash or a non-zero exit code, the exit code and standard error
        // are returned in place of the output. The checks then fail on that text and print it.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZMK4_PROGRAM), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(QString::fromUtf8(process.readAllStandardError()));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        Clock::setFixed(moment(11, 30));
        TJournal journal(m_data.filePath(QStringLiteral("zmk4/journal")));
        TJournalEntry report = entry(TJournalKind::Report, QStringLiteral("1001"));
        report.fields.tat = QStringLiteral("20");
        report.fields.auf = {order(QStringLiteral("A100"), QStringLiteral("O100")),
                             order(QString(), QStringLiteral("O200"))};
        report.fields.PausenDauer = 15;
        report.fields.ZeiterfaMemo = QStringLiteral("Säge getauscht");
        report.fields.MiTatStart = moment(7, 0);
        report.MiArbStart = moment(6, 45);
        // append numbers results as well as entries, so the entries get 1, 3, 5 and 8: entry 5 is
        // followed by two results, 6 and 7.
        QCOMPARE(journal.append(report), 1);
        journal.append(result(1, TJournalOutcome::Booked));
        QCOMPARE(journal.append(entry(TJournalKind::ReportArbEnde, QStringLiteral("1002"))), 3);
        journal.append(result(3, TJournalOutcome::Refused, QStringLiteral("Für diese Zeit existieren bereits Zeiterfassungseinträge !")));
        QCOMPARE(journal.append(entry(TJournalKind::ClockIn, QStringLiteral("1003"))), 5);
        journal.append(result(5, TJournalOutcome::Unknown, QStringLiteral("Keine Verbindung zur Datenbank.")));
        journal.append(result(5, TJournalOutcome::Booked));
        QCOMPARE(journal.append(entry(TJournalKind::ClockInByHand, QStringLiteral("1004"))), 8);
        Clock::setSource({});
    }

    void listsEveryEntryWithItsAnswers()
    {
        const QString out = run({QStringLiteral("--journal")});
        // Each text is looked up on its own, so only lines joined in one literal have to appear in
        // that order. "4 Einträge" counts entries, not results.
        for (const char *expected : {
                 "Eintrag 1: Meldung\n",
                 "  Personalnummer:   1001\n",
                 "  Terminal:         werk1\n",
                 "  Ende:             14.03.2025 11:30:00\n",
                 "  Tätigkeit:        20\n",
                 "  Aufträge:         1. Auftrag A100 (Angebot O100)\n"
                 "                    2. Angebot O200\n",
                 "  Pause:            15 min\n",
                 "  Bemerkung:        Säge getauscht\n",
                 "  Tätigkeit seit:   14.03.2025 07:00:00\n",
                 "  Arbeit seit:      14.03.2025 06:45:00\n",
                 "  Ergebnis:         gebucht (14.03.2025 11:31:00)\n",
                 "Eintrag 3: Meldung mit Arbeitsende\n",
                 "  Ergebnis:         abgelehnt (14.03.2025 11:31:00): Für diese Zeit existieren bereits Zeiterfassungseinträge !\n",
                 "Eintrag 5: Kommen\n",
                 "  Ergebnis:         ungewiss (14.03.2025 11:31:00): Keine Verbindung zur Datenbank.\n"
                 "  Ergebnis:         gebucht (14.03.2025 11:31:00)\n",
                 "Eintrag 8: Kommen mit Zeit von Hand\n",
                 "  Ergebnis:         keines (offen)\n",
                 "4 Einträge\n",
             })
            QVERIFY2(out.contains(QString::fromUtf8(expected)), qPrintable(out));
    }

    void listsOnlyWhatIsOpenOrRefused()
    {
        // Entry 5's last result is "gebucht", after the "ungewiss" one, so it is left out like
        // entry 1. Entry 3 is refused and entry 8 has no result, which makes the two listed.
        const QString out = run({QStringLiteral("--journal"), QStringLiteral("offen")});
        QVERIFY2(out.contains(QStringLiteral("Eintrag 3: Meldung mit Arbeitsende\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Eintrag 8: Kommen mit Zeit von Hand\n")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("Eintrag 1:")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("Eintrag 5:")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("2 Einträge offen oder abgelehnt\n")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestJournalCommand)
#include "tst_journalcommand.moc"
