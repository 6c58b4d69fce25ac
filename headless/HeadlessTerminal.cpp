/*
 * Drives a TSession through this object as both of its views, so a program can give inputs, clicks
 * and keystrokes and then read the fields the view methods fill in; each wait for the employee
 * returns at once with what was set beforehand.
 */
#include "headless/HeadlessTerminal.h"

#include <stdexcept>

// m_session is the last member, so every display field already holds its initial value when the
// session is made.
THeadlessTerminal::THeadlessTerminal(const QStringList &arguments, const QString &iniFolder, IPowerOff *powerOff)
    : m_session(arguments, iniFolder, powerOff, *this, *this)
{
}

THeadlessTerminal::~THeadlessTerminal() = default;

bool THeadlessTerminal::start()
{
    return m_session.Start();
}

void THeadlessTerminal::enter(QString text)
{
    // The field empties at Enter; the session may set it again through SetInput.
    input.clear();
    m_session.ProcessInput(text);
}

void THeadlessTerminal::click(TAnswerButton button)
{
    // A button the question does not offer throws instead of reaching the session.
    if (!question.buttons.testFlag(button))
        throw std::runtime_error("button not shown: " + answerCode(button).toStdString());
    input.clear();
    m_session.Answer(button);
}

void THeadlessTerminal::type(const QString &characters)
{
    // Each prefix reaches the session in turn: "12" gives "1", then "12".
    for (const QChar c : characters) {
        input += c;
        m_session.InputEdited(input);
    }
}

void THeadlessTerminal::ShowMessage(const QString &text)
{
    message = text;
    if (onMessage)
        onMessage(text);
}

void THeadlessTerminal::ShowMessageBox(TMessageIcon icon, const QString &text)
{
    boxes.append({icon, text});
    if (onMessageBox)
        onMessageBox(icon, text);
}

void THeadlessTerminal::ShowThankYou()
{
    ++thankYous;
    if (onThankYou)
        onThankYou();
}

void THeadlessTerminal::EditText(QString &text)
{
    if (editText)
        editText(text);
}

std::optional<QString> THeadlessTerminal::answer(const std::function<std::optional<QString>()> &search)
{
    return search ? search() : std::nullopt;
}
