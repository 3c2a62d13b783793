#pragma once

#include "ui/WindowServices.h"
#include "link/OperationEvents.h"

// Turns what the link and the engines report into what the window shows:
// the operation dialog's buttons and progress bar while an operation runs,
// then its message box, the register dialog's boxes, the dialog's closing
// and the redrawn grid, in the order the window has always shown them; and
// the operation commands once a port is ready, or the message why not.
class OperationPresenter : public OperationEvents {
public:
    explicit OperationPresenter(WindowServices &windows);

    void operationStarted(Operation op, int total) override;
    void operationProgressed(Operation op, int position) override;
    void operationEnded(const OperationOutcome &outcome) override;
    void portReady() override;
    void portFailed(TextKey why) override;

private:
    void enableButtons(Operation op, bool on);

    WindowServices &m_windows;
};

// The dialog an operation runs in.
Dialog dialogOf(Operation op);
