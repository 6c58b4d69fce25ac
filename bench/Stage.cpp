#include "bench/Stage.h"

#include "bench/BenchDb.h"

TStage::TStage(const QString &database) : m_db(std::make_unique<TBenchDb>(database)) {}

TStage::~TStage() = default;

void TStage::exec(const QString &sql, const QVariantList &values)
{
    m_db->exec(sql, values);
}

void TStage::atWork(const QString &miNumm, const QDateTime &since)
{
    const QDate today = since.date();
    exec(QStringLiteral("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?"), {since, since, miNumm});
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

qint64 TStage::nextTransaction()
{
    return m_db->scalar(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")).toLongLong();
}
