#pragma once

#include "dialogue/AnswerButton.h"

#include <QString>

#include <optional>

enum class TMessageIcon { None, Critical };

// A question as the employee sees it: its prompt and the answer buttons that fit it.
struct TQuestionDisplay
{
    int question = 0;
    QString prompt;
    TAnswerButtons buttons;
    // The captions that change with the question or the activity.
    QString searchCaption;
    QString furtherCaption;
};

// One line of the panel; a warning is shown in red.
struct TPanelLine
{
    QString text;
    bool warning = false;
};

// The group "Eingaben": what the dialogue has gathered about the employee being served.
struct TPanelDisplay
{
    QString mitarbeiter;
    QString zeitintervall;
    QString summen;
    QString urlAnspr;
    QString tat;
    QString ofNumm;
    QString aNumm;
    QString aKunde;
    QString gegenSt;
    TPanelLine fertigBis;
    TPanelLine auftragRest;
    TPanelLine tatRest;
    QString weitAuf1;
    QString weitAuf2;
    QString weitAuf3;
};

// What the dialogue needs of a front-end. Every call that waits for the employee returns when
// the employee has answered; the dialogue ends its reads before it.
class IDialogueView
{
public:
    virtual ~IDialogueView() = default;

    virtual void ShowQuestion(const TQuestionDisplay &question) = 0;
    virtual void ShowPanel(const TPanelDisplay &panel) = 0;
    // The input field: a key chosen in a search waits there for OK.
    virtual void SetInput(const QString &text) = 0;

    // The message window: shows the text (replacing any) and returns at once.
    virtual void ShowMessage(const QString &text) = 0;
    // Closes the message window; false when none was shown.
    virtual bool AcknowledgeMessage() = 0;
    // A modal message box; returns when it is confirmed.
    virtual void ShowMessageBox(TMessageIcon icon, const QString &text) = 0;
    // The thank-you window; returns when it has closed itself.
    virtual void ShowThankYou() = 0;

    // The searches: the key the employee chose, or nothing.
    virtual std::optional<QString> SearchActivity() = 0;
    virtual std::optional<QString> SearchOrder() = 0;
    virtual std::optional<QString> SearchOffer() = 0;
    // The free text of the booking, edited in place.
    virtual void EditText(QString &text) = 0;

    // The idle timer drops the connection of an unattended terminal. Starting it while it runs
    // leaves its minute running.
    virtual void StartIdleTimer() = 0;
    virtual void StopIdleTimer() = 0;
};
