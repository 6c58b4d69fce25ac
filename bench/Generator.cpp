/*
 * Fills the benchmark database with a synthetic three-year history inside one transaction that
 * run() commits at the end. It writes customers, the early and late shift definitions, 100000
 * orders and planned hours for every second order. Then, for each employee, it writes the roster,
 * attendance and bookings for every day, with today's attendance for those at work. The values
 * come from between() and chance(). m_statements points at a local Statements only while run()
 * executes, so the employee writers may run only from there.
 */
#include "bench/Generator.h"

#include "bench/BenchDb.h"

#include <QTime>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int Customers = 3000;
// Order indexes follow their opening date, so the lowest 93000 indexes, the oldest orders, are the
// closed ones.
constexpr int Orders = 100000;
// The oldest 93 % of the orders are closed.
constexpr int ClosedOrders = 93000;
// Generated employees get the numbers 2001 to 3988.
constexpr int GeneratedEmployees = 1988;
// The first generated employees have worked here for the whole three years and are at work
// on the day shift today: the crew of the shift change.
constexpr int Crew = 500;
constexpr int HistoryDays = 3 * 365;

const char *const Surnames[] = {"Huber", "Gruber", "Bauer", "Wagner", "Müller", "Pichler", "Steiner", "Moser",
                                "Mayer", "Hofer", "Leitner", "Berger", "Fuchs", "Eder", "Fischer", "Schmid",
                                "Winkler", "Weber", "Schwarz", "Maier", "Schneider", "Reiter", "Mayr", "Schmidt",
                                "Wimmer", "Egger", "Brunner", "Lang", "Baumgartner", "Auer", "Binder", "Lechner"};
const char *const FirstNames[] = {"Josef", "Anna", "Franz", "Maria", "Johann", "Elisabeth", "Karl", "Sabine",
                                  "Thomas", "Petra", "Stefan", "Eva", "Michael", "Monika", "Andreas", "Claudia",
                                  "Markus", "Birgit", "Christian", "Andrea", "Martin", "Susanne", "Georg", "Lisa"};
const char *const Departments[] = {"Schlosserei", "Schweißerei", "Montage", "Lackiererei", "Zuschnitt", "Lager"};
const char *const Trades[] = {"Stahlbau", "Landtechnik", "Fördertechnik", "Maschinenbau", "Bau", "Anlagenbau",
                              "Metallwaren", "Hallenbau", "Fahrzeugbau", "Gemeinde"};
const char *const Towns[][2] = {{"70469", "Stuttgart"}, {"6020", "Innsbruck"}, {"88131", "Lindau"},
                                {"87435", "Kempten"}, {"4020", "Linz"}, {"5020", "Salzburg"},
                                {"80331", "München"}, {"8010", "Graz"}, {"6900", "Bregenz"}, {"86150", "Augsburg"}};
const char *const Subjects[] = {"Geländer", "Treppe", "Rollenbahn", "Schutzgitter", "Wartungsbühne", "Vordach",
                                "Hallentor", "Podest", "Regalanlage", "Stahlträger", "Zaunanlage", "Rahmen"};
// Activities booked on orders, with the allowance each brings.
struct Work
{
    const char *taNumm;
    const char *allowance;
    const char *koNumm;
};
// The allowance decides the booked amount: STK books pieces, MON books a fixed amount and SCH
// books the hours worked.
const Work OrderWork[] = {{"10", nullptr, "FER"}, {"20", "SCH", "FER"}, {"25", "SCH", "FER"},
                          {"60", "MON", "MON"}, {"70", "STK", "FER"}};
const char *const InternalWork[] = {"50", "51"};

template <typename T, std::size_t N>
constexpr int count(const T (&)[N])
{
    return static_cast<int>(N);
}

// Wraps at midnight, so the shifted night time 30.0 becomes 06:00.
QTime timeOfHours(double hours)
{
    return QTime(0, 0).addMSecs(static_cast<int>(std::lround(hours * 3600000.0)) % 86400000);
}

// Rounds to two decimals, for example 7.1666 becomes 7.17.
double hundredths(double hours)
{
    return std::round(hours * 100.0) / 100.0;
}

