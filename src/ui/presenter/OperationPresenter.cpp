// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/OperationPresenter.h"

#include "chips/RegisterBits.h"
#include "messages/SizeSuspicionText.h"
#include "texts/FindingTexts.h"
#include "texts/WindowTexts.h"
#include "core/ProgramSettings.h"
#include "image/ByteDifferences.h"
#include "image/HexText.h"
#include "messages/OutcomeMessages.h"
#include "messages/PortFailureText.h"
#include "link/Protocol.h"
#include "programmer/Programmer.h"
#include "ui/presenter/WindowCommands.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <array>
#include <span>

namespace {

struct OperationWindow {
    Operation op;
    Dialog dialog;
    int buttons; // the dialog's buttons, disabled while the operation runs
};

constexpr std::array<OperationWindow, 7> kOperationWindows{{
    {Operation::Erase, Dialog::Erase, 2},
    {Operation::Write, Dialog::Program, 2},
    {Operation::Read, Dialog::Read, 2},
    {Operation::Verify, Dialog::Verify, 2},
    {Operation::RegRead, Dialog::Register, 3},
    {Operation::RegWrite, Dialog::Register, 3},
    {Operation::BlankCheck, Dialog::BlankCheck, 2},
}};

const OperationWindow &windowOf(Operation op)
{
    for (const OperationWindow &row : kOperationWindows) {
        if (row.op == op)
            return row;
    }
    return kOperationWindows.front();
}

constexpr DialogButton kButtons[] = {DialogButton::Button1, DialogButton::Button2, DialogButton::Button3};

bool isRegisterOperation(Operation op)
{
    return op == Operation::RegRead || op == Operation::RegWrite;
}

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

// A failed check names this many differing addresses at most.
constexpr std::size_t kDifferencesNamed = 8;

// "0010h：00/FF，0011h：01/FF …"
QString differenceList(const std::vector<ByteDifference> &differences)
{
    QStringList named;
    for (std::size_t i = 0; i < differences.size() && i < kDifferencesNamed; ++i) {
        const ByteDifference &d = differences[i];
        named << Text(WindowText::DifferenceAt).arg(upperHex(d.address, 4), upperHex(d.expected, 2), upperHex(d.actual, 2));
    }
    QString list = named.join(Text(FindingText::ListSeparator));
    if (differences.size() > kDifferencesNamed)
        list += QStringLiteral(" …");
    return Text(FindingText::FirstDifferences).arg(list);
}

} // namespace

Dialog dialogOf(Operation op)
{
    return windowOf(op).dialog;
}

OperationPresenter::OperationPresenter(WindowServices &windows) : m_windows(windows) {}

void OperationPresenter::watch(Programmer &programmer)
{
    m_programmer = &programmer;
    m_chipBytes.assign(kImageSize, kFillValue);
    programmer.setBlockReplyListener(
        [this](std::int32_t block, const std::uint8_t *reply, int count) { keepBlock(block, reply, count); });
}

void OperationPresenter::keepBlock(std::int32_t block, const std::uint8_t *reply, int count)
{
    // Whether the block is sound the engine judges; a check that ends with
    // differences took every block it read.
    if (count < 1 + kBlockSize || reply[0] != ReplyCode::BlockData || block < 0)
        return;
    const auto start = static_cast<std::size_t>(block) * kBlockSize;
    if (start + kBlockSize <= m_chipBytes.size())
        std::copy(reply + 1, reply + 1 + kBlockSize, m_chipBytes.begin() + static_cast<std::ptrdiff_t>(start));
}

QString OperationPresenter::differencesFound(Operation op)
{
    const ImageBuffer &image = m_programmer->image();
    const auto size = static_cast<std::size_t>(std::clamp(m_programmer->chip().BufferSize, 0, kImageSize));
    const std::span<const std::uint8_t> chip(m_chipBytes.data(), size);
    return markDifferences(op == Operation::Verify ? byteDifferences({image.BinCode.data(), size}, chip)
                                                   : bytesNotFilled(chip, kFillValue));
}

