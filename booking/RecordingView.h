#pragma once

#include <QString>

// What the recording operations need of the terminal's windows. What follows an operation in
// the dialogue is the dialogue's decision, taken from the operation's result.
class TRecordingView
{
public:
    virtual ~TRecordingView() = default;

    // Shows a message in the message window, without blocking.
    virtual void ShowMessage(const QString &text) = 0;
    // Shows in the message window that a booking's commit got no answer: it may be stored or
    // not, and the next input looks it up. Not a failure.
    virtual void ShowUnsettled(const QString &text) = 0;
    // Shows the thank-you window and returns when it has closed itself.
    virtual void ShowThankYou() = 0;
    // Shows a text in a plain modal message box and returns when it is acknowledged.
    virtual void ShowMessageBox(const QString &text) = 0;
};