// One shift of the workshop, in hours since midnight; night times twelve hours shifted.
struct Shift
{
    const char *code;
    double from, to;
    double unpaidFrom, unpaidTo;
    double paidFrom, paidTo;
    double overtimeAfter;
    const char *overtimeCode;
    bool night;
};
const Shift Shifts[] = {{"TAG", 7.0, 16.0, 12.0, 12.5, 9.0, 9.25, 17.0, "UE1", false},
                        {"FRUEH", 6.0, 14.5, 10.0, 10.5, 0, 0, 15.5, "UE1", false},
                        {"SPAET", 14.0, 22.5, 18.0, 18.5, 0, 0, 23.0, "UE1", false},
                        {"NACHT", 10.0, 18.0, 14.0, 14.5, 16.0, 16.25, 18.0, "UE2", true}};

const Shift &shiftOf(const QString &code)
{
    for (const Shift &s : Shifts) {
        if (code == QLatin1String(s.code))
            return s;
    }
    // Only the four codes in Shifts are known.
    throw std::logic_error("unknown shift");
}

} // namespace

// The three inserts repeated for every employee day, kept as one shared set of texts for the
// duration of run().
struct TGenerator::Statements
{
    const QString booking = QStringLiteral("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, "
                                           "ZEPAUBEZ, ZETARMTAT, ZEUESTDKZ, ZEZUKZ, ZEZUME, ZESTUECK, ZEOFNUMM) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString attendance =
        QStringLiteral("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT, MZGEHT) values (?, ?, ?, ?)");
    const QString roster = QStringLiteral("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, ?)");
};

TGenerator::TGenerator(TBenchDb &db, QDate today)
    : m_db(db), m_today(today), m_first(today.addDays(-HistoryDays))
{
}

QString TGenerator::employeeNumber(int index)
{
    return QString::number(2001 + index);
}

void TGenerator::insertRow(const QString &sql, const QVariantList &values)
{
    m_db.exec(sql, values);
}

// Customers come before the orders that name them, and orders come before the planned hours and
// bookings that name their offers.
void TGenerator::run()
{
    m_db.connection().startTransaction();
    Statements statements;
    m_statements = &statements;
    writeCustomers();
    writeShifts();
    writeOrders();
    writePlannedHours();
    writeEmployees();
    m_statements = nullptr;
    m_db.connection().commit();
}

// Customer numbers run from K2000 to K4999. About 90 % are active.
void TGenerator::writeCustomers()
{
    const QString q = QStringLiteral("insert into KUNDEN (KDNUMM, KDNAME1, KDNAME2, KDSTRAS, KDPLZ, KDORT, KDTEL1, KDAKTIV) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < Customers; ++i) {
        const auto &town = Towns[between(0, count(Towns) - 1)];
        insertRow(q, {QStringLiteral("K%1").arg(2000 + i),
                QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(Surnames[between(0, count(Surnames) - 1)]),
                                               QString::fromUtf8(Trades[between(0, count(Trades) - 1)]),
                                               chance(0.5) ? QStringLiteral("GmbH") : QStringLiteral("KG")),
                chance(0.3) ? QVariant(QStringLiteral("Werk %1").arg(between(1, 4))) : QVariant(),
                QStringLiteral("Industriestraße %1").arg(between(1, 120)), QString::fromUtf8(town[0]),
                QString::fromUtf8(town[1]), QStringLiteral("0%1 %2").arg(between(300, 899)).arg(between(10000, 99999)),
                chance(0.9) ? 1 : 0});
    }
}

// Each shift gets seven rows, one per weekday. On a weekend day the shift ends five hours after
// its start, has no unpaid break and uses the overtime code UE3. For example, FRUEH on day 1 runs
// 6.0 to 14.5 with a break from 10.0 to 10.5, a before-shift limit of 5.0 and an after-shift limit
// of 15.5. On day 6 it runs 6.0 to 11.0.
void TGenerator::writeShifts()
{
    const QString q = QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ, "
                             "SCP2VON, SCP2BIS, SCP2BEZ, SCUEVOR, SCUENACH, SCUEKENNZ) "
                             "values (?, ?, ?, ?, ?, ?, 0, ?, ?, 1, ?, ?, ?)");
    // The demo brings the day and the night shift; the early and the late shift rotate weekly.
    for (const Shift &s : Shifts) {
        if (qstrcmp(s.code, "FRUEH") != 0 && qstrcmp(s.code, "SPAET") != 0)
            continue;
        for (int day = 1; day <= 7; ++day) {
            const bool weekday = day <= 5;
            insertRow(q, {QString::fromLatin1(s.code), day, s.from, weekday ? s.to : s.from + 5, weekday ? s.unpaidFrom : 0.0,
                    weekday ? s.unpaidTo : 0.0, 0.0, 0.0, weekday ? s.from - 1 : 0.0,
                    weekday ? s.overtimeAfter : 0.0, weekday ? QStringLiteral("UE1") : QStringLiteral("UE3")});
        }
    }
}

