// Whole dialogues in which the booking has to place a travel row, shorten a row beside it,
// divide a period over several orders, spread an entered break or round a night shift, each
// followed by the next report of the day, which must be accepted.

#include "support/DialogueFixture.h"

#include <QPushButton>
#include <QTest>

namespace {

QVariant at(int hour, int minute, int second = 0, int dayOffset = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(hour, minute, second));
}

// The booking rows as "start-end break allowance offer", in time order.
QStringList bookings(TDialogueFixture &f)
{
    QStringList result;
    for (const QVariantList &r : f.db.rows(QStringLiteral("select ZEANFANG, ZEENDE, ZEPAUSEN, ZEZUKZ, ZEOFNUMM "
                                                          "from ZEITERFA order by ZEANFANG"))) {
        result << QStringLiteral("%1-%2 p%3 %4 %5")
                      .arg(r[0].toDouble())
                      .arg(r[1].toDouble())
                      .arg(r[2].toDouble())
                      .arg(r[3].toString(), r[4].toString());
    }
    return result;
}

void setTolerance(TDialogueFixture &f, int minutes)
{
    for (const char *name : {"BDETOLANFA", "BDETOLENDE"})
        f.db.exec(QStringLiteral("insert into INIFILE (SECTION, NAME, WERT) values ('DEF_LOHN', ?, ?)"),
                  {QString::fromLatin1(name), QString::number(minutes)});
}

// Installation work 60 on order A100, whose installation allowance is MZ1 in hours; the
// activity's travel allowance WEG is paid per piece.
void arrangeInstallation(TDialogueFixture &f, const QVariant &tatStart)
{
    f.addEmployee(QStringLiteral("4711"), at(6, 0), tatStart);
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("60"), QStringLiteral("P"));
    f.db.exec(QStringLiteral("update TAETIGKE set TAMONT = 1, TAWEGZUL = 'WEG' where TANUMM = '60'"));
    f.db.exec(QStringLiteral("insert into TABZL (ZLKENNZ, ZLEINHEIT) values ('WEG', 'STK')"));
    f.db.exec(QStringLiteral("insert into TABZL (ZLKENNZ, ZLEINHEIT) values ('MZ1', 'STD')"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    f.db.exec(QStringLiteral("update AUFTRAG set ASMONTZULG = 'MZ1'"));
}

// A report of activity 60 or 20 on the given orders, ended with "+".
void report(TDialogueFixture &f, const QString &tat, const QStringList &orders, int pausen = -1)
{
    f.enter(QStringLiteral("4711"));
    f.enter(tat);
    for (int i = 0; i < orders.size(); ++i) {
        if (i > 0)
            f.click(TAnswerButton::WeitAuf);
        f.enter(orders.at(i));
    }
    // With several orders the break button is hidden; the scanned code still asks for the break.
    if (pausen > 0) {
        f.enter(QStringLiteral("PAUSEEING.S"));
        f.enter(QString::number(pausen));
    }
    f.enter(QStringLiteral("+"));
}

void addOpenHours(TDialogueFixture &f, const QString &ofNumm, double open)
{
    f.db.exec(QStringLiteral("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) "
                             "values (?, '20', 'K01', ?, 0)"),
              {ofNumm, open});
}

} // namespace

class TestDialogueNextReport : public QObject
{
    Q_OBJECT

private slots:
    void travelRowOfAShortInstallation();
    void rowShortenedForTheTravelRow();
    void partsEndAtTheReport();
    void enteredBreakOverTwoOrders();
    void nightShiftPulledToTheShift();
};

void TestDialogueNextReport::travelRowOfAShortInstallation()
{
    TDialogueFixture f;
    arrangeInstallation(f, at(14, 0));
    TDialogueFixture::setNow(TDialogueFixture::today(14, 2));
    report(f, QStringLiteral("60"), {QStringLiteral("A100")});
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f), QStringList{QStringLiteral("14-14.03 p0 MZ1 O100")});

    TDialogueFixture::setNow(TDialogueFixture::today(15, 0));
    report(f, QStringLiteral("60"), {QStringLiteral("A100")});
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f), (QStringList{QStringLiteral("14-14.03 p0 MZ1 O100"), QStringLiteral("14.03-14.95 p0 MZ1 O100"),
                                       QStringLiteral("14.95-15 p0 WEG O100")}));
    QCOMPARE(f.thankYouShown(), 2);
}

