/*
 * Prepares database copies for a private Firebird server and runs this program inside it. Inside,
 * the connection target and the server's process id come from environment variables and files that
 * the start script provides. copyFor is called outside, before runInside; target and serverPid are
 * called only inside.
 */
#include "bench/PrivateServer.h"

#include "bench/BenchDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

void PrivateServer::copyFor(const QString &database, const QString &copy)
{
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(copy);
    if (!QFile::copy(database, copy))
        throw std::runtime_error("cannot copy " + database.toStdString());
    TBenchDb db(copy);
    // User tables only; Firebird pads relation names with spaces, hence the trim.
    for (const QVariantList &table :
         db.rows(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0")))
        db.exec(QStringLiteral("grant all on %1 to public").arg(table.value(0).toString()));
    db.exec(QStringLiteral("grant execute on procedure CALCURLAUB to public"));
}

int PrivateServer::runInside(const QStringList &arguments, int timeoutMs)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QStringLiteral(ZMK_SOURCE_DIR "/tests/config/run-server-test"),
                 QStringList{QCoreApplication::applicationFilePath()} + arguments);
    // On timeout the script is killed and waited for before the error is thrown; otherwise its
    // exit code is returned.
    if (!server.waitForFinished(timeoutMs)) {
        server.kill();
        server.waitForFinished();
        throw std::runtime_error("the benchmark on the server did not end in time");
    }
    return server.exitCode();
}

TBenchTarget PrivateServer::target(const QString &database)
{
    TBenchTarget target;
    target.database = database;
    target.host = QStringLiteral("127.0.0.1");
    // Zero when the variable is missing or not a number.
    target.port = quint16(qEnvironmentVariableIntValue("ZMK_SERVER_PORT"));
    target.user = qEnvironmentVariable("ZMK_SERVER_USER");
    target.password = qEnvironmentVariable("ZMK_SERVER_PASSWORD");
    // The file holds ISC_PASSWORD="..." as the server's package writes it.
    QFile file(qEnvironmentVariable("ZMK_SERVER_SYSDBA_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no SYSDBA password file of the server");
    // 13 is the length of ISC_PASSWORD=. The quotes are dropped, and the last such line wins.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("ISC_PASSWORD="))
            target.sysdbaPassword = QString::fromUtf8(line.mid(13)).remove(u'"');
    }
    return target;
}

qint64 PrivateServer::serverPid()
{
    // The script's control command keeps the server's process id beside itself.
    QFile file(QFileInfo(qEnvironmentVariable("ZMK_SERVER_CONTROL")).dir().filePath(QStringLiteral("server.pid")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no process id of the server");
    // Zero if the file holds no number.
    return file.readAll().trimmed().toLongLong();
}
