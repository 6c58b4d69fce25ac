#include "bench/Stage.h"

#include "bench/Databases.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

TStage::TStage(const QString &database)
    : m_name(QStringLiteral("stage")), m_db(TDatabases::open(m_name, database))
{
}

TStage::~TStage()
{
    m_db = QSqlDatabase();
    TDatabases::close(m_name);
}

void TStage::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw std::runtime_error(std::string("stage: ") + q.lastError().text().toStdString());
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
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")) || !q.next())
        throw std::runtime_error(std::string("stage: ") + q.lastError().text().toStdString());
    return q.value(0).toLongLong();
}
