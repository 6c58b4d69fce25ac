#pragma once

#include "booking/RecordingView.h"

#include <functional>
#include <utility>
#include <vector>

// Holds what a write shows while it runs on the attachment's thread, away from the windows, for
// the window's thread to show in the same order once the write has returned.
class TRecordingViewQueue final : public TRecordingView
{
public:
    void ShowMessage(const QString &text) override
    {
        m_queued.push_back([text](TRecordingView &view) { view.ShowMessage(text); });
    }
    void ShowUnsettled(const QString &text) override
    {
        m_queued.push_back([text](TRecordingView &view) { view.ShowUnsettled(text); });
    }
    void ShowThankYou() override
    {
        m_queued.push_back([](TRecordingView &view) { view.ShowThankYou(); });
    }
    void ShowMessageBox(const QString &text) override
    {
        m_queued.push_back([text](TRecordingView &view) { view.ShowMessageBox(text); });
    }

    void showIn(TRecordingView &view)
    {
        for (const auto &show : std::exchange(m_queued, {}))
            show(view);
    }

private:
    std::vector<std::function<void(TRecordingView &)>> m_queued;
};
