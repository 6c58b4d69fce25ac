/*
 * Inserts booking master data and bookings into a TestDatabase through parameterised statements,
 * and reads the booked rows back as comparable strings. Test times come from at(), which adds a
 * day offset and a clock time to a fixed Monday. Each add function fills only the columns the
 * tests vary and writes constants in the rest, such as the customer 'K1'. bookings() formats every
 * ZEITERFA row in start order, rounding hours through num() and showing NULL through text(), so a
 * test can compare all booked rows as one string list. failInsertsWhen uses fixed names for the
 * exception and the trigger it creates.
 */
#include "BookingFixture.h"

#include <cmath>

namespace BookingFixture {

namespace {
// Rounds to six decimals before printing with up to 12 significant digits, so floating-point noise
// collapses and expected strings stay short: 0.0366666… times 1e6 rounds to 36667, which prints as
// 0.036667. A NULL value converts to 0 and prints as "0".
QString num(const QVariant &v)
{
    return QString::number(std::round(v.toDouble() * 1e6) / 1e6, 'g', 12);
}

// NULL prints as "-" so a missing value is told apart from an empty string; byte arrays are
// decoded as UTF-8 explicitly instead of going through toString.
QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("-");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}
} // namespace

TDateTime montag()
{
    return DateTime::fromQDate(QDate(2026, 3, 2));
}

// Picks the format by length: "09:15" (five characters) is read as hh:mm, "09:15:30" as hh:mm:ss.
// TDateTime counts days, so the integer day adds whole days and at(1, "06:00") is the next day at
// six.
TDateTime at(int day, const char *time)
{
    const QString text = QString::fromLatin1(time);
    const QTime t = QTime::fromString(text, text.size() > 5 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    return montag() + day + DateTime::fromQTime(t);
}

void addEmployee(TestDatabase &db, const QString &miNumm)
{
    db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values (?, ?, '2020-01-01')",
            {miNumm, QString(QStringLiteral("Name ") + miNumm)});
}

// Only the date part of from is stored, so the plan takes effect from that day.
void addPlan(TestDatabase &db, const QString &miNumm, TDateTime from, const QString &schicht)
{
    db.exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, ?)",
            {miNumm, DateTime::toQDate(from), schicht});
}

// Always writes four break windows; QList::value returns a default Window {0, 0, false} for
// missing entries, so a shift given two windows stores zeros in the third and fourth. The order of
// values must match the column list of the insert.
void addShift(TestDatabase &db, const QString &schicht, int tag, double von, double bis, double ueVor,
              double ueNach, const QString &ueKennz, const QList<Window> &windows)
{
    QVariantList values{schicht, tag, von, bis};
    for (int n = 0; n < 4; ++n) {
        const Window w = windows.value(n);
        values << w.von << w.bis << (w.bezahlt ? 1 : 0);
    }
    values << ueVor << ueNach << ueKennz;
    db.exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ, SCP2VON, SCP2BIS, "
            "SCP2BEZ, SCP3VON, SCP3BIS, SCP3BEZ, SCP4VON, SCP4BIS, SCP4BEZ, SCUEVOR, SCUENACH, SCUEKENNZ) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
}

void addActivity(TestDatabase &db, const QString &taNumm, const QString &art, bool montage, const QString &wegZulage)
{
    db.exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAMONT, TAWEGZUL) values (?, ?, ?, 'K1', ?, ?)",
            {taNumm, QString(QStringLiteral("Tätigkeit ") + taNumm), art, montage ? 1 : 0, wegZulage});
}

void addAllowance(TestDatabase &db, const QString &kennz, const QString &einheit)
{
    db.exec("insert into TABZL (ZLKENNZ, ZLEINHEIT) values (?, ?)", {kennz, einheit});
}

// A null aNumm becomes a NULL column, which is how an offer without an order number is stored; an
// empty but non-null string would be stored as text instead.
void addOrder(TestDatabase &db, const QString &ofNumm, const QString &aNumm, const QString &montZulage)
{
    db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASFERTDAT, ASMONTZULG) values (?, ?, 'K1', '2026-12-31', ?)",
            {ofNumm, aNumm.isNull() ? QVariant() : QVariant(aNumm), montZulage});
}

// Both break columns start at 0. An empty remark is stored as NULL, which bookings() prints as
// "-".
void addBooking(TestDatabase &db, const QString &miNumm, TDateTime datum, double von, double bis, const QString &bemer)
{
    db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT, ZEBEMER) "
            "values (?, ?, ?, ?, 0, 0, 'X', ?)",
            {miNumm, DateTime::toQDate(datum), von, bis, bemer.isEmpty() ? QVariant() : QVariant(bemer)});
}

void setSetting(TestDatabase &db, const QString &name, const QString &wert)
{
    db.exec("insert into INIFILE (SECTION, NAME, WERT) values ('DEF_LOHN', ?, ?)", {name, wert});
}

// The condition is spliced verbatim into the trigger body with arg(), so it must be a valid
// condition in the database's trigger language.
void failInsertsWhen(TestDatabase &db, const QString &table, const QString &condition)
{
    db.exec("create exception E_TESTFEHLER 'Testfehler'");
    db.exec(QStringLiteral("create trigger T_TESTFEHLER for %1 before insert as begin if (%2) then exception "
                           "E_TESTFEHLER; end")
                .arg(table, condition));
}

// Rows are ordered by ZEANFANG alone; the selected columns map to the placeholders %1 to %9 in the
// same order.
QStringList bookings(TestDatabase &db)
{
    QStringList result;
    const auto rows = db.rows("select ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZEUESTDKZ, ZEZUKZ, ZEZUME, ZEOFNUMM, "
                              "ZEBEMER from ZEITERFA order by ZEANFANG");
    for (const QVariantList &r : rows) {
        result << QStringLiteral("%1-%2 p%3 pb%4 ue:%5 zl:%6/%7 of:%8 bem:%9")
                      .arg(num(r[0]), num(r[1]), num(r[2]), num(r[3]), text(r[4]), text(r[5]), num(r[6]),
                           text(r[7]), text(r[8]));
    }
    return result;
}

} // namespace BookingFixture
