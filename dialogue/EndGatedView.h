#pragma once

#include "dialogue/DialogueView.h"

// The dialogue's view as the session hands it on: once the program's end is decided, no window
// that waits for the employee opens any more (message box, thank-you window, searches, free
// text). Each would hold the handling that the end waits for until somebody taps it; they
// return at once as if cancelled. Everything else goes through unchanged.
class TEndGatedView final : public IDialogueView
{
public:
    explicit TEndGatedView(IDialogueView &view) : m_view(view) {}

    // From now on the waiting windows stay shut.
    void closeGate() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    void ShowQuestion(const TQuestionDisplay &question) override { m_view.ShowQuestion(question); }
    void ShowPanel(const TPanelDisplay &panel) override { m_view.ShowPanel(panel); }
    void SetInput(const QString &text) override { m_view.SetInput(text); }
    void ShowMessage(const QString &text) override { m_view.ShowMessage(text); }
    bool AcknowledgeMessage() override { return m_view.AcknowledgeMessage(); }
    void ShowMessageBox(TMessageIcon icon, const QString &text) override
    {
        if (!m_closed)
            m_view.ShowMessageBox(icon, text);
    }
    void ShowThankYou() override
    {
        if (!m_closed)
            m_view.ShowThankYou();
    }
    std::optional<QString> SearchActivity() override { return m_closed ? std::nullopt : m_view.SearchActivity(); }
    std::optional<QString> SearchOrder() override { return m_closed ? std::nullopt : m_view.SearchOrder(); }
    std::optional<QString> SearchOffer() override { return m_closed ? std::nullopt : m_view.SearchOffer(); }
    void EditText(QString &text) override
    {
        if (!m_closed)
            m_view.EditText(text);
    }
    void StartIdleTimer() override { m_view.StartIdleTimer(); }
    void StopIdleTimer() override { m_view.StopIdleTimer(); }

private:
    IDialogueView &m_view;
    bool m_closed = false;
};
