/*
 * Checks the big database under load: several terminal processes on one private server let every
 * generated employee report and then clock out. The outer run copies the database and restarts
 * this program inside the server. There, runOnServer notes the planned and booked hours and the
 * processor times, starts one child per terminal on a range of employees, and parses their output.
 * It then prints times, failures and per-dialogue processor cost, and verifies the rows. Each
 * child runs runTerminal, whose dialogue output lines are the format that collect parses.
 */
#include "bench/ShiftChange.h"

#include "bench/BenchDb.h"

#include "bench/Databases.h"
#include "bench/Generator.h"
#include "bench/PrivateServer.h"
#include "bench/ProcessorTime.h"
#include "bench/Statistics.h"
#include "bench/Terminal.h"

#include "common/Clock.h"

#include <QCoreApplication>
#include <QMap>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Benchmark time: every terminal stops starting dialogues after this.
constexpr int TimeLimitMs = 5 * 60 * 1000;
// The terminal's prompt at the start of a dialogue, used to check that a dialogue ended.
const QString FirstPrompt = QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!");
// The open orders of the demo company that the crew works on, with the activity it books.
const char *const Orders[] = {"A100", "A101", "A102", "A103"};
// Activity 10 for every booking of the crew; plannedAndBooked and verify look it up with the same
// value.
const QString Activity = QStringLiteral("10");

// Fixes the clock of this process only; each terminal process sets its own.
void setClock(int hour, int minute)
{
    Clock::setFixed(DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(hour, minute))));
}

// One dialogue of an employee, timed from the scan's Enter to the thank-you window; prints
// "<kind> <ms> ok|failed <personnel number> [what]".
void dialogue(TTerminal &terminal, const char *kind, const QString &miNumm, const QString &order, bool end)
{
    // The count before the dialogue, so a dialogue that added no thank-you window can be told
    // apart.
    const int thankYous = terminal.thankYous();
    double ms = 0;
    QString failure;
    // An exception stops the dialogue at that step; ms keeps the steps done so far.
    try {
        ms += terminal.scan(miNumm);
        ms += terminal.enter(Activity);
        ms += terminal.enter(order);
        // "/" ends the work and clocks out; "+" confirms the report.
        ms += end ? terminal.enter(QStringLiteral("/")) : terminal.enter(QStringLiteral("+"));
    } catch (const std::exception &e) {
        failure = QString::fromStdString(e.what());
    }
    const QStringList errors = terminal.takeErrors();
    if (failure.isEmpty() && !errors.isEmpty())
        failure = errors.join(u'|');
    // Success needs a new thank-you window and a return to the start prompt.
    if (failure.isEmpty() && (terminal.thankYous() == thankYous || terminal.prompt() != FirstPrompt))
        failure = QStringLiteral("no thank-you window");
    // A dialogue left midway is cancelled so the next employee starts fresh.
    if (terminal.prompt() != FirstPrompt)
        terminal.enter(QStringLiteral("STORNO....S"));
    // Keeps each dialogue on one output line for collect.
    failure.replace(u'\n', u' ');
    std::printf("%s %.3f %s %s %s\n", kind, ms, failure.isEmpty() ? "ok" : "failed", qPrintable(miNumm),
                qPrintable(failure));
    std::fflush(stdout);
}

// Times of successful dialogues only, by kind, plus counts and up to five failure lines.
struct Figures
{
    QList<double> reports;
    QList<double> clockOuts;
    int failed = 0;
    // Dialogues that a terminal ran, booked or not.
    int run = 0;
    QStringList failures;
};

// Lines with fewer than four space-separated fields, such as the empty piece after the last
// newline, are skipped. Any kind other than report counts as a clock-out; a line such as "report
// 12.345 ok <number> " yields 12.345.
void collect(const QByteArray &output, Figures &figures)
{
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 4)
            continue;
        ++figures.run;
        if (parts.at(2) != "ok") {
            ++figures.failed;
            if (figures.failures.size() < 5)
                figures.failures << QString::fromUtf8(line);
            continue;
        }
        (parts.at(0) == "report" ? figures.reports : figures.clockOuts) << parts.at(1).toDouble();
    }
}

// The open orders of the demo company that the crew works on.
QStringList crewOrders()
{
    QStringList orders;
    for (const char *order : Orders)
        orders << QString::fromLatin1(order);
    return orders;
}

// Per order of the crew, the actual hours of its planned-hours row of the activity the crew
// books, and the hours booked on it today by anyone. Every terminal adds to the same rows.
QMap<QString, std::pair<double, double>> plannedAndBooked(TBenchDb &db)
{
    QMap<QString, std::pair<double, double>> hours;
    for (const QString &order : crewOrders()) {
        const QVariantList row =
            db.rows(QStringLiteral("select (select ASISTSTD from AUFSSTD where ASOFNUMM = AOFNUMM and ASRMTAT = ?), "
                                   "(select coalesce(sum(ZEENDE - ZEANFANG), 0) from ZEITERFA where ZEOFNUMM = AOFNUMM "
                                   "and ZETARMTAT = ? and ZEAUFZDAT = ?) from AUFTRAG where ANUMM = ?"),
                    {Activity, Activity, QDate::currentDate(), order})
                .value(0);
        hours.insert(order, {row.value(0).toDouble(), row.value(1).toDouble()});
    }
    return hours;
}

