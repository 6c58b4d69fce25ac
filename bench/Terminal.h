#pragma once

#include "app/MainWindow.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"
#include "platform/PowerOff.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Never switches the machine off: the benchmark's terminals only count the request.
class TNoPowerOff : public IPowerOff
{
public:
    bool powerOff() override { return false; }
};

// One terminal as an installation runs it, on the offscreen platform: a firmen.ini of its own
// naming the database, its own user settings, the real main window with its real dialogs.
// Message boxes are counted instead of waiting for a click; the thank-you window closes at
// once, and the moment it is shown ends the step that led to it.
class TTerminal
{
public:
    // An embedded database file, or a server connection when host is not empty.
    struct Connection
    {
        QString database;
        QString host;
        QString port;
        QString user;
        QString password;
    };

    explicit TTerminal(const Connection &connection);
    ~TTerminal();

    // Creates and shows the main window, which connects and asks for the personnel number.
    TfrmMain &start();
    void stop();
    TfrmMain &window() { return *m_window; }

    // Milliseconds of one step, a text and Enter: until the thank-you window
    // shows when the step ends in it, else until the step returns.
    double enter(const QString &text);
    // The characters as a scanner sends them, not timed; then Enter, timed.
    double scan(const QString &text);

    QString prompt() const;
    // Errors since the last call: message window texts and message boxes.
    QStringList takeErrors();
    int thankYous() const { return m_thankYous; }

private:
    double timed(const std::function<void()> &step);

    QTemporaryDir m_folder;
    TNoPowerOff m_powerOff;
    TfrmNachricht m_nachricht;
    TFrmDanke m_danke;
    TMainWindowServices m_services;
    std::unique_ptr<TfrmMain> m_window;
    QStringList m_errors;
    QElapsedTimer m_clock;
    qint64 m_thankYouAt = -1;
    int m_thankYous = 0;
};
