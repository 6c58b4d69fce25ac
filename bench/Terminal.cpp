/*
 * Drives a headless terminal and times each step of its dialogue. start builds THeadlessTerminal
 * in the installation's folder, hooks its callbacks to record thank-you windows and message boxes,
 * and creates the order search on its connection. timed runs a step and stops the measurement at
 * the first thank-you or when the step returns, then moves any pending message window text into
 * the error list.
 */
#include "bench/Terminal.h"

#include "dialogs/FSearch.h"

TTerminal::TTerminal(const Connection &connection) : m_installation(connection)
{
}

TTerminal::~TTerminal()
{
    stop();
}

THeadlessTerminal &TTerminal::start()
{
    m_terminal = std::make_unique<THeadlessTerminal>(QStringList{}, m_installation.folder());
    THeadlessTerminal &t = *m_terminal;
    // The moment is read from m_clock, which timed restarts, so it only means something inside a
    // timed step.
    t.onThankYou = [this] {
        ++m_thankYous;
        // The first moment the thank-you window is up ends the step that asked for it.
        if (m_thankYouAt < 0)
            m_thankYouAt = m_clock.nsecsElapsed();
    };
    t.onMessageBox = [this](TMessageIcon, const QString &text) { m_errors << text; };
    // Until the search exists, which is only after a successful connect, no key is returned.
    t.searchOrder = [this]() -> std::optional<QString> {
        QString key;
        if (m_orderSearch && m_orderSearch->GetKey(key))
            return key;
        return std::nullopt;
    };
    // Made with the connection, as the main window makes it.
    if (t.start() && t.connection)
        m_orderSearch = std::make_unique<TFrmSearchAuftrag>(*t.connection);
    return t;
}

void TTerminal::stop()
{
    // The search goes before the connection it reads on.
    m_orderSearch.reset();
    m_terminal.reset();
}

double TTerminal::timed(const std::function<void()> &step)
{
    m_thankYouAt = -1;
    m_clock.start();
    step();
    // For example, a thank-you at 12 ms in a step that returns at 40 ms measures 12 ms.
    const qint64 end = m_thankYouAt >= 0 ? m_thankYouAt : m_clock.nsecsElapsed();
    if (m_terminal->message) {
        m_errors << *m_terminal->message;
        m_terminal->message.reset();
    }
    return end / 1e6;
}

double TTerminal::enter(const QString &text)
{
    return timed([this, &text] { m_terminal->enter(text); });
}

double TTerminal::scan(const QString &text)
{
    // Clearing first means only this scan's characters reach enter: type fills input, and only
    // Enter is timed.
    m_terminal->input.clear();
    m_terminal->type(text);
    return enter(m_terminal->input);
}

double TTerminal::scanTimedFromFirstCharacter(const QString &text)
{
    m_terminal->input.clear();
    return timed([this, &text] {
        m_terminal->type(text);
        m_terminal->enter(m_terminal->input);
    });
}

double TTerminal::click(TAnswerButton button)
{
    return timed([this, button] { m_terminal->click(button); });
}

QString TTerminal::prompt() const
{
    return m_terminal ? m_terminal->question.prompt : QString();
}

// Hands the list over and leaves it empty, so each error is reported once.
QStringList TTerminal::takeErrors()
{
    return std::exchange(m_errors, {});
}