// Uses the terminal's connection settings for the server copy.
TBenchDb connectToServer(const QString &database)
{
    const TTerminal::Connection c = PrivateServer::target(database).terminal();
    return TBenchDb(c.host, c.port, c.database, c.user, c.password);
}

// The crew's rows of today: every employee's periods follow each other without overlap and
// without gap from 07:00 to the clock-out, the employee is no longer at work, and the one
// attendance row of today is closed; the actual hours of each shared planned-hours row grew
// by the hours booked on it. True when all of it holds.
bool verify(const QString &database, const QMap<QString, std::pair<double, double>> &hoursBefore)
{
    // Rows are sorted by employee and start, so one pass can check each employee's chain of
    // periods.
    TBenchDb db = connectToServer(database);
    const QString first = TGenerator::employeeNumber(0);
    const QString last = TGenerator::employeeNumber(TShiftChange::Employees - 1);
    int overlapping = 0, gaps = 0, unbooked = 0, stillAtWork = 0, attendance = 0;
    {
        const QList<QVariantList> rows =
            db.rows(QStringLiteral("select ZEMINUMM, ZEANFANG, ZEENDE from ZEITERFA where ZEAUFZDAT = ? and "
                                   "ZEMINUMM between ? and ? order by ZEMINUMM, ZEANFANG"),
                    {QDate::currentDate(), first, last});
        QString current;
        double end = 0;
        bool gap = false;
        int booked = 0;
        // Counts an employee with rows as booked, and adds one gap if any was found.
        const auto finish = [&] {
            if (current.isEmpty())
                return;
            ++booked;
            gaps += gap ? 1 : 0;
        };
        bool overlap = false;
        for (const QVariantList &row : rows) {
            const QString miNumm = row.value(0).toString();
            const double from = row.value(1).toDouble();
            // A new employee's first period must start at 7.0; for example, 7.25 counts as a gap.
            if (miNumm != current) {
                finish();
                // The previous employee's overlap is counted when the next employee begins, and
                // once more after the loop for the last employee.
                overlapping += overlap ? 1 : 0;
                current = miNumm;
                gap = std::abs(from - 7.0) > 1e-6;
                overlap = false;
            } else if (from < end - 1e-6) {
                overlap = true;
            } else if (from > end + 1e-6) {
                gap = true;
            }
            end = row.value(2).toDouble();
        }
        finish();
        overlapping += overlap ? 1 : 0;
        // Employees without any row today.
        unbooked = TShiftChange::Employees - booked;
        // Counts employees still marked at work, and today's closed attendance rows, which must
        // equal the employee count.
        const QVariantList state =
            db.rows(QStringLiteral("select (select count(*) from MITARBEI where MINUMM between ? and ? and "
                                   "MITATSTART is not null), (select count(*) from MIZEIT where MZMINUMM between ? "
                                   "and ? and MZDATUM = ? and MZGEHT is not null) from RDB$DATABASE"),
                    {first, last, first, last, QDate::currentDate()})
                .value(0);
        stillAtWork = state.value(0).toInt();
        attendance = state.value(1).toInt();
    }
    std::printf("rows: %d employees without bookings, %d with overlapping periods, %d with a gap, "
                "%d still at work, %d of %d attendance rows closed\n",
                unbooked, overlapping, gaps, stillAtWork, attendance, TShiftChange::Employees);
    bool hoursHold = true;
    const QMap<QString, std::pair<double, double>> hoursAfter = plannedAndBooked(db);
    for (const QString &order : crewOrders()) {
        // Growth of the actual hours against growth of the booked hours since before the run.
        const double actual = hoursAfter.value(order).first - hoursBefore.value(order).first;
        const double booked = hoursAfter.value(order).second - hoursBefore.value(order).second;
        // Hundredths of an hour summed over some hundred rows.
        const bool holds = std::abs(actual - booked) < 0.005;
        hoursHold = hoursHold && holds;
        std::printf("planned hours of %s, activity %s: actual hours +%.2f, booked +%.2f%s\n", qPrintable(order),
                    qPrintable(Activity), actual, booked, holds ? "" : "  MISMATCH");
    }
    // True only if every row and hour check holds.
    return unbooked == 0 && overlapping == 0 && gaps == 0 && stillAtWork == 0
           && attendance == TShiftChange::Employees && hoursHold;
}

} // namespace

// The server run gets two minutes beyond the terminals' limit for starting up and verifying.
int TShiftChange::run(const QString &bigDatabase, const QString &folder)
{
    const QString copy = folder + QStringLiteral("/shift-change.fdb");
    PrivateServer::copyFor(bigDatabase, copy);
    std::printf("\nshift change: %d terminals on one server on 127.0.0.1, %d employees report and clock out\n",
                Terminals, Employees);
    std::fflush(stdout);
    const int status = PrivateServer::runInside({QStringLiteral("--shift-server"), copy}, TimeLimitMs + 120000);
    QFile::remove(copy);
    return status;
}