QString OperationPresenter::markDifferences(const std::vector<ByteDifference> &differences)
{
    std::vector<int> addresses;
    addresses.reserve(differences.size());
    for (const ByteDifference &d : differences)
        addresses.push_back(d.address);
    m_windows.markDifferences(addresses);
    return differences.empty() ? QString() : differenceList(differences);
}

QString OperationPresenter::moreAbout(const OperationOutcome &outcome)
{
    if (!m_programmer)
        return {};
    if (endedByTheLine(outcome.kind)) {
        const QString port = m_programmer->state().PortName;
        if (storedPortNumber(port) == 0)
            return {};
        m_reopenPort = true;
        return Text(FindingText::WillReopenPort).arg(port);
    }
    switch (outcome.kind) {
    case OutcomeKind::Mismatch:
    case OutcomeKind::NotBlank:
        return differencesFound(outcome.operation);
    case OutcomeKind::Done:
        if (outcome.operation == Operation::Read) {
            const ImageBuffer &image = m_programmer->image();
            if (const auto suspicion = suspectChipSize(image.BinCode.data(), m_programmer->chip().BufferSize, false))
                return Text(suspicionText(*suspicion));
        }
        return {};
    default:
        return {};
    }
}

void OperationPresenter::enableButtons(Operation op, bool on)
{
    const OperationWindow &window = windowOf(op);
    for (int i = 0; i < window.buttons; ++i)
        m_windows.enableDialogButton(shownIn(op), kButtons[i], on);
}

Dialog OperationPresenter::shownIn(Operation op) const
{
    return m_verifyingWritten && op == Operation::Verify ? Dialog::Program : dialogOf(op);
}

bool OperationPresenter::verifyOfWrittenStarted(const OperationOutcome &outcome)
{
    if (!m_verifyAfterProgram || !m_programmer || outcome.operation != Operation::Write || !outcome.succeeded())
        return false;
    // The chip holds what was written, as far as the box said: the edits
    // are kept there whatever the verify finds.
    m_windows.imageKept();
    m_verifyingWritten = true;
    // From the event loop, as the second read of a pair starts.
    Programmer *programmer = m_programmer;
    QTimer::singleShot(0, [programmer] { programmer->startVerify(); });
    return true;
}

bool OperationPresenter::secondReadStarted(const OperationOutcome &outcome)
{
    if (!m_readTwice || m_secondRead || !m_programmer || outcome.operation != Operation::Read || !outcome.succeeded())
        return false;
    m_programmer->keepFirstRead();
    m_secondRead = true;
    // From the event loop: the end is heard inside the reply handler, and
    // the next request must not be answered by the reply being handled.
    Programmer *programmer = m_programmer;
    QTimer::singleShot(0, [programmer] { programmer->startRead(); });
    return true;
}

bool OperationPresenter::readsDisagree(const OperationOutcome &outcome)
{
    if (!m_secondRead || outcome.operation != Operation::Read)
        return false;
    m_secondRead = false;
    const std::vector<ByteDifference> differences =
        outcome.succeeded() ? m_programmer->differencesFromFirstRead() : std::vector<ByteDifference>{};
    if (outcome.succeeded() && differences.empty())
        return false;
    // Neither read can be trusted: the image is what it was before.
    if (m_beforeRead)
        m_programmer->image().BinCode = *m_beforeRead;
    if (!outcome.succeeded())
        return false;
    const QString where = markDifferences(differences);
    m_windows.showMessage(Text(TextKey::SCaptionError),
                          Text(FindingText::ReadsDiffer).arg(differences.size()) + u'\r' + where);
    m_windows.closeDialog(Dialog::Read);
    m_windows.redrawGrid();
    return true;
}

