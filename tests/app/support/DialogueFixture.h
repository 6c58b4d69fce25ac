#pragma once

#include "support/MainWindowFixture.h"

#include <QStringList>

#include <functional>

class QPushButton;

// The main window's fixture, shown, with what a dialogue test needs: the thank-you window
// closes after a few milliseconds, input goes in as a scanner or keyboard gives it, modal
// windows are answered from the event loop, and master data rows are one call each.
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

    MainWindowFixture base;
    TestDatabase &db = base.db;
    TfrmNachricht &nachricht = base.nachricht;
    TFrmDanke &danke = base.danke;
    TPowerOffRecorder &powerOff = base.powerOff;
    int thankYouShown = 0;
    TfrmMain *window = nullptr;

private:
    static void whenModalWidget(std::function<bool(QWidget *)> action);
};
