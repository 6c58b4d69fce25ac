// The recording operations, run with the dialogue's fields and the view's message and
// thank-you windows.

#include "app/Dialogue.h"

#include "booking/Recording.h"
#include "booking/RecordingFields.h"
#include "booking/RecordingView.h"
#include "common/Log.h"
#include "common/ZmkError.h"
#include "data/DM.h"
#include "data/DbReadPause.h"

#include <QScopeGuard>

namespace {

class TDialogueRecordingView final : public TRecordingView
{
public:
    TDialogueRecordingView(const QString &mit, TDbConnection &connection, IDialogueView &view,
                           std::function<void(const QString &)> messageBox, std::function<void()> reset)
        : m_mit(mit), m_connection(connection), m_view(view), m_messageBox(std::move(messageBox)),
          m_reset(std::move(reset))
    {
    }

    // Every message of a recording operation tells of something not recorded: the log keeps it
    // with the personnel number, and nothing more of the employee.
    void ShowMessage(const QString &text) override
    {
        logFailure(text);
        m_view.ShowMessage(text);
    }
    void ShowThankYou() override
    {
        const TDbReadPause pause(m_connection);
        m_view.ShowThankYou();
    }
    void ShowMessageBox(const QString &text) override
    {
        logFailure(text);
        m_messageBox(text);
    }
    void ResetDialogue() override { m_reset(); }

private:
    void logFailure(const QString &text) const
    {
        zmkLog(QStringLiteral("Personalnummer %1 nicht gebucht: %2").arg(m_mit, text));
    }

    QString m_mit;
    TDbConnection &m_connection;
    IDialogueView &m_view;
    std::function<void(const QString &)> m_messageBox;
    std::function<void()> m_reset;
};

} // namespace

void TDialogue::Record(const std::function<void(TRecorder &, TRecordingFields &)> &operation)
{
    TRecordingFields fields = state();
    TDialogueRecordingView view(
        mit, DM->IBCConnection, m_view, [this](const QString &text) { ShowMessageBox(TMessageIcon::None, text); },
        [this] { ResetDialogue(); });
    // Whatever the operation writes, the employee's row is read afresh before it is shown.
    m_employeeRowCurrent = false;
    // A connection lost earlier in the dialogue was dropped; the recording connects afresh.
    DM->IBCConnection.open();
    TRecorder recorder(*DM, fields, view);
    // A booking cuts an entered break that is longer than its part; the cut value stands, also
    // when a later part fails with an error.
    const auto keepBreak = qScopeGuard([&] { PausenDauer = fields.PausenDauer; });
    operation(recorder, fields);
}

TRecorder::TReportResult TDialogue::Report(bool ArbEnde, bool bKeinePause)
{
    TRecorder::TReportResult result = TRecorder::WriteFailed;
    Record([&](TRecorder &recorder, TRecordingFields &) { result = recorder.Report(ArbEnde, bKeinePause); });
    return result;
}

double TDialogue::GetShiftEnd()
{
    double end = 0;
    Record([&](TRecorder &recorder, TRecordingFields &) { end = recorder.GetShiftEnd(); });
    return end;
}

bool TDialogue::ClockIn(bool manual, TDateTime time)
{
    bool done = false;
    Record([&](TRecorder &recorder, TRecordingFields &) { done = recorder.ClockIn(manual, time); });
    return done;
}

bool TDialogue::ClearEmployeeStart()
{
    bool done = false;
    Record([&](TRecorder &recorder, TRecordingFields &) { done = recorder.ClearEmployeeStart(); });
    return done;
}

void TDialogue::ClearEmployeeMessage()
{
    try {
        Record([](TRecorder &recorder, TRecordingFields &) { recorder.ClearEmployeeMessage(); });
    } catch (const EZmkError &e) {
        zmkLog(QStringLiteral("Personalnummer %1: Hinweis nicht gelöscht: %2").arg(mit, e.message()));
        // A note not cleared shows again at the next scan, and the dialogue goes on; without
        // its connection, though, the tables are gone and the dialogue starts again.
        if (!DM->IBCConnection.isConnected()) {
            ShowMessage(TDbConnection::kKeineVerbindung);
            ResetDialogue();
        }
    }
}
