/*
 * Builds a dialogue under test on its own database: the installation folder is taken from the
 * database path and the headless terminal is created on it, reporting power-off requests to the
 * recorder. Tests fix the clock with setNow and add master data rows through direct inserts before
 * or after start. The destructor releases the terminal first and then resets the clock source, so
 * a fixed time does not leak into the next test.
 */
#include "support/DialogueFixture.h"

#include "common/Clock.h"
#include "booking/DM.h"

#include <QDateTime>

#include <stdexcept>

// Members initialise in declaration order (db, powerOff, installation, terminal), so db.path() and
// &powerOff are valid here.
TDialogueFixture::TDialogueFixture(const QStringList &arguments, bool started)
    : installation(db.path()),
      terminal(std::make_unique<THeadlessTerminal>(arguments, installation.folder(), &powerOff))
{
    if (started)
        start();
}

TDialogueFixture::~TDialogueFixture()
{
    // The terminal goes before the database it is connected to.
    terminal.reset();
    Clock::setSource({});
}

void TDialogueFixture::start()
{
    // The error carries the text of the first message box; with no box it is empty.
    if (!terminal->start())
        throw std::runtime_error("the terminal did not start: " + terminal->boxes.value(0).second.toStdString());
}

TDateTime TDialogueFixture::today(int hour, int minute, int second)
{
    // Uses the local system date, combined with the given time.
    return DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(hour, minute, second)));
}

void TDialogueFixture::setNow(TDateTime moment)
{
    Clock::setFixed(moment);
}

TDM &TDialogueFixture::dm() const
{
    // Throws rather than returning a dangling reference when the session has no data module.
    if (!terminal->session().dataModule())
        throw std::runtime_error("no data module");
    return *terminal->session().dataModule();
}

void TDialogueFixture::addSetting(const QString &section, const QString &name, const QString &value)
{
    db.exec(QStringLiteral("insert into INIFILE (SECTION, NAME, WERT) values (?, ?, ?)"), {section, name, value});
}

void TDialogueFixture::addEmployee(const QString &miNumm, const QVariant &arbStart, const QVariant &tatStart,
                                   const QString &note)
{
    // The name is derived, e.g. "Muster 4711". A null note becomes a SQL NULL, and MIURLAB is
    // always 2020-01-01.
    db.exec(QStringLiteral("insert into MITARBEI (MINUMM, MINAME, MIARBSTART, MITATSTART, MIZMKTEXT, MIURLAB) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {miNumm, QStringLiteral("Muster %1").arg(miNumm), arbStart, tatStart,
             note.isNull() ? QVariant() : QVariant(note), QDate(2020, 1, 1)});
}

void TDialogueFixture::addActivity(const QString &taNumm, const QString &art, bool bdeZeit)
{
    // TARMTAT repeats the activity number, and bdeZeit is stored as 1 or 0.
    db.exec(QStringLiteral("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL, "
                           "TARMTAT) values (?, ?, ?, ?, 'K01', 0, '...', ?)"),
            {taNumm, QStringLiteral("Tätigkeit %1").arg(taNumm), art, bdeZeit ? 1 : 0, taNumm});
}

void TDialogueFixture::addOrder(const QString &ofNumm, const QString &aNumm, const QVariant &abgeschl,
                                const QVariant &fertAbg)
{
    // Customer K1 is inserted only once, so repeated calls share it.
    if (!db.scalar(QStringLiteral("select count(*) from KUNDEN where KDNUMM = 'K1'")).toInt())
        db.exec(QStringLiteral("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) values ('K1', 'Kunde Eins', 1)"));
    // An empty order number is stored as NULL. The due date is always 30 days ahead.
    db.exec(QStringLiteral("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, "
                           "ASFERTABG, ASMONTZULG) values (?, ?, 'K1', ?, ?, ?, ?, '...')"),
            {ofNumm, aNumm.isEmpty() ? QVariant() : QVariant(aNumm), QStringLiteral("Gegenstand %1").arg(ofNumm),
             QDate::currentDate().addDays(30), abgeschl, fertAbg});
}

void TDialogueFixture::addShiftPlan(const QString &miNumm)
{
    // The TAG shift rows for days 1 to 7 are created on the first call only; later calls just add
    // plan entries.
    if (!db.scalar(QStringLiteral("select count(*) from SCHICHTEN where SCSCHICHT = 'TAG'")).toInt()) {
        for (int day = 1; day <= 7; ++day)
            db.exec(QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ) "
                                   "values ('TAG', ?, 7, 16, 12, 12.5, 0)"),
                    {day});
    }
    // The plan entry starts 60 days back, so today lies inside it.
    db.exec(QStringLiteral("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, 'TAG')"),
            {miNumm, QDate::currentDate().addDays(-60)});
}
