// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/RecordingWindows.h"
#include "ui/presenter/OperationPresenter.h"

#include <functional>
#include <vector>

// The events of the logic as the window hears them (through its presenter
// into recording windows), with every outcome kept as well.
class RecordingEvents : public OperationEvents {
public:
    explicit RecordingEvents(RecordingWindows &windows) : m_presenter(windows) {}

    std::vector<OperationOutcome> outcomes;
    // Runs after the presenter has shown the end.
    std::function<void(const OperationOutcome &)> onEnded;

    void operationStarted(Operation op, int total) override { m_presenter.operationStarted(op, total); }
    void operationProgressed(Operation op, int position) override { m_presenter.operationProgressed(op, position); }
    void operationEnded(const OperationOutcome &outcome) override
    {
        outcomes.push_back(outcome);
        m_presenter.operationEnded(outcome);
        if (onEnded)
            onEnded(outcome);
    }
    void portReady() override { m_presenter.portReady(); }
    void portFailed(PortFailure why) override { m_presenter.portFailed(why); }

private:
    OperationPresenter m_presenter;
};
