#pragma once

#include <QDate>
#include <QString>

#include <random>

class TBenchDb;

// Fills a database made from db/schema.sql and db/demo.sql with the history of a workshop of
// shop scale: three years of bookings, attendance and rosters of 2,000 employees, 100,000
// offers and orders of which the old ones are closed, and their planned hours. The demo
// company stays in it, so that the same inputs work on the demo and on the big database.
// Everything is derived from one seed and today's date, in one transaction.
class TGenerator
{
public:
    // Bump when the data changes shape, so that cached databases are made anew.
    static constexpr int Version = 2;

    explicit TGenerator(TBenchDb &db, QDate today = QDate::currentDate());

    void run();
    // Personnel numbers of the generated employees who are at work on the day shift since 07:00.
    static QString employeeNumber(int index);

private:
    void writeCustomers();
    void writeShifts();
    void writeOrders();
    void writePlannedHours();
    void writeEmployees();
    void writeEmployeeHistory(const QString &miNumm, QDate from, QDate to, bool rotating);
    void writeDay(const QString &miNumm, QDate day, const QString &shift);
    QString orderOn(QDate day);
    double jitterHours(int maxMinutes);
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    void insertRow(const QString &sql, const QVariantList &values);

    TBenchDb &m_db;
    QDate m_today;
    QDate m_first;
    std::mt19937 m_random{4711};
    struct Statements;
    Statements *m_statements = nullptr;
};
