#pragma once

#include "app/MainWindow.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"
#include "platform/PowerOff.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QPushButton;

// Counts the requests instead of switching the machine off.
class TDialoguePowerOffRecorder : public IPowerOff
{
public:
    bool powerOff() override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

// A main window, shown offscreen, on a fresh database of its own: firmen.ini and the per-user
// settings live in a temporary folder, the thank-you window closes after a few milliseconds,
// and message boxes are recorded instead of waiting for a click.
class TDialogueFixture
{
public:
    explicit TDialogueFixture(const QStringList &arguments = {});
    ~TDialogueFixture();

    // Today's date of the database server at the given time of day, as the terminal's clock.
    static TDateTime today(int hour, int minute, int second = 0);
    static void setNow(TDateTime moment);

    // What a scanner or the keyboard does: the text into the input field, then Enter.
    void enter(const QString &text);
    // A click on an answer button that the current question shows.
    void click(QPushButton *button);

    // The text of the message window while it is shown; empty when it is hidden.
    QString message() const;
    bool messageShown() const { return nachricht.IsShown(); }
    void acknowledge() { nachricht.Acknowledge(); }

    // Runs the action once a modal window of type T is up, from the event loop that shows it.
    template <typename T>
    static void whenModal(std::function<void(T *)> action)
    {
        whenModalWidget([action](QWidget *w) {
            if (auto *t = qobject_cast<T *>(w)) {
                action(t);
                return true;
            }
            return false;
        });
    }

    // An employee at work: started work and the running activity at the given moments.
    void addEmployee(const QString &miNumm, const QVariant &arbStart = {}, const QVariant &tatStart = {},
                     const QString &note = {});
    void addActivity(const QString &taNumm, const QString &art, bool bdeZeit = false);
    void addOrder(const QString &ofNumm, const QString &aNumm, const QVariant &abgeschl = {},
                  const QVariant &fertAbg = {});
    // A day shift from 7:00 to 16:00 with an unpaid break from 12:00 to 12:30, every weekday.
    void addShiftPlan(const QString &miNumm);

    int state() const { return window->qu; }
    QString prompt() const;

    TestDatabase db;
    TfrmNachricht nachricht;
    TFrmDanke danke;
    TDialoguePowerOffRecorder powerOff;
    QStringList messageBoxes;
    int thankYouShown = 0;
    std::unique_ptr<TfrmMain> window;

private:
    static void whenModalWidget(std::function<bool(QWidget *)> action);

    QTemporaryDir m_folder;
};
