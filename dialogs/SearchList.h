#pragma once

#include <QAbstractTableModel>
#include "data/FbStatement.h"
#include "dialogs/SearchFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class TDbConnection;
class TDbQuery;

// One column of a search grid: the field it shows, its title and its width in pixels.
struct TSearchColumn
{
    QString fieldName;
    QString title;
    int width = 64;
};

// The list of a search dialog: the rows of a table (in the order of its order fields) or of a
// query, narrowed by a filter condition that runs on the server. Rows are fetched in batches
// as the grid scrolls to them, so a table of a hundred thousand orders opens as fast as a
// small one, also at a row far down. A statement stays open only while there are rows left to
// fetch and until the list is closed, which ends its transaction.
// Each read is a step of its own (TDbStep). The view and the filter's timer may call again
// while a read waits for the server: a fetch then does nothing, a new filter or a close waits
// until the read has ended, so that nothing a waiting read uses goes from under it.
class TSearchList : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TSearchList(TDbConnection &connection, QObject *parent = nullptr);
    ~TSearchList() override;

    // A table; order and key fields are separated by ";".
    void setTable(const QString &tableName, const QString &orderFields, const QString &keyFields);
    // A query; the filter goes into its WHERE. The field searched by key is the first of its
    // ORDER BY, unless a leading one is fixed by the filter: then searchField names it.
    void setSql(const QStringList &lines, const QString &searchField = QString());
    bool isTable() const { return !m_tableName.isEmpty(); }
    const QString &orderFields() const { return m_orderFields; }
    const QString &keyFields() const { return m_keyFields; }
    const QStringList &sql() const { return m_sql; }
    // The field the rows are ordered by and searched by key.
    QString orderField() const;

    void setColumns(const QList<TSearchColumn> &columns);
    const QList<TSearchColumn> &columns() const { return m_columns; }

    const TSearchFilter &filter() const { return m_filter; }
    // A new filter re-reads an open list from its first row; the same filter changes nothing.
    // When the database refuses the statement, this throws EZmkError with the database's text
    // and the list keeps its previous filter and rows.
    void setFilter(const TSearchFilter &filter);

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // True when the list holds no row (also while it is closed).
    bool isEmpty() const { return m_rows.isEmpty(); }

    // What the database says of a field of the list, read once; needs the connection.
    bool hasField(const QString &name);
    // Size in characters of a text field, else the field's length.
    int fieldSize(const QString &name);
    bool isTextField(const QString &name);

    // The value of a field in a fetched row, as text.
    QString value(int row, const QString &fieldName) const;

    // Goes to the first row whose order field equals (exact) or is not less than (nearest) the
    // value and returns its row; -1 when there is none, the list then stays as it was. For
    // nearest, a value behind every row gives the last row. The list then holds the rows from
    // that row on and a batch of those before it; the others before it come with fetchBefore.
    int findInOrder(const QString &value, bool exact);
    // Rows before the first row held, which a start in the middle of the list left unread.
    bool canFetchBefore() const;
    // Puts the next batch of them in front and returns how many came.
    int fetchBefore();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

signals:
    // Reading further rows failed. fetchMore and fetchBefore run for the view, which cannot take
    // an error: the rows read stay, no more come, and a lost connection has been dropped.
    void readFailed(const QString &text);

private:
    class TReading;
    // What was asked while a read waited: done now that it has ended.
    void doDeferred();
    // The list's statement with the filter; backwards lists the same rows last first.
    QString selectSql(const QString &filter, bool backwards = false) const;
    // Runs the statement and reads its first batch of rows.
    std::unique_ptr<TDbQuery> execute(const QString &sql, const QVariantHash &values, QList<QVariantList> &firstRows,
                                      bool &atEnd) const;
    void read(const TSearchFilter &filter);
    // findInOrder() within its read.
    int findFrom(const QString &value, bool exact);
    void readFieldDefinitions();
    // The definition of a field of the list; null when it has none of that name.
    const TDbColumn *fieldDefinition(const QString &name);
    // The position of a field in the rows read; -1 when there is none.
    int indexOf(const QString &name) const;
    // Appends up to count rows; on a read error the rows read before it stay in rows.
    void fetchRows(TDbQuery &query, int count, QList<QVariantList> &rows, bool &atEnd) const;

    TDbConnection &m_connection;
    QString m_tableName;
    QString m_orderFields;
    QString m_keyFields;
    QStringList m_sql;
    QString m_searchField;
    QList<TSearchColumn> m_columns;
    TSearchFilter m_filter;
    bool m_open = false;
    std::unique_ptr<TDbQuery> m_query;  // only while rows are left to fetch
    std::unique_ptr<TDbQuery> m_before; // rows before the first held, last first; only while some are left
    QString m_nullsBefore;              // statement of the rows without a value, run when m_before ends
    QStringList m_fields;               // the columns of the rows read
    QList<QVariantList> m_rows;
    QList<TDbColumn> m_fieldDefinitions;
    bool m_reading = false;
    std::optional<TSearchFilter> m_deferredFilter;
    bool m_deferredClose = false;
};