void TestDialogueNextReport::rowShortenedForTheTravelRow()
{
    TDialogueFixture f;
    arrangeInstallation(f, at(12, 5, 24));
    TDialogueFixture::setNow(TDialogueFixture::today(12, 31, 12));
    report(f, QStringLiteral("60"), {QStringLiteral("A100")});
    QCOMPARE(f.message(), QString());
    // The break of the shortened row is its own length at most: the shift's break window
    // 12:00 to 12:30 covers all of it, and the rest of the window lies in the travel row.
    QCOMPARE(bookings(f), (QStringList{QStringLiteral("12.09-12.47 p0.38 MZ1 O100"),
                                       QStringLiteral("12.47-12.52 p0.03 WEG O100")}));

    TDialogueFixture::setNow(TDialogueFixture::today(13, 31, 12));
    report(f, QStringLiteral("60"), {QStringLiteral("A100")});
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f).size(), 4);
    QCOMPARE(f.thankYouShown(), 2);
}

void TestDialogueNextReport::partsEndAtTheReport()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    for (const char *n : {"1", "2", "3"}) {
        const QString nr = QString::fromLatin1(n);
        f.addOrder(QStringLiteral("O") + nr, QStringLiteral("A") + nr);
        addOpenHours(f, QStringLiteral("O") + nr, 1);
    }
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0, 36));
    report(f, QStringLiteral("20"), {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f), (QStringList{QStringLiteral("8-8.34 p0 ... O1"), QStringLiteral("8.34-8.67 p0 ... O2"),
                                       QStringLiteral("8.67-9.01 p0 ... O3")}));

    TDialogueFixture::setNow(TDialogueFixture::today(10, 0));
    report(f, QStringLiteral("20"), {QStringLiteral("A1")});
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f).last(), QStringLiteral("9.01-10 p0 ... O1"));
    QCOMPARE(f.thankYouShown(), 2);
}

void TestDialogueNextReport::enteredBreakOverTwoOrders()
{
    TDialogueFixture f({QStringLiteral("/pau_eingabe")});
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O1"), QStringLiteral("A1"));
    f.addOrder(QStringLiteral("O2"), QStringLiteral("A2"));
    addOpenHours(f, QStringLiteral("O1"), 1);
    addOpenHours(f, QStringLiteral("O2"), 3);
    TDialogueFixture::setNow(TDialogueFixture::today(12, 0));
    report(f, QStringLiteral("20"), {QStringLiteral("A1"), QStringLiteral("A2")}, 90);
    QCOMPARE(f.message(), QString());
    // The 90 minutes once, in proportion to the parts of 1 and 3 hours.
    QCOMPARE(bookings(f), (QStringList{QStringLiteral("8-9 p0.375 ... O1"), QStringLiteral("9-12 p1.125 ... O2")}));

    TDialogueFixture::setNow(TDialogueFixture::today(13, 0));
    report(f, QStringLiteral("20"), {QStringLiteral("A1")});
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f).last(), QStringLiteral("12-13 p0.5 ... O1"));
    QCOMPARE(f.thankYouShown(), 2);
}

void TestDialogueNextReport::nightShiftPulledToTheShift()
{
    TDialogueFixture f({QStringLiteral("/n2100")});
    f.addEmployee(QStringLiteral("4711"), at(21, 55, 0, -1), at(21, 55, 0, -1));
    f.addActivity(QStringLiteral("90"), QStringLiteral("I"));
    // 22:00 to 06:00 with a break from 02:00 to 02:30, held twelve hours shifted.
    for (int day = 1; day <= 7; ++day)
        f.db.exec(QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ) "
                                 "values ('NACHT', ?, 10, 18, 14, 14.5, 0)"),
                  {day});
    f.db.exec(QStringLiteral("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('4711', ?, 'NACHT')"),
              {QDate::currentDate().addDays(-60)});
    setTolerance(f, 10);

    TDialogueFixture::setNow(TDialogueFixture::today(2, 0));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("90"));
    f.enter(QStringLiteral("+"));
    QCOMPARE(f.message(), QString());
    // The clock-in five minutes before the shift is pulled to its start.
    QCOMPARE(bookings(f), QStringList{QStringLiteral("10-14 p0 ... ")});

    TDialogueFixture::setNow(TDialogueFixture::today(6, 5));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("90"));
    f.enter(QStringLiteral("/"));
    QCOMPARE(f.message(), QString());
    // The end of the working day five minutes after the shift is pulled to its end.
    QCOMPARE(bookings(f), (QStringList{QStringLiteral("10-14 p0 ... "), QStringLiteral("14-18 p0.5 ... ")}));
    QCOMPARE(f.thankYouShown(), 2);
}

QTEST_MAIN(TestDialogueNextReport)
#include "tst_dialogue_next_report.moc"