// Orders come in at an even rate from three months before the history on; order i was
// opened on the day orderDay(i).
namespace {
// Spreads the orders linearly over the span, using integer division. With a span of 1185 days,
// order 50000 opens 592 days after the start.
QDate orderDay(QDate first, QDate today, int i)
{
    const QDate start = first.addDays(-90);
    return start.addDays(static_cast<qint64>(start.daysTo(today)) * i / Orders);
}
// Every index ending in 3, a tenth of all orders, stays an offer with no order number.
bool isOfferOnly(int i)
{
    return i % 10 == 3;
}
// For example, index 0 becomes OF0000001.
QString offerNumber(int i)
{
    return QStringLiteral("OF%1").arg(i + 1, 7, 10, QLatin1Char('0'));
}
} // namespace

// A closing date never falls after yesterday, and the production closing comes 0 to 10 days before
// it. A quarter of the open orders are production-closed, never after today.
void TGenerator::writeOrders()
{
    const QString q = QStringLiteral("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, "
                             "ASFERTABG, ASMONTZULG) values (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < Orders; ++i) {
        const QDate opened = orderDay(m_first, m_today, i);
        QVariant closed;
        QVariant productionClosed;
        if (i < ClosedOrders) {
            const QDate c = std::min(opened.addDays(between(30, 150)), m_today.addDays(-1));
            closed = c;
            productionClosed = c.addDays(-between(0, 10));
        } else if (chance(0.25)) {
            productionClosed = std::min(opened.addDays(between(10, 60)), m_today);
        }
        insertRow(q, {offerNumber(i),
                isOfferOnly(i) ? QVariant() : QVariant(QStringLiteral("A%1").arg(i + 1, 6, 10, QLatin1Char('0'))),
                QStringLiteral("K%1").arg(2000 + between(0, Customers - 1)),
                QStringLiteral("%1 %2 m").arg(QString::fromUtf8(Subjects[between(0, count(Subjects) - 1)]))
                    .arg(between(2, 40)),
                opened.addDays(between(20, 90)), closed, productionClosed,
                chance(0.3) ? QStringLiteral("MON") : QStringLiteral("...")});
    }
}

// Only even indexes get a row, 50000 in all, and the activity cycles through OrderWork. Closed
// orders are 70 to 130 % done, open ones 0 to 80 %.
void TGenerator::writePlannedHours()
{
    const QString q = QStringLiteral("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) "
                             "values (?, ?, ?, ?, ?)");
    for (int i = 0; i < Orders; i += 2) {
        const Work &w = OrderWork[(i / 2) % count(OrderWork)];
        const double planned = between(4, 80);
        const double done = planned * (i < ClosedOrders ? between(70, 130) : between(0, 80)) / 100.0;
        insertRow(q, {offerNumber(i), QString::fromLatin1(w.taNumm), QString::fromLatin1(w.koNumm), planned,
                hundredths(done)});
    }
}

// newest is the index of the order opened on the day. The pick goes back up to 90 days' worth of
// orders: with a span of 1185 days, that is up to 7594 indexes. An offer-only index ends in 3, so
// stepping back one lands on an index ending in 2, which is a real order.
QString TGenerator::orderOn(QDate day)
{
    // An order opened in the three months before the day, one that did become an order.
    const QDate start = m_first.addDays(-90);
    const qint64 span = start.daysTo(m_today);
    const int newest = static_cast<int>(start.daysTo(day) * Orders / span);
    int i = std::clamp(newest - between(0, static_cast<int>(90 * Orders / span)), 0, Orders - 1);
    if (isOfferOnly(i))
        i = std::max(0, i - 1);
    return offerNumber(i);
}

