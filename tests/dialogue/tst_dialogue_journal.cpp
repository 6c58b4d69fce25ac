// Every booking of the dialogue is in the journal with every answer before anything is written,
// and its result after it: booked, or refused with the text the employee read. Without a journal
// that can be written, nothing is booked.
#include "support/DialogueFixture.h"

#include "dialogue/AnswerButton.h"
#include "journal/Journal.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A Friday, on which the shift plan has a day shift.
const QDate kDay(2025, 3, 14);

// Builds a moment on the pinned Friday, so every expected time below is the same whatever day the
// test runs.
QDateTime at(int hour, int minute)
{
    return QDateTime(kDay, QTime(hour, minute));
}

// The same moment as a TDateTime, the form in which setNow takes the clock and the journal entry
// holds its times.
TDateTime moment(int hour, int minute)
{
    return DateTime::fromQDateTime(at(hour, minute));
}

// Reads back what the dialogue wrote into the default journal folder; records come in write order,
// the entry first and its result second.
TJournal::TContents journal()
{
    return TJournal(TJournal::defaultFolder()).read();
}

// Booking rows in start order; the tests use only their count, and zero shows that nothing reached
// ZEITERFA.
QList<QVariantList> bookings(TDialogueFixture &f)
{
    return f.db.rows(QStringLiteral("select ZEANFANG, ZEENDE, ZEOFNUMM from ZEITERFA order by ZEANFANG"));
}

// Work start and activity start of employee 4711; index 1, the activity start, is what a booking
// moves.
QList<QVariantList> employeeRow(TDialogueFixture &f)
{
    return f.db.rows(QStringLiteral("select MIARBSTART, MITATSTART from MITARBEI where MINUMM = '4711'"));
}

// A company with one employee at work since 07:00 on a report activity and two orders.
void setUpCompany(TDialogueFixture &f, bool atWork)
{
    // With atWork false both starts stay null, so the personnel number leads to clock-in; with
    // true both are 07:00 and the dialogue asks for an activity.
    f.addEmployee(QStringLiteral("4711"), atWork ? QVariant(at(7, 0)) : QVariant(), atWork ? QVariant(at(7, 0)) : QVariant());
    f.addShiftPlan(QStringLiteral("4711"));
    // The plan runs from before the pinned day.
    f.db.exec(QStringLiteral("update DIENSTPL set DPDATUM = ?"), {kDay.addDays(-60)});
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O1"), QStringLiteral("A1"));
    f.addOrder(QStringLiteral("O2"), QStringLiteral("A2"));
    // 11:30 is the scan moment journaled in every row, even when a hand-entered clock-in makes
    // ScanZeit 07:15.
    TDialogueFixture::setNow(moment(11, 30));
}

// Only the two answer codes returned by answerCode are clicked as buttons; every other string is
// typed, including "+" and "*".
void give(TDialogueFixture &f, const QStringList &inputs)
{
    for (const QString &input : inputs) {
        if (input == answerCode(TAnswerButton::Arbeitsende))
            f.click(TAnswerButton::Arbeitsende);
        else if (input == answerCode(TAnswerButton::ArbBegEingabe))
            f.click(TAnswerButton::ArbBegEingabe);
        else
            f.enter(input);
    }
}

} // namespace

// Lets TJournalKind be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(TJournalKind)

