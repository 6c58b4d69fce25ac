/*
 * Resets employees to the state a repetition starts from and reads the engine's monitoring
 * counters, all through one TBenchDb that is opened on first use. db() opens it as SYSDBA on a
 * server or on the file when embedded, and close() drops it so that the next statement reopens it.
 * atWork and notAtWork rewrite the employee's MITARBEI start columns and the day's MIZEIT row, and
 * counters reads MON$DATABASE and MON$IO_STATS in one select.
 */
#include "bench/Stage.h"

#include "bench/BenchDb.h"

TStage::TStage(const TBenchTarget &target) : m_target(target) {}

TStage::~TStage() = default;

TBenchDb &TStage::db()
{
    // The connection is kept until close(); only when it is opened again does the target decide
    // between the server as SYSDBA and the file.
    if (!m_db && m_target.onServer())
        m_db = std::make_unique<TBenchDb>(m_target.host, QString::number(m_target.port), m_target.database,
                                          QStringLiteral("SYSDBA"), m_target.sysdbaPassword);
    else if (!m_db)
        m_db = std::make_unique<TBenchDb>(m_target.database);
    return *m_db;
}

void TStage::close()
{
    m_db.reset();
}

void TStage::exec(const QString &sql, const QVariantList &values)
{
    db().exec(sql, values);
}

void TStage::atWork(const QString &miNumm, const QDateTime &since)
{
    // The day is the date of since, not the clock's date; notAtWork uses the current date instead.
    const QDate today = since.date();
    exec(QStringLiteral("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?"), {since, since, miNumm});
    // Deleting before inserting means repeated calls leave one MIZEIT row for the day, carrying
    // the newest arrival time.
    exec(QStringLiteral("delete from ZEITERFA where ZEMINUMM = ? and ZEAUFZDAT = ?"), {miNumm, today});
    exec(QStringLiteral("delete from MIZEIT where MZMINUMM = ? and MZDATUM = ?"), {miNumm, today});
    exec(QStringLiteral("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values (?, ?, ?)"),
         {miNumm, today, since.time()});
}

void TStage::notAtWork(const QString &miNumm)
{
    exec(QStringLiteral("update MITARBEI set MITATSTART = null, MIARBSTART = null where MINUMM = ?"), {miNumm});
    exec(QStringLiteral("delete from MIZEIT where MZMINUMM = ? and MZDATUM = ?"), {miNumm, QDate::currentDate()});
}

TCounters TStage::counters(qint64 floorAttachment)
{
    // The monitoring tables are a snapshot per transaction: each read sees the moment it runs.
    const QString writesOf = QStringLiteral(
        "(select coalesce(sum(s.MON$PAGE_WRITES), 0) from MON$ATTACHMENTS a join MON$IO_STATS s on "
        "s.MON$STAT_ID = a.MON$STAT_ID where a.MON$SYSTEM_FLAG = 0 and a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "and a.MON$ATTACHMENT_ID %1 ?)");
    // Both subqueries are bound to floorAttachment: the first sums the page writes of every user
    // attachment except it and the stage's own, which are the terminal's, and the second sums only
    // its own. For floor attachment 7, the conditions are '<> 7' and '= 7'.
    const QVariantList values =
        db().rows(QStringLiteral("select MON$NEXT_TRANSACTION, %1, %2 from MON$DATABASE")
                      .arg(writesOf.arg(u"<>"), writesOf.arg(u"=")),
                  {floorAttachment, floorAttachment})
            .value(0);
    // A missing row or column reads as an empty QVariant, which converts to 0.
    return {values.value(0).toLongLong(), values.value(1).toLongLong(), values.value(2).toLongLong()};
}
