/*
 * Provides the benchmark's database files on the embedded engine. makeDemo runs tools/make-db to
 * build the demo company into a file, and tiny rebuilds that on every call. big and
 * bigWithStatistics build under a ".part" name and rename the file only when it is finished. An
 * interrupted build therefore never sits under the final name. A finished one, named by bigName
 * after the generator's version and today's date, is reused for the rest of the day.
 */
#include "bench/Databases.h"

#include "bench/BenchDb.h"
#include "bench/Generator.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

TDatabases::TDatabases(const QString &folder) : m_folder(folder)
{
    QDir().mkpath(folder);
}

void TDatabases::makeDemo(const QString &file)
{
    QFile::remove(file);
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The script's errors go to this process's stderr. A run that fails to start, takes over two
    // minutes or exits non-zero throws.
    make.start(QStringLiteral(ZMK_SOURCE_DIR "/tools/make-db"), {file, QStringLiteral("--demo")});
    if (!make.waitForFinished(120000) || make.exitCode() != 0)
        throw std::runtime_error("tools/make-db failed for " + file.toStdString());
}

QString TDatabases::tiny()
{
    // Made anew every run: the demo's times are relative to the day it is made.
    const QString file = m_folder + QStringLiteral("/tiny.fdb");
    makeDemo(file);
    return file;
}

QString TDatabases::bigName(const QString &suffix) const
{
    // For a generator version of 3 and the suffix "-statistics", the name is big-v3-<ISO
    // date>-statistics.fdb in the work folder.
    return m_folder + QStringLiteral("/big-v%1-%2%3.fdb")
                          .arg(TGenerator::Version)
                          .arg(QDate::currentDate().toString(Qt::ISODate), suffix);
}

QString TDatabases::big()
{
    const QString file = bigName({});
    if (QFile::exists(file)) {
        std::printf("big database: %s (kept from an earlier run today)\n", qPrintable(file));
        return file;
    }
    // The generator fills a fresh demo copy under the .part name. Its connection closes at the end
    // of the block below, before the rename.
    const QString partial = file + QStringLiteral(".part");
    makeDemo(partial);
    QElapsedTimer clock;
    clock.start();
    {
        TBenchDb db(partial);
        TGenerator(db).run();
        const QVariantList counts =
            db.rows(QStringLiteral("select (select count(*) from ZEITERFA), (select count(*) from AUFTRAG), "
                                   "(select count(*) from AUFTRAG where ASABGESCHL is not null), "
                                   "(select count(*) from AUFSSTD), (select count(*) from MITARBEI), "
                                   "(select count(*) from MIZEIT), (select count(*) from DIENSTPL) from RDB$DATABASE"))
                .value(0);
        std::printf("big database generated in %.0f s: %d bookings, %d orders (%d closed), %d planned-hours rows, "
                    "%d employees, %d attendance rows, %d roster rows\n",
                    clock.elapsed() / 1000.0, counts.value(0).toInt(), counts.value(1).toInt(),
                    counts.value(2).toInt(), counts.value(3).toInt(), counts.value(4).toInt(),
                    counts.value(5).toInt(), counts.value(6).toInt());
    }
    // QFile::rename fails when the target exists, so any leftover file of that name is removed
    // first.
    QFile::remove(file);
    if (!QFile::rename(partial, file))
        throw std::runtime_error("cannot keep " + file.toStdString());
    return file;
}

QString TDatabases::bigWithStatistics()
{
    const QString file = bigName(QStringLiteral("-statistics"));
    if (QFile::exists(file))
        return file;
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    // big() may generate the big database first if it is missing. The copy leaves that file
    // untouched.
    if (!QFile::copy(big(), partial))
        throw std::runtime_error("cannot copy the big database");
    {
        TBenchDb db(partial);
        // Only user indexes, those whose system flag is 0 or null, get their statistics
        // recomputed.
        const QList<QVariantList> indexes = db.rows(QStringLiteral(
            "select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        for (const QVariantList &index : indexes)
            db.exec(QStringLiteral("SET STATISTICS INDEX %1").arg(index.value(0).toString()));
        std::printf("big database with index statistics: %lld indexes set\n", static_cast<long long>(indexes.size()));
    }
    // No removal is needed here: an existing file already returned above.
    if (!QFile::rename(partial, file))
        throw std::runtime_error("cannot keep " + file.toStdString());
    return file;
}
