#pragma once

#include "dialogue/Dialogue.h"
#include "headless/HeadlessTerminal.h"
#include "headless/Installation.h"
#include "support/PowerOffRecorder.h"
#include "support/TestDatabase.h"

#include <QStringList>

#include <memory>

// The dialogue on a fresh test database, without a window: the session and the dialogue with
// a recording view (THeadlessTerminal). Input goes in as the input field gives it at Enter,
// the answers of the searches and the free text are set beforehand, master data rows are one
// call each.
class TDialogueFixture
{
public:
    // Starts the terminal unless told otherwise, so that a test can first add its settings.
    explicit TDialogueFixture(const QStringList &arguments = {}, bool started = true);
    ~TDialogueFixture();

    // The start-up, as the window's first show runs it.
    void start();

    // Today's date of the database server at the given time of day, as the terminal's clock.
    static TDateTime today(int hour, int minute, int second = 0);
    static void setNow(TDateTime moment);

    // What a scanner or the keyboard does: the text into the input field, then Enter.
    void enter(const QString &text) { terminal->enter(text); }
    // A click on an answer button that the current question shows.
    void click(TAnswerButton button) { terminal->click(button); }
    bool shows(TAnswerButton button) const { return terminal->question.buttons.testFlag(button); }

    // The text of the message window while it is shown; empty when it is hidden.
    QString message() const { return terminal->message.value_or(QString()); }
    bool messageShown() const { return terminal->message.has_value(); }
    void acknowledge() { terminal->message.reset(); }
    const QList<std::pair<TMessageIcon, QString>> &boxes() const { return terminal->boxes; }
    int thankYouShown() const { return terminal->thankYous; }

    // An employee at work: started work and the running activity at the given moments.
    void addEmployee(const QString &miNumm, const QVariant &arbStart = {}, const QVariant &tatStart = {},
                     const QString &note = {});
    void addActivity(const QString &taNumm, const QString &art, bool bdeZeit = false);
    void addOrder(const QString &ofNumm, const QString &aNumm, const QVariant &abgeschl = {},
                  const QVariant &fertAbg = {});
    // A day shift from 7:00 to 16:00 with an unpaid break from 12:00 to 12:30, every weekday.
    void addShiftPlan(const QString &miNumm);
    // A company setting of the database's INIFILE.
    void addSetting(const QString &section, const QString &name, const QString &value);

    int state() const { return terminal->dialogue().question(); }
    const TDialogueState &fields() const { return terminal->dialogue().state(); }
    QString prompt() const { return terminal->question.prompt; }
    TDM &dm() const;

    TestDatabase db;
    TPowerOffRecorder powerOff;
    TInstallation installation;
    std::unique_ptr<THeadlessTerminal> terminal;
};
