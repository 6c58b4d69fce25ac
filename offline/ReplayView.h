#pragma once

#include "booking/RecordingView.h"

#include <QString>

// The recording operations' view during a replay, between dialogues: nobody stands at the
// terminal, so nothing is shown. The last message is why the entry was not booked.
class TReplayView final : public TRecordingView
{
public:
    void ShowMessage(const QString &text) override { m_last = text; }
    void ShowUnsettled(const QString &text) override { m_last = text; }
    void ShowThankYou() override {}
    void ShowMessageBox(const QString &text) override { m_last = text; }

    const QString &last() const { return m_last; }

private:
    QString m_last;
};
