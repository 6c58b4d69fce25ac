#include "data/DbQuery.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/SqlParams.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

TDbQuery::TDbQuery(TDbConnection &connection, QStringList sql)
    : m_connection(connection), m_sql(std::move(sql))
{
}

TDbQuery::~TDbQuery() = default;

void TDbQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
}

void TDbQuery::setSqlLine(int index, const QString &line)
{
    close();
    while (m_sql.size() <= index)
        m_sql << QString();
    m_sql[index] = line;
}

void TDbQuery::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

void TDbQuery::setParamNull(const QString &name)
{
    m_params.insert(name.toUpper(), QVariant());
}

void TDbQuery::setParamDateTime(const QString &name, TDateTime value)
{
    setParam(name, DateTime::toQDateTime(value));
}

void TDbQuery::setParamDate(const QString &name, TDateTime value)
{
    setParam(name, DateTime::toQDate(value));
}

void TDbQuery::setParamTime(const QString &name, TDateTime value)
{
    setParam(name, DateTime::toQTime(DateTime::timePart(value)));
}

QVariant TDbQuery::boundValue(const QString &name) const
{
    const auto it = m_params.constFind(name);
    if (it == m_params.constEnd())
        throw EZmkError(QStringLiteral("Parameter %1 hat keinen Wert.").arg(name));
    const bool isText = it->typeId() == QMetaType::QString || it->typeId() == QMetaType::QByteArray;
    if (m_emptyTextAsNull && isText && it->toByteArray().isEmpty())
        return QVariant();
    return *it;
}

void TDbQuery::open()
{
    run(true);
    m_open = true;
    fetch();
}

void TDbQuery::execute()
{
    run(false);
    m_rowsAffected = m_query->numRowsAffected();
    close();
}

void TDbQuery::run(bool select)
{
    close();
    m_connection.beginStatement();
    const TPositionalSql positional = toPositionalSql(m_sql.join(u'\n'));
    m_query = std::make_unique<QSqlQuery>(m_connection.handle());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(positional.text)) {
        const QSqlError error = m_query->lastError();
        m_query.reset();
        m_connection.fail(error);
    }
    for (const QString &name : positional.names) {
        requireStorable(boundValue(name));
        m_query->addBindValue(boundValue(name));
    }
    if (!m_query->exec()) {
        const QSqlError error = m_query->lastError();
        m_query.reset();
        m_connection.fail(error);
    }
    if (select && !m_query->isSelect()) {
        m_query.reset();
        throw EZmkError(QStringLiteral("Die Abfrage liefert keine Zeilen."));
    }
}

void TDbQuery::fetch()
{
    if (m_query && m_query->next()) {
        m_row = m_query->record();
        m_eof = false;
        return;
    }
    if (m_query && m_query->lastError().isValid()) {
        const QSqlError error = m_query->lastError();
        close();
        m_connection.fail(error);
    }
    m_row = QSqlRecord();
    m_eof = true;
}

void TDbQuery::next()
{
    if (!m_open)
        throw EZmkError(QStringLiteral("Die Abfrage ist nicht geöffnet."));
    fetch();
}

void TDbQuery::close()
{
    // Dropping the driver's query ends its transaction.
    m_query.reset();
    m_row = QSqlRecord();
    m_open = false;
    m_eof = true;
}

TDbField TDbQuery::field(const QString &name) const
{
    if (m_eof)
        return TDbField();
    const int index = m_row.indexOf(name);
    if (index < 0)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
    return TDbField(m_row.value(index));
}

TDbField TDbQuery::field(int index) const
{
    if (m_eof)
        return TDbField();
    if (index < 0 || index >= m_row.count())
        throw EZmkError(QStringLiteral("Feld Nr. %1 nicht gefunden.").arg(index));
    return TDbField(m_row.value(index));
}
