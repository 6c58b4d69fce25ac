/*
 * Runs the terminal's own statements through a separate client as the benchmark's floor. Each
 * operation opens one transaction. Reads go through reading, which points m_transaction at a
 * read-only transaction for the duration of its lambda and commits it afterwards. book and clockIn
 * open a write transaction with a lock timeout and commit once. rows and field run only inside
 * m_transaction. The open-orders search keeps its own read transaction and cursor in m_searchRead
 * and m_search across calls until endSearch commits them; the other searches and detach end it
 * first.
 */
#include "bench/Floor.h"

#include <QScopeGuard>

#include <stdexcept>

namespace {

// The terminal's statements, as its data module and booking engine have them.
const QString Employee = QStringLiteral(
    "select * from MITARBEI where (MIAUSTR is NULL or (MIAUSTR > 'TODAY')) and MINUMM = ? order by MINUMM rows 1");
const QString LockEmployee = QStringLiteral("select MITATSTART from MITARBEI where MINUMM = ? with lock");
const QString Setting = QStringLiteral("select WERT from INIFILE where SECTION = ? and NAME = ?");
const QString Roster = QStringLiteral(
    "select first 1 DPSCHICHT from DIENSTPL where DPMINUMM = ? and DPDATUM <= ? order by DPDATUM desc");
const QString ShiftOfToday = QStringLiteral("select DPSCHICHT from DIENSTPL where DPMINUMM = ? and DPDATUM = "
                                            "(select max(DPDATUM) from DIENSTPL where DPDATUM <= 'TODAY' and DPMINUMM = ?)");
const QString Shift = QStringLiteral(
    "select SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ, SCP2VON, SCP2BIS, SCP2BEZ, SCP3VON, SCP3BIS, SCP3BEZ, "
    "SCP4VON, SCP4BIS, SCP4BEZ, SCUEVOR, SCUENACH, SCUEKENNZ, SCKERNANF, SCKERNEND from SCHICHTEN "
    "where SCSCHICHT = ? and SCTAG = ?");
const QString ShiftEnd = QStringLiteral("select SCVON, SCBIS from SCHICHTEN where SCSCHICHT = ? and SCTAG = ?");
const QString Bookings = QStringLiteral("select * from ZEITERFA where ZEMINUMM = ? and ZEAUFZDAT = ? order by ZEANFANG");
const QString Sums = QStringLiteral(
    "select (select sum(ZEENDE - ZEANFANG - ZEPAUSEN) from ZEITERFA where ZEMINUMM = MINUMM and ZEAUFZDAT >= ? "
    "and ZEAUFZDAT <= ?) as WOCHE, (select sum(ZEENDE - ZEANFANG - ZEPAUSEN) from ZEITERFA where ZEMINUMM = ? "
    "and ZEAUFZDAT = ?) as TAG from MITARBEI where MINUMM = ?");
const QString Vacation = QStringLiteral(
    "select (select ANSPRUCH from CALCURLAUB(MINUMM, MIURLAB, CURRENT_DATE)) as URL from MITARBEI where MINUMM = ?");
const QString Activity = QStringLiteral("select * from TAETIGKE where TANUMM = ? order by TANUMM rows 1");
const QString Order = QStringLiteral("select AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, KDNAME1 "
                                     "from AUFTRAG join KUNDEN on (AKDNUMM = KDNUMM) where ANUMM = ?");
const QString PlannedTotals =
    QStringLiteral("select sum(ASSOLLSTD) as SOLL, sum(ASISTSTD) as IST from AUFSSTD where ASOFNUMM = ?");
const QString Planned =
    QStringLiteral("select * from AUFSSTD where ASOFNUMM = ? and ASRMTAT = ? order by ASOFNUMM, ASRMTAT rows 1");
const QString InsertBooking = QStringLiteral(
    "insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT, ZEBEMER, ZEUESTDKZ, "
    "ZEZUKZ, ZEZUME, ZESTUECK, ZEOFNUMM) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString AddActualHours =
    QStringLiteral("update AUFSSTD set ASISTSTD = ASISTSTD + ? where ASOFNUMM = ? and ASRMTAT = ?");
const QString NextActivity =
    QStringLiteral("update MITARBEI set MITATSTART = ?, MIZTLASTTS = current_timestamp where MINUMM = ?");
const QString WorkStart = QStringLiteral(
    "update MITARBEI set MITATSTART = ?, MIARBSTART = ?, MIZTLASTTS = current_timestamp where MINUMM = ?");
const QString OpenArrivals =
    QStringLiteral("select count(*) from MIZEIT where MZMINUMM = ? and MZDATUM = ? and MZGEHT is null");
const QString Arrival = QStringLiteral("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT, MZKENNZ) values (?, ?, ?, ?)");
const QString Departure = QStringLiteral(
    "update MIZEIT set MZGEHT = ? where MZMINUMM = ? and MZDATUM = ? and MZGEHT is NULL");
const QString OpenOrders = QStringLiteral("select AOFNUMM, ANUMM, AKDNUMM, ASGEGENST from AUFTRAG "
                                          "where (ASABGESCHL is NULL and ANUMM is not NULL) order by ASABGESCHL, ANUMM");
const QString OpenOrdersStartingWith = QStringLiteral(
    "select AOFNUMM, ANUMM, AKDNUMM, ASGEGENST from AUFTRAG where (ASABGESCHL is NULL and ANUMM is not NULL "
    "and ANUMM || '' starting with ?) order by ASABGESCHL, ANUMM");
const QString OpenOrdersContaining = QStringLiteral(
    "select AOFNUMM, ANUMM, AKDNUMM, ASGEGENST from AUFTRAG where (ASABGESCHL is NULL and ANUMM is not NULL and "
    "(UPPER(ANUMM) like cast(? as varchar(8000)) escape '\\' or UPPER(AOFNUMM) like cast(? as varchar(8000)) "
    "escape '\\' or UPPER(AKDNUMM) like cast(? as varchar(8000)) escape '\\' or UPPER(ASGEGENST) like "
    "cast(? as varchar(8000)) escape '\\')) order by ASABGESCHL, ANUMM");
// Rows the search grid reads at a time.
constexpr int Batch = 200;
// Given to every write transaction as its lock timeout, in seconds.
constexpr int LockTimeoutSeconds = 5;

// Hours since midnight as a decimal, e.g. 07:30 becomes 7.5. The date part is dropped.
double hoursOf(const QDateTime &moment)
{
    return moment.time().msecsSinceStartOfDay() / 3600000.0;
}

} // namespace

TFloor::TFloor(const TFloorParams &params) : m_params(params) {}

void TFloor::attach()
{
    m_client.attach(m_params);
}

qint64 TFloor::attachmentId()
{
    // Asked of the attachment itself: a statement would start a transaction, which would count.
    if (m_attachmentId < 0 && m_client.isAttached())
        m_attachmentId = m_client.attachmentId();
    return m_attachmentId;
}

void TFloor::detach()
{
    endSearch();
    m_client.detach();
    m_attachmentId = -1;
}

QList<QVariantList> TFloor::rows(const QString &sql, const QVariantList &values, int limit)
{
    // m_transaction is set only inside reading, book and clockIn, and cleared when they leave.
    if (!m_transaction)
        throw std::logic_error("a statement of the floor outside its transaction");
    TFloorClient::TStatement &statement = m_client.statement(sql, *m_transaction);
    statement.execute(*m_transaction, values);
    QList<QVariantList> result;
    if (!statement.isSelect())
        return result;
    QVariantList fetched;
    // A negative limit reads every row. Otherwise at most limit rows are fetched, e.g. Batch's
    // 200, and the cursor is closed even if rows remain.
    while ((limit < 0 || result.size() < limit) && statement.fetch(fetched))
        result << fetched;
    statement.closeCursor();
    return result;
}

QVariant TFloor::field(const QString &sql, const QVariantList &values, const QString &name)
{
    const QVariantList fetched = row(sql, values);
    // The column index is looked up on the same statement row just ran, so it matches the fetched
    // values.
    return fetched.value(m_client.statement(sql, *m_transaction).column(name));
}

template <class F> void TFloor::reading(F &&reads)
{
    // The scope guard clears m_transaction on every exit, including a throw from reads. commit is
    // reached only when reads returns.
    TFloorClient::TTransaction read(m_client, TFloorClient::TKind::Read);
    m_transaction = &read;
    const auto leave = qScopeGuard([this] { m_transaction = nullptr; });
    reads();
    read.commit();
}

void TFloor::panel(const QString &miNumm, const QDateTime &at)
{
    const QDate day = at.date();
    row(Employee, {miNumm});
    // The week starts on Monday: for a Wednesday (dayOfWeek 3) the first bound is day.addDays(-2).
    row(Sums, {day.addDays(1 - day.dayOfWeek()), day, miNumm, day, miNumm});
}

QList<QVariantList> TFloor::day(const QString &miNumm, const QDate &date)
{
    // Three settings are read one at a time, each from the section DEF_LOHN.
    for (const char *name : {"BDETOLANFA", "BDETOLENDE", "BDEIMMERRUNDEN"})
        row(Setting, {QStringLiteral("DEF_LOHN"), QString::fromLatin1(name)});
    // The shift of the latest roster entry on or before the date. With no entry, value(0) gives an
    // empty string for the Shift lookup.
    const QString shift = row(Roster, {miNumm, date}).value(0).toString();
    row(Shift, {shift, date.dayOfWeek()});
    return rows(Bookings, {miNumm, date});
}

void TFloor::scan(const QString &miNumm, const QDateTime &at)
{
    reading([&] {
        const QVariantList employee = row(Employee, {miNumm});
        // A number that matches no employee row, including one whose MIAUSTR is today or earlier,
        // throws before the day is read.
        if (employee.isEmpty())
            throw std::runtime_error("the floor found no employee " + miNumm.toStdString());
        day(miNumm, at.date());
        const QDate date = at.date();
        row(Sums, {date.addDays(1 - date.dayOfWeek()), date, miNumm, date, miNumm});
        row(Vacation, {miNumm});
    });
}

void TFloor::activity(const QString &miNumm, const QString &taNumm, const QDateTime &at)
{
    reading([&] {
        row(Activity, {taNumm});
        panel(miNumm, at);
    });
}

void TFloor::order(const QString &miNumm, const QString &taNumm, const QString &aNumm, const QDateTime &at)
{
    reading([&] {
        // m_ofNumm keeps the order looked up last. book uses it for ZEOFNUMM and for the
        // planned-hours update.
        m_ofNumm = row(Order, {aNumm}).value(0).toString();
        panel(miNumm, at);
        row(Activity, {taNumm});
        row(PlannedTotals, {m_ofNumm});
        row(Planned, {m_ofNumm, taNumm});
    });
}

void TFloor::book(const QString &miNumm, const QString &taNumm, const QDateTime &at, bool clockOut)
{
    // One write transaction covers the reads and writes below, so all of them commit together at
    // the end.
    TFloorClient::TTransaction write(m_client, TFloorClient::TKind::Write, LockTimeoutSeconds);
    m_transaction = &write;
    const auto leave = qScopeGuard([this] { m_transaction = nullptr; });
    if (!clockOut) {
        // Where the shift ends, for the next activity's prompt.
        const QString shift = row(ShiftOfToday, {miNumm, miNumm}).value(0).toString();
        row(ShiftEnd, {shift, at.date().dayOfWeek()});
    }
    // The employee row is locked before anything is read from the day. MIARBSTART comes from the
    // plain Employee statement.
    const QDateTime tatStart = row(LockEmployee, {miNumm}).value(0).toDateTime();
    const QDateTime arbStart = field(Employee, {miNumm}, QStringLiteral("MIARBSTART")).toDateTime();
    day(miNumm, at.date());
    row(Activity, {taNumm});
    // With tatStart 07:30 and at 12:00, the booking runs from 7.5 to 12.0, and 4.5 is added to the
    // order's actual hours.
    const double from = hoursOf(tatStart);
    const double to = hoursOf(at);
    exec(InsertBooking, {miNumm, at.date(), from, to, 0.0, 0.0, taNumm, QVariant(), QVariant(), QStringLiteral("..."),
                         0.0, 0.0, m_ofNumm});
    exec(AddActualHours, {to - from, m_ofNumm, taNumm});
    if (clockOut) {
        // Clocking out clears both start columns. It closes the open attendance row of the day
        // work started, which may be earlier than at's date.
        exec(WorkStart, {QVariant(), QVariant(), miNumm});
        exec(Departure, {at.time(), miNumm, arbStart.date()});
    } else {
        // Otherwise the next activity starts at the booking's moment.
        exec(NextActivity, {at, miNumm});
    }
    write.commit();
}

void TFloor::scanNotAtWork(const QString &miNumm)
{
    reading([&] { row(Employee, {miNumm}); });
}

void TFloor::clockIn(const QString &miNumm, const QDateTime &at)
{
    TFloorClient::TTransaction write(m_client, TFloorClient::TKind::Write, LockTimeoutSeconds);
    m_transaction = &write;
    const auto leave = qScopeGuard([this] { m_transaction = nullptr; });
    row(LockEmployee, {miNumm});
    // The count is read but not checked; the arrival is inserted in either case.
    row(OpenArrivals, {miNumm, at.date()});
    exec(WorkStart, {at, at, miNumm});
    exec(Arrival, {miNumm, at.date(), at.time(), QVariant()});
    write.commit();
}

void TFloor::endSearch()
{
    // The cursor closes before its transaction commits. Both are reset, so further calls do
    // nothing.
    if (m_search)
        m_search->closeCursor();
    m_search = nullptr;
    if (m_searchRead)
        m_searchRead->commit();
    m_searchRead.reset();
}

void TFloor::openOrders()
{
    endSearch();
    // The read transaction lives in m_searchRead beyond this call, so the cursor stays open for
    // restOfOpenOrders. Only the first Batch rows are fetched now.
    m_searchRead.emplace(m_client, TFloorClient::TKind::Read);
    m_search = &m_client.statement(OpenOrders, *m_searchRead);
    m_search->execute(*m_searchRead, {});
    QVariantList values;
    for (int i = 0; i < Batch && m_search->fetch(values); ++i) {
    }
}

void TFloor::restOfOpenOrders()
{
    // Needs an openOrders before it with no endSearch in between.
    if (!m_search)
        throw std::logic_error("no open orders to read on");
    QVariantList values;
    // The fetched rows are discarded; only reading them to the end is measured.
    while (m_search->fetch(values)) {
    }
    endSearch();
}

void TFloor::ordersStartingWith(const QString &prefix)
{
    endSearch();
    // Any open search is ended first; the prefix search reads at most Batch rows in its own read
    // transaction.
    reading([&] { rows(OpenOrdersStartingWith, {prefix}, Batch); });
}

void TFloor::ordersContaining(const QString &text)
{
    endSearch();
    // Text "ab" becomes "%AB%", matched against the upper-cased columns.
    const QString pattern = u'%' + text.toUpper() + u'%';
    reading([&] { rows(OpenOrdersContaining, {pattern, pattern, pattern, pattern}, Batch); });
}
