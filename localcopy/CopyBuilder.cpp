/*
 * Fills an empty copy database from the server in three phases. First, inside one snapshot read
 * scope on the server, each copied table's structure is read and its table created in the copy
 * without indexes, together with the copy's own entitlement and stamp tables. Then a single copy
 * transaction takes every table's rows clause by clause, the entitlement per employee and the
 * stamp row; any failure rolls it back and rethrows. Last, the indexes and the CALCURLAUB
 * procedure that answers from the entitlement table are created over the filled tables.
 */
#include "localcopy/CopyBuilder.h"

#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "data/DbReadScope.h"
#include "data/DbStatement.h"
#include "localcopy/CopiedTables.h"
#include "localcopy/TableStructure.h"

const QString TCopyBuilder::kStampTable = QStringLiteral("ZMK_KOPIE");

namespace {
// Where the copy keeps the entitlement that the server reckoned, and the procedure of the same
// name and signature as the suite's that answers from it: the panel's statement runs unchanged.
const QString kVacationTable = QStringLiteral("ZMK_URLAUB");
} // namespace

void TCopyBuilder::build(int today, TDateTime madeAt, const QString &source)
{
    // Held until build returns, so the structures and all rows come from one server state.
    TDbReadScope snapshot(m_server, TDbTransactionKind::Snapshot);
    QList<TTableStructure> structures;
    for (const TCopiedTable &table : copiedTables()) {
        // The structures line up by position with copiedTables(), which the row loop below relies
        // on when it takes structures.at(i).
        structures << TTableStructure::read(m_server, table.name);
        runStatement(m_copy, structures.last().createTable());
    }
    // Keyed by employee number, so each employee has at most one entitlement.
    runStatement(m_copy, QStringLiteral("CREATE TABLE %1 (MINUMM VARCHAR(10) CHARACTER SET ISO8859_1 NOT NULL "
                                        "PRIMARY KEY, ANSPRUCH DOUBLE PRECISION)")
                              .arg(kVacationTable));
    runStatement(m_copy, QStringLiteral("CREATE TABLE %1 (GEMACHT TIMESTAMP NOT NULL, QUELLE VARCHAR(1000) "
                                        "CHARACTER SET ISO8859_1 NOT NULL)")
                              .arg(kStampTable));

    // One transaction for every row, so that the copy's file is written once at the commit.
    m_copy.startTransaction();
    try {
        for (int i = 0; i < copiedTables().size(); ++i) {
            const TCopiedTable &table = copiedTables().at(i);
            const QStringList columns = structures.at(i).columnNames();
            // A table with no source clauses is read whole, under the alias T that the column list
            // is prefixed with.
            const QStringList sources =
                table.sources.isEmpty() ? QStringList{QStringLiteral("FROM %1 T").arg(quotedName(table.name))}
                                        : table.sources;
            // Each clause's rows are inserted in turn, so clauses that overlapped would insert the
            // same row twice.
            for (const QString &from : sources)
                copyRows(table.name, columns, from, today);
        }
        copyVacation();
        stamp(madeAt, source);
        m_copy.commit();
    } catch (...) {
        // Leaves the copy without half-filled tables; the caller gets the exception that stopped
        // the build.
        m_copy.rollback();
        throw;
    }

    // Indexes are built once over the committed, filled tables instead of being kept up at each
    // insert.
    for (const TTableStructure &structure : structures)
        for (const QString &statement : structure.createIndexes())
            runStatement(m_copy, statement);
    // The variable is written quoted after its colon, so that the data layer does not take it
    // for a parameter of the statement.
    runStatement(m_copy, QStringLiteral("CREATE PROCEDURE CALCURLAUB (MINUMM VARCHAR(10) CHARACTER SET ISO8859_1, "
                                        "MIURLAB DATE, STICHTAG DATE) RETURNS (ANSPRUCH DOUBLE PRECISION) AS "
                                        "BEGIN ANSPRUCH = (SELECT U.ANSPRUCH FROM %1 U WHERE U.MINUMM = :\"MINUMM\"); "
                                        "SUSPEND; END")
                              .arg(kVacationTable));
}

void TCopyBuilder::copyRows(const QString &table, const QStringList &columns, const QString &from, int today)
{
    // The columns are read in the structure's order, so value i of each row goes to placeholder
    // Ci.
    TDbQuery read(m_server, {QStringLiteral("SELECT ") + quotedNames(columns, QStringLiteral("T.")), from});
    // today is a day number: with today 45000 the clauses see SEIT 44986, VON 44993 and BIS 45007.
    read.setParamDate(QStringLiteral("SEIT"), today - kClosedOrderDays);
    read.setParamDate(QStringLiteral("VON"), today - kShiftPlanDays);
    read.setParamDate(QStringLiteral("BIS"), today + kShiftPlanDays);
    QStringList placeholders;
    for (int i = 0; i < columns.size(); ++i)
        placeholders << QStringLiteral(":C%1").arg(i);
    // Quoted names keep the server's exact spelling of table and columns.
    TDbQuery write(m_copy, {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quotedName(table), quotedNames(columns), placeholders.join(u','))});
    // One insert per row, all inside the transaction that build opened.
    for (read.open(); !read.eof(); read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            write.setParam(QStringLiteral("C%1").arg(i), read.record().value(i));
        write.execute();
    }
    read.close();
}

void TCopyBuilder::copyVacation()
{
    // The suite's procedure, as the panel calls it, for the employees the copy holds.
    TDbQuery read(m_server, {QStringLiteral("SELECT M.MINUMM, (SELECT ANSPRUCH FROM CALCURLAUB(M.MINUMM, M.MIURLAB, "
                                            "CURRENT_DATE)) AS URL FROM MITARBEI M"),
                             QStringLiteral("WHERE M.MIAUSTR IS NULL OR M.MIAUSTR >= CURRENT_DATE")});
    TDbQuery write(m_copy, {QStringLiteral("INSERT INTO %1 (MINUMM, ANSPRUCH) VALUES (:MINUMM, :ANSPRUCH)")
                                .arg(kVacationTable)});
    for (read.open(); !read.eof(); read.next()) {
        write.setParam(QStringLiteral("MINUMM"), read.record().value(0));
        write.setParam(QStringLiteral("ANSPRUCH"), read.record().value(1));
        write.execute();
    }
    read.close();
}

// Writes the single stamp row; madeAt accepts a copy only when exactly one such row names its
// source.
void TCopyBuilder::stamp(TDateTime madeAt, const QString &source)
{
    TDbQuery write(m_copy, {QStringLiteral("INSERT INTO %1 (GEMACHT, QUELLE) VALUES (:GEMACHT, :QUELLE)").arg(kStampTable)});
    write.setParamDateTime(QStringLiteral("GEMACHT"), madeAt);
    write.setParam(QStringLiteral("QUELLE"), source);
    write.execute();
}