// For example, 10 gives a value between -1/6 and +1/6 hours.
double TGenerator::jitterHours(int maxMinutes)
{
    return between(-maxMinutes, maxMinutes) / 60.0;
}

// Generated indexes from Crew upward get a random hire day and a tenure of 36 to 475 days. Their
// leaving day is set to the day after their last working day, but only when that day falls before
// yesterday. Employees at work today get a start time between 06:50 and 07:05 and an attendance
// row with no end time. Rotating employees get their roster rows from writeEmployeeHistory
// instead.
void TGenerator::writeEmployees()
{
    const QString q = QStringLiteral("insert into MITARBEI (MINUMM, MINAME, MINAME2, MIURLAB, MIAUSTR, MITATSTART, "
                             "MIARBSTART) values (?, ?, ?, ?, ?, ?, ?)");
    const QDateTime sevenToday(m_today, QTime(7, 0));

    // The demo's staff get the same long history, up to the day before its own last bookings.
    for (int n = 1001; n <= 1011; ++n) {
        insertRow(m_statements->roster, {QString::number(n), m_first, QStringLiteral("TAG")});
        writeEmployeeHistory(QString::number(n), m_first, m_today.addDays(-2), false);
    }

    for (int i = 0; i < GeneratedEmployees; ++i) {
        const QString miNumm = employeeNumber(i);
        QDate hired = m_first;
        QDate last = m_today.addDays(-1);
        QVariant left;
        if (i >= Crew) {
            const int tenure = between(36, 475);
            hired = m_first.addDays(between(0, HistoryDays - 30));
            last = std::min(hired.addDays(tenure), m_today.addDays(-1));
            if (last < m_today.addDays(-1))
                left = last.addDays(1);
        }
        // Every tenth employee works in rotating shifts: early and late, or night and day.
        const bool rotating = i >= Crew && (i % 10 == 7 || i % 10 == 8);
        const bool atWork = left.isNull() && !rotating && (i < Crew || chance(0.6));
        const QDateTime start = i < Crew ? sevenToday : sevenToday.addSecs(between(-600, 300));
        insertRow(q, {miNumm,
                QStringLiteral("%1 %2").arg(QString::fromUtf8(Surnames[between(0, count(Surnames) - 1)]),
                                            QString::fromUtf8(FirstNames[between(0, count(FirstNames) - 1)])),
                QString::fromUtf8(Departments[between(0, count(Departments) - 1)]), hired, left,
                atWork ? QVariant(start) : QVariant(), atWork ? QVariant(start) : QVariant()});
        if (atWork)
            insertRow(m_statements->attendance, {miNumm, m_today, start.time(), QVariant()});
        if (!rotating)
            insertRow(m_statements->roster, {miNumm, hired, QStringLiteral("TAG")});
        writeEmployeeHistory(miNumm, hired, last, rotating);
    }
}

void TGenerator::writeEmployeeHistory(const QString &miNumm, QDate from, QDate to, bool rotating)
{
    // Employee numbers are index + 2001. So index 507, number 2508, rotates between night and day,
    // and index 508, number 2509, rotates between early and late.
    const bool nightRotation = miNumm.toInt() % 10 == 8;
    QString shift = QStringLiteral("TAG");
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        // The shift switches on the first day, then on each first of the month for night rotation
        // or each Monday for early and late. Starting from TAG, the first switch gives NACHT or
        // FRUEH. A roster row is written at each switch.
        if (rotating && (day == from || (nightRotation ? day.day() == 1 : day.dayOfWeek() == 1))) {
            if (nightRotation)
                shift = shift == u"NACHT" ? QStringLiteral("TAG") : QStringLiteral("NACHT");
            else
                shift = shift == u"FRUEH" ? QStringLiteral("SPAET") : QStringLiteral("FRUEH");
            insertRow(m_statements->roster, {miNumm, day, shift});
        }
        writeDay(miNumm, day, shift);
    }
}

