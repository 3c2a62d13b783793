// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"
#include "link/OperationEvents.h"

#include "image/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Programmer;
struct ByteDifference;

// Turns what the link and the engines report into what the window shows:
// the operation dialog's buttons and progress bar while an operation runs,
// then its message box, the register dialog's boxes, the dialog's closing
// and the redrawn grid, in the order the window has always shown them; and
// the operation commands once a port is ready, or the message why not.
class OperationPresenter : public OperationEvents {
public:
    explicit OperationPresenter(WindowServices &windows);

    // The programmer whose operations are shown: the chip chosen decides
    // which operations a ready port offers, its bytes as read show where a
    // verify or a blank check failed, the image after a read tells whether
    // the chip type looks wrong. Without one every operation is offered.
    void watch(Programmer &programmer);

    // The box stopped answering (no reply, the line lost, no port): the
    // window opens the port again before the next operation.
    bool portToReopen() const { return m_reopenPort; }
    void portReopened() { m_reopenPort = false; }

    // A Read reads the chip twice and ends as it would only when both reads
    // agree; otherwise the image stays as it was before the Read, and the
    // message names where the reads differ.
    void setReadTwice(bool on) { m_readTwice = on; }
    // Program reads the chip back once it has written it and ends with the
    // verify's own result, both phases in the Program dialog.
    void setVerifyAfterProgram(bool on) { m_verifyAfterProgram = on; }

    void operationStarted(Operation op, int total) override;
    void operationProgressed(Operation op, int position) override;
    void operationEnded(const OperationOutcome &outcome) override;
    void portReady() override;
    void portFailed(PortFailure why) override;

private:
    void enableButtons(Operation op, bool on);
    // The dialog an operation shows in: its own, or the Program dialog for
    // the verify that follows a Program.
    Dialog shownIn(Operation op) const;
    // A Program ended: true when the outcome is handled here (it wrote the
    // chip, and the verify of what it wrote starts).
    bool verifyOfWrittenStarted(const OperationOutcome &outcome);
    // The line under the specified message that says more: where a check
    // failed, what a read suggests, that the port will be opened again.
    QString moreAbout(const OperationOutcome &outcome);
    QString differencesFound(Operation op);
    // Marks the differing cells; the line that names the first of them.
    QString markDifferences(const std::vector<ByteDifference> &differences);
    void keepBlock(std::int32_t block, const std::uint8_t *reply, int count);
    // A Read of a read-twice pair ended: true when the outcome is handled
    // here (the first read went well and the second one starts).
    bool secondReadStarted(const OperationOutcome &outcome);
    // The second read ended without the reads agreeing: the image goes back.
    bool readsDisagree(const OperationOutcome &outcome);
    // An operation stopped by its Cancel button: the message, then the
    // dialog closes.
    void reportCancel(const OperationOutcome &outcome);

    WindowServices &m_windows;
    Programmer *m_programmer = nullptr;
    std::vector<std::uint8_t> m_chipBytes; // what the last block read received, by address
    bool m_reopenPort = false;
    bool m_readTwice = false;
    bool m_secondRead = false;
    bool m_verifyAfterProgram = false;
    bool m_verifyingWritten = false; // the verify after a Program runs
    std::unique_ptr<Image> m_beforeRead; // the image before a read-twice Read
};

// The dialog an operation runs in.
Dialog dialogOf(Operation op);
