#pragma once

#include "dialogue/DialogueView.h"
#include "dialogue/Session.h"
#include "dialogue/SessionView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// The terminal without a window: the session and its dialogue with a view that keeps what it
// was told, so that a program can drive the dialogue input by input and read what an employee
// would see. The waits for the employee (thank-you window, searches, free text, message box)
// return at once with the answers set beforehand.
class THeadlessTerminal final : public IDialogueView, public ISessionView
{
public:
    THeadlessTerminal(const QStringList &arguments, const QString &iniFolder, IPowerOff *powerOff = nullptr);
    ~THeadlessTerminal() override;

    TSession &session() { return m_session; }
    TDialogue &dialogue() { return m_session.dialogue(); }

    // The start-up, as the window's first show runs it; false when the terminal cannot start.
    bool start();
    // One input as the input field gives it at Enter.
    void enter(QString text);
    // An answer button; it must be one the current question shows.
    void click(TAnswerButton button);
    // The characters of an input before its Enter: the first one connects ahead.
    void type(const QString &characters);

    // --- what the terminal shows ----------------------------------------------------------
    TQuestionDisplay question;
    TPanelDisplay panel;
    QString input;
    // The message window's text while it is shown.
    std::optional<QString> message;
    QList<std::pair<TMessageIcon, QString>> boxes;
    int thankYous = 0;
    bool idleTimerActive = false;
    bool clockRunning = true;
    QString countdown;
    // The lasting banner of the terminal working offline; empty while none is shown.
    QString banner;
    bool connected = false;
    QString caption;
    TDateTime clock = 0;
    // The program was ended: at once, or after the second of its last view.
    bool closed = false;
    bool closingSoon = false;
    bool shown = true;

    // --- what the employee answers --------------------------------------------------------
    std::function<std::optional<QString>()> searchActivity;
    std::function<std::optional<QString>()> searchOrder;
    std::function<std::optional<QString>()> searchOffer;
    std::function<void(QString &text)> editText;
    // Runs when the message window gets a text.
    std::function<void(const QString &text)> onMessage;
    // Runs while the thank-you window would show.
    std::function<void()> onThankYou;
    // Runs while a message box would wait for its click.
    std::function<void(TMessageIcon icon, const QString &text)> onMessageBox;

    // The dialogs a session view makes for the connection; the searches above may use it.
    TDbConnection *connection = nullptr;

private:
    void ShowQuestion(const TQuestionDisplay &display) override { question = display; }
    void ShowPanel(const TPanelDisplay &display) override { panel = display; }
    void SetInput(const QString &text) override { input = text; }
    void ShowMessage(const QString &text) override;
    bool AcknowledgeMessage() override { return std::exchange(message, std::nullopt).has_value(); }
    void ShowMessageBox(TMessageIcon icon, const QString &text) override;
    void ShowThankYou() override;
    std::optional<QString> SearchActivity() override { return answer(searchActivity); }
    std::optional<QString> SearchOrder() override { return answer(searchOrder); }
    std::optional<QString> SearchOffer() override { return answer(searchOffer); }
    void EditText(QString &text) override;
    void StartIdleTimer() override { idleTimerActive = true; }
    void StopIdleTimer() override { idleTimerActive = false; }

    void SetCaption(const QString &text) override { caption = text; }
    void ShowClock(TDateTime moment) override { clock = moment; }
    void ShowCountdown(const QString &text) override { countdown = text; }
    void ShowBanner(const QString &text) override { banner = text; }
    void ShowConnected(bool isConnected) override { connected = isConnected; }
    void CreateConnectionDialogs(TDbConnection &dbConnection) override { connection = &dbConnection; }
    void ReleaseConnectionDialogs() override { connection = nullptr; }
    bool IsShown() const override { return shown; }
    void StopClock() override { clockRunning = false; }
    void SendBackModalDialog() override {}
    void CloseProgram() override { closed = true; }
    void CloseProgramSoon() override { closingSoon = true; }

    static std::optional<QString> answer(const std::function<std::optional<QString>()> &search);

    TSession m_session;
};
