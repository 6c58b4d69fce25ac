#pragma once

#include "bench/FloorClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The benchmark's own minimal client on Firebird's client library (TFloorClient): the statements
// the terminal runs for an interaction, run the fastest way the engine allows. Every step's reads share one
// read-only read-committed transaction, each statement is prepared once per attachment, and a
// booking is one write transaction with one commit. It decides nothing itself: it reads what the
// terminal reads and writes rows of the same shape, so its time is what the engine needs.
class TFloor
{
public:
    explicit TFloor(const TFloorParams &params);

    void attach();
    void detach();
    // The attachment's id in the monitoring tables, -1 while detached. Asked of the attachment
    // when first needed, so that an attach followed by a step makes no call the step does not.
    qint64 attachmentId();
    // Calls of the client library so far, the attaches left out.
    qint64 calls() const { return m_client.calls(); }

    // The employee, at work since the moment, identifies at `at`.
    void scan(const QString &miNumm, const QDateTime &at);
    // The activity and the order of a report, each with the panel the terminal shows after it.
    void activity(const QString &miNumm, const QString &taNumm, const QDateTime &at);
    void order(const QString &miNumm, const QString &taNumm, const QString &aNumm, const QDateTime &at);
    // The Ja: books the period from the activity start to `at` on the order of the last order()
    // and starts the next activity, or with `clockOut` ends the working day.
    void book(const QString &miNumm, const QString &taNumm, const QDateTime &at, bool clockOut);
    // An employee who is not at work identifies and clocks in.
    void scanNotAtWork(const QString &miNumm);
    void clockIn(const QString &miNumm, const QDateTime &at);

    // The order search: the open orders as the grid first reads them, kept open to read on.
    void openOrders();
    void ordersStartingWith(const QString &prefix);
    void ordersContaining(const QString &text);
    // The rest of the open orders, after the first batch.
    void restOfOpenOrders();

private:
    QList<QVariantList> rows(const QString &sql, const QVariantList &values, int limit = -1);
    QVariantList row(const QString &sql, const QVariantList &values) { return rows(sql, values, 1).value(0); }
    void exec(const QString &sql, const QVariantList &values) { rows(sql, values); }
    // One column of the first row, by name.
    QVariant field(const QString &sql, const QVariantList &values, const QString &name);
    // The reads of one step in one read-only transaction.
    template <class F> void reading(F &&reads);
    // What the terminal reads to show the employee's panel.
    void panel(const QString &miNumm, const QDateTime &at);
    // What the booking engine reads of the employee's day before it books.
    QList<QVariantList> day(const QString &miNumm, const QDate &date);
    void endSearch();

    TFloorParams m_params;
    TFloorClient m_client;
    qint64 m_attachmentId = -1;
    TFloorClient::TTransaction *m_transaction = nullptr;
    // The offer of the order the employee named.
    QString m_ofNumm;
    // The search's read stays open with its rows, as the grid keeps it.
    std::optional<TFloorClient::TTransaction> m_searchRead;
    TFloorClient::TStatement *m_search = nullptr;
};