void OperationPresenter::operationStarted(Operation op, int total)
{
    // Only a verify follows the Program that wrote the chip.
    if (op != Operation::Verify)
        m_verifyingWritten = false;
    if (op == Operation::Read && m_readTwice && !m_secondRead && m_programmer)
        m_beforeRead = std::make_unique<Image>(m_programmer->image().BinCode);
    // Marks of an earlier check belong to a chip that may change now.
    m_windows.markDifferences({});
    enableButtons(op, false);
    if (isBlockRead(op) || op == Operation::Write) {
        const Dialog dialog = shownIn(op);
        // With a verify to follow, the progress line says which of the two
        // phases runs.
        if (op == Operation::Write)
            m_windows.setProgressPhase(dialog, m_verifyAfterProgram ? Text(WindowText::PhaseProgramming) : QString());
        else if (m_verifyingWritten)
            m_windows.setProgressPhase(dialog, Text(WindowText::PhaseVerifying));
        m_windows.setProgressMaximum(dialog, total);
        m_windows.setProgressPosition(dialog, 0);
        m_windows.offerCancel(dialog, true);
    }
}

void OperationPresenter::operationProgressed(Operation op, int position)
{
    m_windows.setProgressPosition(shownIn(op), position);
}

void OperationPresenter::operationEnded(const OperationOutcome &outcome)
{
    const Operation op = outcome.operation;
    if (secondReadStarted(outcome) || readsDisagree(outcome) || verifyOfWrittenStarted(outcome))
        return;
    const Dialog dialog = shownIn(op);
    // The verify after a Program ends here, as a verify of its own would.
    const auto verifyEnded = qScopeGuard([this, op] {
        if (op == Operation::Verify)
            m_verifyingWritten = false;
    });
    // Nothing left to cancel while the message box shows.
    if (isBlockRead(op) || op == Operation::Write)
        m_windows.offerCancel(dialog, false);
    if (outcome.kind == OutcomeKind::Interrupted) {
        reportCancel(outcome);
        return;
    }
    // Program closes its dialog before it reports a failed reply; every
    // other operation reports first.
    const bool closeFirst = op == Operation::Write
                            && (outcome.kind == OutcomeKind::BoxError || outcome.kind == OutcomeKind::BadFrame);
    if (closeFirst)
        m_windows.closeDialog(dialog);
    const QString more = moreAbout(outcome);
    // In the window's language, looked up as the operation ends.
    if (const auto message = outcomeMessage(outcome, shownLanguage()))
        m_windows.showMessage(Text(message->caption), more.isEmpty() ? message->text : message->text + u'\r' + more);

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
    // The image is the chip's now, no longer the file's.
    if (op == Operation::Read && outcome.succeeded()) {
        m_windows.imageReplaced();
        forgetFileName(m_windows);
    }
    if (op == Operation::Write && outcome.succeeded())
        m_windows.imageKept();
}

void OperationPresenter::reportCancel(const OperationOutcome &outcome)
{
    // The image, its marks and the grid stay as they were: a cancelled Read
    // received into the shadow only, and a cancelled check passed nothing.
    QString text = Text(WindowText::OperationCancelled);
    if (outcome.operation == Operation::Write)
        text += u'\r' + Text(WindowText::PagesWrittenBeforeCancel).arg(outcome.progress.pagesAcknowledged);
    m_windows.showMessage(Text(TextKey::SCaptionInfo), text);
    m_windows.closeDialog(shownIn(outcome.operation));
}

void OperationPresenter::portReady()
{
    // Erase and the status register only where the chip chosen has them.
    const ChipRow *chip = m_programmer ? m_programmer->chip().row : nullptr;
    for (Command command : kOperationCommands) {
        bool offered = true;
        if (chip && command == Command::Erase)
            offered = chip->erase;
        if (chip && command == Command::Register)
            offered = chip->reg;
        m_windows.enableCommand(command, offered);
    }
}

void OperationPresenter::portFailed(PortFailure why)
{
    m_windows.showMessage(Text(TextKey::SCaptionError), Text(portFailureText(why)));
}