class TestDialogueJournal : public QObject
{
    Q_OBJECT

private slots:
    void bookingIsJournaledWithItsResult_data()
    {
        QTest::addColumn<bool>("atWork");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<TJournalKind>("kind");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("byHand");

        // "*" asks for a further order and "+" confirms, so the entry lists A1 then A2 on activity
        // 20.
        QTest::newRow("report on two orders") << true << QStringList{"4711", "20", "A1", "*", "A2", "+"}
                                              << TJournalKind::Report << QStringList{"A1", "A2"} << at(11, 30) << false;
        // Arbeitsende ends the working day as well, so afterwards the activity start is null and
        // is read as -1.0.
        QTest::newRow("report ending the day") << true << QStringList{"4711", "20", "A2", answerCode(TAnswerButton::Arbeitsende)}
                                               << TJournalKind::ReportArbEnde << QStringList{"A2"} << at(11, 30) << false;
        // Clock-in has no activity and no orders, so the entry's tat stays empty.
        QTest::newRow("clock-in by Ja") << false << QStringList{"4711", "+"} << TJournalKind::ClockIn << QStringList{}
                                        << at(11, 30) << false;
        // Hour "07" and minute "15" entered by hand give ScanZeit 07:15, while the scan moment
        // stays 11:30 and byHand is true.
        QTest::newRow("clock-in by hand")
            << false << QStringList{"4711", answerCode(TAnswerButton::ArbBegEingabe), "07", "15        +"}
            << TJournalKind::ClockInByHand << QStringList{} << at(7, 15) << true;
    }
    void bookingIsJournaledWithItsResult()
    {
        QFETCH(bool, atWork);
        QFETCH(QStringList, inputs);
        QFETCH(TJournalKind, kind);
        QFETCH(QStringList, orders);
        QFETCH(QDateTime, time);
        QFETCH(bool, byHand);
        // "/ab_eingabe" turns on the work-start input button that the last data row clicks.
        TDialogueFixture f({QStringLiteral("/ab_eingabe")});
        setUpCompany(f, atWork);

        give(f, inputs);
        QCOMPARE(f.message(), QString());
        QCOMPARE(f.thankYouShown(), 1);

        const TJournal::TContents contents = journal();
        QCOMPARE(contents.damaged, QStringList());
        // Exactly two records: the entry written before the booking and the result written after
        // it.
        QCOMPARE(contents.records.size(), 2);
        const TJournalEntry &e = std::get<TJournalEntry>(contents.records.at(0));
        QCOMPARE(e.kind, kind);
        QCOMPARE(e.terminal, QSysInfo::machineHostName());
        QCOMPARE(e.fields.mit, QStringLiteral("4711"));
        QCOMPARE(e.scanned, moment(11, 30));
        QCOMPARE(DateTime::toQDateTime(e.fields.ScanZeit), time);
        QCOMPARE(e.byHand, byHand);
        QCOMPARE(e.fields.tat, orders.isEmpty() ? QString() : QStringLiteral("20"));
        QStringList journaled;
        for (const TAuftrag &a : e.fields.auf)
            journaled << a.ANumm;
        QCOMPARE(journaled, orders);
        // -1 means no break was entered; the same value marks absent start times.
        QCOMPARE(e.fields.PausenDauer, -1);
        QCOMPARE(e.fields.MiTatStart, atWork ? moment(7, 0) : -1.0);
        QCOMPARE(e.MiArbStart, atWork ? moment(7, 0) : -1.0);

        const TJournalResult &r = std::get<TJournalResult>(contents.records.at(1));
        // The result refers to its entry through the entry's sequence number.
        QCOMPARE(r.entry, e.seq);
        QCOMPARE(r.outcome, TJournalOutcome::Booked);
        QCOMPARE(r.reason, QString());
        // Booked is what the database holds: the employee's activity start moved as journaled.
        const TDateTime after = kind == TJournalKind::ReportArbEnde ? -1.0 : e.fields.ScanZeit;
        const QVariant tatStart = employeeRow(f).at(0).at(1);
        QCOMPARE(tatStart.isNull() ? -1.0 : DateTime::fromQDateTime(tatStart.toDateTime()), after);
    }

    // Another terminal recorded the employee meanwhile: refused, with the text he read.
    void refusedBookingKeepsItsReason()
    {
        TDialogueFixture f;
        setUpCompany(f, true);
        // The dialogue stops at the completion question, before the "+" that books.
        give(f, {"4711", "20", "A1"});
        // Moving MITATSTART to 09:00 between the order and the confirmation makes the stored state
        // differ from what the dialogue read, so the booking at "+" is refused.
        f.db.exec(QStringLiteral("update MITARBEI set MITATSTART = ? where MINUMM = '4711'"), {at(9, 0)});
        f.enter(QStringLiteral("+"));
        QCOMPARE(f.thankYouShown(), 0);
        QVERIFY(!f.message().isEmpty());

        const TJournal::TContents contents = journal();
        QCOMPARE(contents.records.size(), 2);
        const TJournalResult &r = std::get<TJournalResult>(contents.records.at(1));
        QCOMPARE(r.entry, JournalRecord::seq(contents.records.at(0)));
        QCOMPARE(r.outcome, TJournalOutcome::Refused);
        // The refusal reason is exactly the text shown in the message window.
        QCOMPARE(r.reason, f.message());
        QCOMPARE(bookings(f).size(), 0);
    }

    // A data folder that cannot hold the journal: the input is refused as a failed booking is,
    // and nothing reaches the database.
    void unwritableJournalRefusesTheBooking()
    {
        TDialogueFixture f;
        setUpCompany(f, true);
        // An empty file named zmk4 is created in the data folder; with it in place the journal
        // cannot be written, as the assertions below show.
        QVERIFY(QDir().mkpath(f.installation.dataFolder()));
        QFile blocker(f.installation.dataFolder() + QStringLiteral("/zmk4"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Snapshot of both start columns, to show that the refused booking leaves the employee row
        // as it was.
        const QList<QVariantList> before = employeeRow(f);

        give(f, {"4711", "20", "A1", "+"});
        QCOMPARE(f.message(), QStringLiteral("Die Buchung kann nicht gespeichert werden (Journal). Bitte im Büro melden."));
        QCOMPARE(f.thankYouShown(), 0);
        // The dialogue is back at the first question, as after any failed booking.
        QCOMPARE(f.state(), 1);
        QCOMPARE(bookings(f).size(), 0);
        QCOMPARE(employeeRow(f), before);
    }
};

QTEST_MAIN(TestDialogueJournal)
#include "tst_dialogue_journal.moc"
