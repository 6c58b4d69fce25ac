#pragma once

#include "bench/FloorClient.h"

#include "headless/Installation.h"

#include <QString>

// Where the benchmark measures: a database file on the embedded engine, or a database on a
// server, reached with the account the terminals use; the monitoring tables need SYSDBA's,
// which sees every attachment.
struct TBenchTarget
{
    QString database;
    // Empty for the embedded engine.
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString sysdbaPassword;

    static TBenchTarget embedded(const QString &file)
    {
        TBenchTarget target;
        target.database = file;
        return target;
    }
    bool onServer() const { return !host.isEmpty(); }
    // The same database through another port of 127.0.0.1, a relay's.
    TBenchTarget through(quint16 relayPort) const
    {
        TBenchTarget relayed = *this;
        relayed.port = relayPort;
        return relayed;
    }
    TInstallation::Connection terminal() const
    {
        TInstallation::Connection connection;
        connection.database = database;
        connection.firmenname = QStringLiteral("Benchmark");
        if (onServer()) {
            connection.host = host;
            connection.port = QString::number(port);
            connection.user = user;
            connection.password = password;
        }
        return connection;
    }
    TFloorParams floor() const
    {
        TFloorParams params;
        params.database = database;
        if (onServer()) {
            params.host = host;
            params.port = port;
            params.user = user;
            params.password = password;
        }
        return params;
    }
};
