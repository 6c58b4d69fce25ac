#pragma once

#include "headless/HeadlessTerminal.h"
#include "headless/Installation.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>

class TFrmSearchAuftrag;

// One terminal as an installation runs it, without a window: its own firmen.ini naming the
// database, its own user settings, the session and dialogue of the program (THeadlessTerminal)
// with the real order search. Message boxes are counted instead of waiting for a click; the
// thank-you window returns at once, and the moment it is shown ends the step that led to it.
class TTerminal
{
public:
    using Connection = TInstallation::Connection;

    explicit TTerminal(const Connection &connection);
    ~TTerminal();

    // Starts the terminal, which connects and asks for the personnel number.
    THeadlessTerminal &start();
    void stop();
    THeadlessTerminal &terminal() { return *m_terminal; }

    // Milliseconds of one step, a text and Enter: until the thank-you window
    // shows when the step ends in it, else until the step returns.
    double enter(const QString &text);
    // The characters as a scanner sends them, not timed; then Enter, timed.
    double scan(const QString &text);
    // The characters and Enter, timed from the first character, whose connect ahead counts.
    double scanTimedFromFirstCharacter(const QString &text);
    // Milliseconds of a click on an answer button, timed as a step.
    double click(TAnswerButton button);

    QString prompt() const;
    // Errors since the last call: message window texts and message boxes.
    QStringList takeErrors();
    int thankYous() const { return m_thankYous; }

private:
    double timed(const std::function<void()> &step);

    TInstallation m_installation;
    std::unique_ptr<THeadlessTerminal> m_terminal;
    std::unique_ptr<TFrmSearchAuftrag> m_orderSearch;
    QStringList m_errors;
    QElapsedTimer m_clock;
    qint64 m_thankYouAt = -1;
    int m_thankYous = 0;
};