int TShiftChange::runOnServer(const QString &database)
{
    // The connection lives only inside the lambda and closes before the terminals start.
    const QMap<QString, std::pair<double, double>> hoursBefore = [&] {
        TBenchDb db = connectToServer(database);
        return plannedAndBooked(db);
    }();
    // Processor times before the run, so only the run's share is reported.
    const qint64 server = PrivateServer::serverPid();
    const double serverBefore = ProcessorTime::ofProcess(server);
    const double terminalsBefore = ProcessorTime::ofEndedChildren();
    std::vector<std::unique_ptr<QProcess>> terminals;
    // For example, 100 employees on 4 terminals give ranges 0:25, 25:25, 50:25 and 75:25.
    const int each = Employees / Terminals;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child reads the database from this variable.
    environment.insert(QStringLiteral("ZMK_BENCH_DATABASE"), database);
    for (int t = 0; t < Terminals; ++t) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // Output is parsed; error output is kept apart for the report.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--shift-terminal"), QStringLiteral("%1:%2").arg(t * each).arg(each)});
        terminals.push_back(std::move(process));
    }
    Figures figures;
    // One shared deadline, a minute beyond the terminals' own limit. The wait is at least 1 ms, so
    // a spent deadline still gives a short, finite wait.
    const QDeadlineTimer deadline(TimeLimitMs + 60000);
    for (auto &process : terminals) {
        if (!process->waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            process->kill();
            process->waitForFinished();
        }
        // Read even after a kill, so the dialogues a terminal finished still count.
        collect(process->readAllStandardOutput(), figures);
        const QByteArray errors = process->readAllStandardError().trimmed();
        // Reports an abnormal end with the last 400 bytes of error output.
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            std::printf("a terminal ended %s %d: %s\n",
                        process->exitStatus() == QProcess::NormalExit ? "with" : "by signal or kill",
                        process->exitCode(), errors.right(400).constData());
    }
    // A terminal that died or ran out of time left its remaining dialogues undone.
    const int notRun = 2 * Employees - figures.run;
    std::printf("%-36s %5s %8s %8s %8s\n", "per dialogue (ms)", "n", "median", "p99", "max");
    const auto line = [](const char *what, const QList<double> &ms) {
        std::printf("%-36s %5lld %8.2f %8.2f %8.2f\n", what, static_cast<long long>(ms.size()),
                    Statistics::median(ms), Statistics::percentile(ms, 0.99), Statistics::percentile(ms, 1.0));
    };
    line("report: activity + order + Ja", figures.reports);
    line("clock-out: activity + order + end", figures.clockOuts);
    // The terminals' from their start to their end, spread over the dialogues they ran.
    const double dialogues = std::max(figures.run, 1);
    std::printf("processor time per dialogue (ms): terminals %.2f, server %.2f\n",
                (ProcessorTime::ofEndedChildren() - terminalsBefore) / dialogues,
                (ProcessorTime::ofProcess(server) - serverBefore) / dialogues);
    std::printf("failed bookings: %d%s\n", figures.failed, figures.failed ? " (first ones below)" : "");
    for (const QString &f : figures.failures)
        std::printf("  %s\n", qPrintable(f));
    std::printf("dialogues never run: %d of %d\n", notRun, 2 * Employees);
    const bool rowsHold = verify(database, hoursBefore);
    // Passes only without failures, with every dialogue run, and with the rows verified.
    const bool passed = figures.failed == 0 && notRun == 0 && rowsHold;
    std::printf("shift change: %s\n", passed ? "PASS" : "FAIL");
    std::fflush(stdout);
    return passed ? 0 : 1;
}

// For the range "25:25", employees 25 to 49 report at 11:30 on Orders[i % 4] and then clock out at
// 15:30 on the next order; employee 25 reports on A101 and clocks out on A102. The deadline stops
// new dialogues but never interrupts one.
int TShiftChange::runTerminal(const QString &range)
{
    const int first = range.section(u':', 0, 0).toInt();
    const int count = range.section(u':', 1, 1).toInt();
    TTerminal terminal(PrivateServer::target(qEnvironmentVariable("ZMK_BENCH_DATABASE")).terminal());
    terminal.start();
    QDeadlineTimer deadline(TimeLimitMs);
    setClock(11, 30);
    for (int i = first; i < first + count && !deadline.hasExpired(); ++i)
        dialogue(terminal, "report", TGenerator::employeeNumber(i), QString::fromLatin1(Orders[i % 4]), false);
    setClock(15, 30);
    for (int i = first; i < first + count && !deadline.hasExpired(); ++i)
        dialogue(terminal, "clockout", TGenerator::employeeNumber(i), QString::fromLatin1(Orders[(i + 1) % 4]), true);
    terminal.stop();
    return 0;
}