void TGenerator::writeDay(const QString &miNumm, QDate day, const QString &shiftCode)
{
    const Shift &s = shiftOf(shiftCode);
    // STK books 5 to 80 pieces and the same amount. MON books 10.0. Any other allowance books the
    // hours less the unpaid break. A booking without an allowance on the night shift gets NAC with
    // 25.0. This includes activity 10 and internal work, but not the vacation booking, which is
    // made before any night check applies.
    const auto book = [&](double from, double to, double unpaid, double paid, const QString &taNumm,
                          const QVariant &overtime, const QVariant &ofNumm, const Work *work) {
        QVariant allowance;
        QVariant amount;
        QVariant pieces;
        if (work && work->allowance) {
            allowance = QString::fromLatin1(work->allowance);
            if (qstrcmp(work->allowance, "STK") == 0) {
                pieces = between(5, 80);
                amount = pieces;
            } else {
                amount = qstrcmp(work->allowance, "MON") == 0 ? 10.0 : hundredths(to - from - unpaid);
            }
        } else if (s.night) {
            allowance = QStringLiteral("NAC");
            amount = 25.0;
        }
        insertRow(m_statements->booking, {miNumm, day, hundredths(from), hundredths(to), unpaid, paid, taNumm, overtime,
                                    allowance, amount, pieces, ofNumm});
    };
    const auto someWork = [&](double from, double to, double unpaid, double paid, const QVariant &overtime) {
        // One booking in ten goes to internal work with no order. The rest go to an order opened
        // shortly before the day.
        if (chance(0.1)) {
            book(from, to, unpaid, paid, QString::fromLatin1(InternalWork[between(0, 1)]), overtime, {}, nullptr);
            return;
        }
        const Work &w = OrderWork[between(0, count(OrderWork) - 1)];
        book(from, to, unpaid, paid, QString::fromLatin1(w.taNumm), overtime, orderOn(day), &w);
    };

    const int weekday = day.dayOfWeek();
    // Sundays are never worked, and Saturdays only 4 % of the time: from 07:00 ± 5 minutes until
    // 12:00, booked as UE3.
    if (weekday == 7 || (weekday == 6 && !chance(0.04)))
        return;
    if (weekday == 6) {
        const double from = 7.0 + jitterHours(5);
        someWork(from, 12.0, 0, 0, QStringLiteral("UE3"));
        insertRow(m_statements->attendance, {miNumm, day, timeOfHours(from), QTime(12, 0)});
        return;
    }
    // Vacation days book activity 90 and write no attendance row.
    if (chance(0.09)) { // a vacation day
        book(7.0, 15.5, 0.5, 0, QStringLiteral("90"), {}, {}, nullptr);
        return;
    }
    if (chance(0.03)) // sick
        return;

    // Start and end vary by up to 10 minutes. In 15 % of days the end moves 0.5 to 2.5 hours past
    // overtimeAfter. dayEnd caps the regular bookings at overtimeAfter.
    const double from = hundredths(s.from + jitterHours(10));
    double to = hundredths(s.to + jitterHours(10));
    if (chance(0.15))
        to = hundredths(s.overtimeAfter + between(30, 150) / 60.0);
    const double dayEnd = std::min(to, s.overtimeAfter);
    const double paid = s.paidFrom > 0 ? s.paidTo - s.paidFrom : 0.0;
    // Either one booking carries the whole unpaid break, or two bookings split at it. In the split
    // case, the paid break goes to the half that contains it: for TAG, 9.0 falls in the morning
    // half, and for NACHT, 16.0 falls in the second half.
    if (chance(0.4)) {
        someWork(from, dayEnd, s.unpaidTo - s.unpaidFrom, paid, {});
    } else {
        someWork(from, s.unpaidFrom, 0, s.paidFrom > 0 && s.paidFrom < s.unpaidFrom ? paid : 0.0, {});
        someWork(s.unpaidTo, dayEnd, 0, s.paidFrom >= s.unpaidTo ? paid : 0.0, {});
    }
    // For NACHT, to and overtimeAfter both start at 18.0, so a late jitter such as to = 18.08
    // already gives a short UE2 booking.
    if (to > s.overtimeAfter)
        someWork(s.overtimeAfter, to, 0, 0, QString::fromLatin1(s.overtimeCode));
    // Bookings keep the shifted night hours, but attendance adds twelve, so 10.0 becomes 22:00 and
    // 18.0 becomes 06:00.
    const double clock = s.night ? 12.0 : 0.0;
    insertRow(m_statements->attendance, {miNumm, day, timeOfHours(from + clock), timeOfHours(to + clock)});
}
