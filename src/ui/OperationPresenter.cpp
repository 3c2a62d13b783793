#include "ui/OperationPresenter.h"

#include "chips/RegisterBits.h"
#include "link/OutcomeMessages.h"

#include <array>

namespace {

struct OperationWindow {
    Operation op;
    Dialog dialog;
    int buttons; // the dialog's buttons, disabled while the operation runs
};

// RegRead and RegWrite share one dialog, so the way back from a dialog to its operation is not
// unique.
constexpr std::array<OperationWindow, 7> kOperationWindows{{
    {Operation::Erase, Dialog::Erase, 2},
    {Operation::Write, Dialog::Program, 2},
    {Operation::Read, Dialog::Read, 2},
    {Operation::Verify, Dialog::Verify, 2},
    {Operation::RegRead, Dialog::Register, 3},
    {Operation::RegWrite, Dialog::Register, 3},
    {Operation::BlankCheck, Dialog::BlankCheck, 2},
}};

// An operation without a row falls back to the first one, Erase, so a new operation needs its own
// row here or it will drive the Erase dialog.
const OperationWindow &windowOf(Operation op)
{
    for (const OperationWindow &row : kOperationWindows) {
        if (row.op == op)
            return row;
    }
    return kOperationWindows.front();
}

// In the order enableButtons counts them: a row with 2 buttons covers Button1 and Button2, a row
// with 3 adds Button3.
constexpr DialogButton kButtons[] = {DialogButton::Button1, DialogButton::Button2, DialogButton::Button3};

bool isRegisterOperation(Operation op)
{
    return op == Operation::RegRead || op == Operation::RegWrite;
}

// Write has a progress bar too but is left out, because it brings no chip data for the grid;
// operationStarted names it separately.
bool isBlockRead(Operation op)
{
    return op == Operation::Read || op == Operation::Verify || op == Operation::BlankCheck;
}

// The watchdog and a lost line end every operation by closing its dialog,
// the register dialog too.
bool endedByTheLine(OutcomeKind kind)
{
    return kind == OutcomeKind::NoReply || kind == OutcomeKind::LineLost || kind == OutcomeKind::PortNotOpen;
}

// A block read that went through every block has new data for the grid.
bool readEveryBlock(OutcomeKind kind)
{
    return kind == OutcomeKind::Done || kind == OutcomeKind::Mismatch || kind == OutcomeKind::NotBlank;
}

} // namespace

Dialog dialogOf(Operation op)
{
    return windowOf(op).dialog;
}

OperationPresenter::OperationPresenter(WindowServices &windows) : m_windows(windows) {}

void OperationPresenter::enableButtons(Operation op, bool on)
{
    const OperationWindow &window = windowOf(op);
    for (int i = 0; i < window.buttons; ++i)
        m_windows.enableDialogButton(window.dialog, kButtons[i], on);
}

void OperationPresenter::operationStarted(Operation op, int total)
{
    enableButtons(op, false);
    if (isBlockRead(op) || op == Operation::Write) {
        m_windows.setProgressMaximum(dialogOf(op), total);
        m_windows.setProgressPosition(dialogOf(op), 0);
    }
}

void OperationPresenter::operationProgressed(Operation op, int position)
{
    m_windows.setProgressPosition(dialogOf(op), position);
}

void OperationPresenter::operationEnded(const OperationOutcome &outcome)
{
    const Operation op = outcome.operation;
    const Dialog dialog = dialogOf(op);
    // Program closes its dialog before it reports a failed reply; every
    // other operation reports first.
    const bool closeFirst = op == Operation::Write
                            && (outcome.kind == OutcomeKind::BoxError || outcome.kind == OutcomeKind::BadFrame);
    if (closeFirst)
        m_windows.closeDialog(dialog);
    if (const auto message = outcomeMessage(outcome))
        m_windows.showMessage(Text(message->caption), message->text);
    if (isRegisterOperation(op) && !endedByTheLine(outcome.kind)) {
        // The register dialog stays open: the boxes show what was read (all
        // clear when nothing was), and its buttons come back.
        if (op == Operation::RegRead) {
            const RegisterBits bits = registerBits(outcome.registerValue.value_or(0));
            for (int bit = 7; bit >= 0; --bit)
                m_windows.setRegisterBox(bit, false);
            for (int bit = 7; bit >= 0; --bit) {
                if (bits[static_cast<std::size_t>(bit)])
                    m_windows.setRegisterBox(bit, true);
            }
        }
        enableButtons(op, true);
        return;
    }
    if (!closeFirst)
        m_windows.closeDialog(dialog);
    if (isBlockRead(op) && readEveryBlock(outcome.kind))
        m_windows.redrawGrid();
}

void OperationPresenter::portReady()
{
    for (Command command : kOperationCommands)
        m_windows.enableCommand(command, true);
}

void OperationPresenter::portFailed(TextKey why)
{
    m_windows.showMessage(Text(TextKey::SCaptionError), Text(why));
}
