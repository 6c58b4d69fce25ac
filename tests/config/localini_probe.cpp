// Reads the connection of the number given as argument from the firmen.ini beside this
// program and prints what it found, one field a line (never the password).
#include "data/DbConnection.h"
#include "config/LocalIni.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    TLocalIni ini;
    ini.ReadConnectionInfo(QString::fromLocal8Bit(argv[1]).toInt());
    TDbConnection connection;
    ini.SetConnectionProps(connection);
    QTextStream out(stdout);
    out << ini.Firmenname << '\n' << ini.DataBase << '\n' << ini.Port << '\n' << connection.userName() << '\n';
    return 0;
}
