#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDbConnection;

// A table's columns, key and indexes as the server's system tables describe them, written out
// again for the copy. Taken from the server rather than written here, so that a column the suite
// adds comes along by itself. No checks, defaults or foreign keys: the copy is only read.
class TTableStructure
{
public:
    // Reads the table's description; throws EZmkError when the table is missing or has a column
    // of a type the copy cannot take.
    static TTableStructure read(TDbConnection &server, const QString &table);

    const QString &name() const { return m_name; }
    QStringList columnNames() const;
    // CREATE TABLE with the columns and the primary key.
    QString createTable() const;
    // CREATE INDEX for each other active index on columns, made after the rows are in.
    QStringList createIndexes() const;

private:
    struct TColumn
    {
        QString name;
        QString type;
        bool notNull = false;
    };
    struct TIndex
    {
        QString name;
        QStringList columns;
        bool unique = false;
        bool descending = false;
    };

    void readColumns(TDbConnection &server);
    void readIndexes(TDbConnection &server);

    QString m_name;
    QList<TColumn> m_columns;
    QString m_primaryKeyName;
    QStringList m_primaryKey;
    QList<TIndex> m_indexes;
};

// The identifier in double quotes, as the system tables spell it.
QString quotedName(const QString &name);
// The names quoted, each after prefix, separated by commas.
QString quotedNames(const QStringList &names, const QString &prefix = QString());
