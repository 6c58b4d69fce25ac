#include "bench/ProcessorTime.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

double ProcessorTime::ofProcess(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no process " + std::to_string(pid));
    const QByteArray stat = file.readAll();
    // The fields after the command's name, which may hold spaces and ends at the last ')':
    // state is the first, utime the 12th and stime the 13th, in clock ticks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        throw std::runtime_error("unreadable /proc/" + std::to_string(pid) + "/stat");
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double ProcessorTime::ofEndedChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
