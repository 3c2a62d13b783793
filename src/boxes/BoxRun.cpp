// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/BoxRun.h"

#include "boxes/OutcomeReason.h"
#include "chips/ChipNames.h"
#include "chips/PagePlan.h"
#include "chips/SizeCheck.h"
#include "image/Crc32.h"
#include "link/Protocol.h"
#include "serial/PortDoctor.h"

#include <QCryptographicHash>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// What each step is: its name in the progress lines, and what it does with
// the chip's data.
struct StepTraits {
    BoxStep step;
    const char *name;
    enum Reads {
        Nothing,
        WholeChip, // every block, afresh
        Part,      // some blocks, afresh: the rest of the chip stays unknown
        Written,   // the pages just written, over what is known of the chip
    } reads;
    bool verifies;
    bool readsBeforeWriting; // the image holds the file's bytes again after it
    bool writesPages;
};

constexpr StepTraits kSteps[] = {
    {BoxStep::Program, "program", StepTraits::Nothing, false, false, true},
    {BoxStep::Verify, "verify", StepTraits::WholeChip, true, false, false},
    {BoxStep::Read, "read", StepTraits::WholeChip, false, false, false},
    {BoxStep::BlankCheck, "blank", StepTraits::WholeChip, false, false, false},
    {BoxStep::Erase, "erase", StepTraits::Nothing, false, false, false},
    {BoxStep::RegRead, "reg-read", StepTraits::Nothing, false, false, false},
    {BoxStep::RegWrite, "reg-write", StepTraits::Nothing, false, false, false},
    {BoxStep::ReadBefore, "read", StepTraits::WholeChip, false, true, false},
    {BoxStep::ReadTouched, "read", StepTraits::Part, false, true, false},
    {BoxStep::ProgramChanged, "program", StepTraits::Nothing, false, false, true},
    {BoxStep::VerifyWritten, "verify", StepTraits::Written, true, false, false},
    {BoxStep::VerifyDefined, "verify", StepTraits::Part, true, false, false},
    {BoxStep::ReadAgain, "reread", StepTraits::WholeChip, false, false, false},
};

const StepTraits &traitsOf(BoxStep step)
{
    for (const StepTraits &traits : kSteps) {
        if (traits.step == step)
            return traits;
    }
    return kSteps[0];
}

QString stepName(BoxStep step)
{
    return QString::fromLatin1(traitsOf(step).name);
}

// A block reply: its code, eight bytes, a zero and the sum.
constexpr int kBlockReplySize = 12;

// The box's code in a reply that is no block data. A burst shorter than a
// block is an error report whose code is its last byte: noise comes in
// front of a reply, not after it (as the framer takes a status reply's
// error report). A block's worth that fails is judged by its first byte.
int errorReportCode(const std::uint8_t *reply, int count)
{
    return count < kBlockReplySize ? reply[count - 1] : reply[0];
}

// The SHA-256 of `bytes` as 64 lower-case hex digits.
QString sha256Text(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

BoxResult resultOf(OutcomeKind kind)
{
    switch (kind) {
    case OutcomeKind::Done: return BoxResult::Ok;
    case OutcomeKind::Mismatch: return BoxResult::Mismatch;
    case OutcomeKind::NotBlank: return BoxResult::NotBlank;
    case OutcomeKind::Interrupted: return BoxResult::Interrupted;
    default: return BoxResult::Error;
    }
}

} // namespace

BoxRun::BoxRun(const BoxJob &job, const BoxSentences &sentences) : m_job(job), m_sentences(sentences)
{
    m_programmer = std::make_unique<Programmer>(m_port, m_clock, static_cast<OperationEvents &>(*this));
    m_programmer->image().fillBlank();
    if (m_job.image)
        m_programmer->image().BinCode = *m_job.image;
    m_programmer->selectChip(*m_job.chip);
    if (!m_job.device.isEmpty())
        m_port.setDeviceOverride(m_job.port, m_job.device);
    if (m_job.simulated)
        m_programmer->setSettleWaits(0, 0);
    m_programmer->setSettleListener([this](int milliseconds) {
        if (onSettling)
            onSettling(m_port.devicePath(), milliseconds);
    });

    m_programmer->setBlockReplyListener([this](std::int32_t block, const std::uint8_t *reply, int count) {
        collectBlock(block, reply, count);
    });

    m_report.port = m_job.port;
    m_report.chip = chipName(*m_job.chip);
    m_report.command = m_job.command;
    m_report.pagesTotal = programPageCount(m_programmer->chip());
    for (BoxStep step : m_job.steps)
        m_report.programs = m_report.programs || traitsOf(step).writesPages;
}

BoxRun::~BoxRun()
{
    m_port.close();
}

void BoxRun::open(std::function<void(bool)> opened)
{
    // A box opened again (its port came back) starts its chips from the
    // report it had before its first.
    if (!std::exchange(m_templateKept, true))
        m_template = m_report;
    else
        m_report = m_template;
    m_done = false;
    // What finish() calls when the box ends before its first chip.
    m_then = [opened] { opened(false); };
    if (m_interrupted) {
        endBeforeFirstRequest();
        return;
    }
    m_opening = true;
    m_programmer->choosePort(m_job.port);
    m_programmer->openPortLater([this, opened](bool ok) {
        if (!m_opening)
            return; // interrupted while the box settled
        m_opening = false;
        m_report.device = m_port.devicePath();
        m_template.device = m_report.device;
        if (!ok) {
            m_report.reason = QStringLiteral("port-unavailable");
            m_report.messages << m_sentences.portNotOpened(
                m_programmer->openFailure().value_or(PortFailure::Busy));
            // Which device it is and why it did not open, from the port
            // doctor: on the run's own device for the port, or else on the
            // port's mapping.
            const PortDiagnosis found = examinePort(m_job.port, m_job.device);
            if (m_report.device.isEmpty())
                m_report.device = found.facts.device;
            if (!found.verdict.usable())
                m_report.messages << m_sentences.portProblem(found);
            m_report.portProblem = portProblemName(found.verdict.finding);
            m_report.started = m_report.ended = std::chrono::steady_clock::now();
            finish(BoxResult::Error, ExitStatus::PortFailed);
            return;
        }
        m_then = {};
        QTimer::singleShot(0, &m_context, [opened] { opened(true); });
    });
}

void BoxRun::runChip(std::function<void()> finished)
{
    m_then = std::move(finished);
    m_report = m_template;
    m_report.serial = m_nextSerial;
    m_next = 0;
    m_done = false;
    m_chipKnown = false;
    m_changedPages.clear();
    m_report.started = std::chrono::steady_clock::now();
    runNextStep();
}

void BoxRun::peek(std::vector<std::int32_t> blocks, std::function<void(bool)> done)
{
    m_then = [done] { done(false); };
    m_report = m_template;
    m_done = false;
    m_chipKnown = false;
    m_report.started = std::chrono::steady_clock::now();
    if (m_interrupted) {
        endBeforeFirstRequest();
        return;
    }
    m_received.assign(static_cast<std::size_t>((m_programmer->chip().BufferSize + kBlockSize - 1) / kBlockSize), false);
    m_chipData.assign(m_received.size() * kBlockSize, kFillValue);
    m_wanted = std::make_unique<Image>(m_programmer->image().BinCode);
    m_errorReportCode.reset();
    m_peeking = true;
    m_peekDone = std::move(done);
    m_programmer->startReadBlocks(std::move(blocks));
}

std::optional<int> BoxRun::boxCode(const OperationOutcome &outcome) const
{
    if (outcome.kind != OutcomeKind::BoxError || !outcome.code)
        return std::nullopt;
    // A block read's: the engine names the reply's first byte, the box's
    // code is the one its error report ends with.
    return m_errorReportCode ? m_errorReportCode : std::optional<int>(*outcome.code);
}

void BoxRun::peekEnded(const OperationOutcome &outcome)
{
    m_peeking = false;
    m_programmer->image().BinCode = *m_wanted;
    m_wanted.reset();
    if (outcome.kind == OutcomeKind::Done) {
        m_then = {};
        QTimer::singleShot(0, &m_context, [done = std::exchange(m_peekDone, {})] { done(true); });
        return;
    }
    m_peekDone = {};
    const BoxResult result = resultOf(outcome.kind);
    m_report.messages << m_sentences.outcome(outcome);
    m_report.reason = outcomeReason(outcome.kind);
    m_report.code = boxCode(outcome);
    finish(result, result == BoxResult::Interrupted || result == BoxResult::Error ? ExitStatus::LinkFailed
                                                                                  : ExitStatus::Mismatch);
}

void BoxRun::start(std::function<void()> finished)
{
    open([this, finished](bool opened) {
        if (opened)
            runChip(finished);
        else if (finished)
            finished();
    });
}

void BoxRun::close()
{
    m_programmer->closePort();
}

void BoxRun::interrupt(int signalNumber)
{
    if (m_interrupted)
        return;
    m_interrupted = true;
    m_signal = signalNumber;
    if (m_stepRunning || m_peeking) {
        m_programmer->requestStop(); // the step ends after its exchange or page
        return;
    }
    if (m_opening) {
        // Still opening the port: nothing has gone to the box yet.
        m_opening = false;
        close();
        endBeforeFirstRequest();
    }
}

void BoxRun::endBeforeFirstRequest()
{
    m_report.reason = outcomeReason(OutcomeKind::Interrupted);
    m_report.messages << m_sentences.interruptedBeforeFirstRequest();
    if (m_report.started == std::chrono::steady_clock::time_point{})
        m_report.started = std::chrono::steady_clock::now();
    QTimer::singleShot(0, &m_context, [this] { finish(BoxResult::Interrupted, ExitStatus::LinkFailed); });
}

void BoxRun::runNextStep()
{
    if (m_interrupted && m_next < m_job.steps.size()) {
        m_report.reason = outcomeReason(OutcomeKind::Interrupted);
        m_report.messages << m_sentences.interruptedBeforeStep(stepName(m_job.steps[m_next]));
        finish(BoxResult::Interrupted, ExitStatus::LinkFailed);
        return;
    }
    if (m_next == m_job.steps.size()) {
        finish(BoxResult::Ok, ExitStatus::Ok);
        return;
    }
    startStep(m_job.steps[m_next++]);
}

void BoxRun::startStep(BoxStep step)
{
    m_step = step;
    m_stepRunning = true;
    m_stepTotal = 0;
    const int blocks = (m_programmer->chip().BufferSize + kBlockSize - 1) / kBlockSize;
    const StepTraits &traits = traitsOf(step);
    if (traits.reads == StepTraits::WholeChip || traits.reads == StepTraits::Part) {
        m_chipData.assign(static_cast<std::size_t>(blocks * kBlockSize), kFillValue);
        m_chipKnown = false; // known once the whole chip has been read
    }
    if (traits.reads != StepTraits::Nothing)
        m_received.assign(static_cast<std::size_t>(blocks), false);
    m_errorReportCode.reset();
    // With nothing that differs there is nothing to write or read back.
    const bool nothingChanged = m_changedPages.empty();
    switch (step) {
    case BoxStep::Program:
        m_programmer->startProgram();
        break;
    case BoxStep::ReadBefore:
        m_wanted = std::make_unique<Image>(m_programmer->image().BinCode);
        m_programmer->startRead();
        break;
    case BoxStep::ReadTouched:
        m_wanted = std::make_unique<Image>(m_programmer->image().BinCode);
        m_programmer->startReadBlocks(touchedBlocks());
        break;
    case BoxStep::VerifyDefined:
        m_programmer->startVerifyBlocks(touchedBlocks(), m_job.patch);
        break;
    case BoxStep::ProgramChanged:
        if (nothingChanged)
            return skipStep();
        m_programmer->startProgramPages(m_changedPages);
        break;
    case BoxStep::VerifyWritten:
        // The pages not written were equal to the image when read; the
        // written ones are read back over what was programmed.
        if (nothingChanged) {
            m_report.verified = true; // the read before found every page equal to the image
            return skipStep();
        }
        m_programmer->startVerifyBlocks(blocksOfPages(m_changedPages, m_programmer->chip()));
        break;
    case BoxStep::Verify: m_programmer->startVerify(); break;
    case BoxStep::Read:
    case BoxStep::ReadAgain: m_programmer->startRead(); break;
    case BoxStep::BlankCheck: m_programmer->startBlankCheck(); break;
    case BoxStep::Erase: m_programmer->startErase(); break;
    case BoxStep::RegRead: m_programmer->startRegisterRead(); break;
    case BoxStep::RegWrite: m_programmer->startRegisterWrite(m_job.registerValue); break;
    }
}

void BoxRun::skipStep()
{
    m_stepRunning = false;
    runNextStep();
}

void BoxRun::operationStarted(Operation, int total)
{
    m_stepTotal = total;
    if (onProgress && m_stepRunning)
        onProgress(stepName(m_step), 0, total);
}

void BoxRun::operationProgressed(Operation, int position)
{
    if (onProgress && m_stepRunning)
        onProgress(stepName(m_step), position, m_stepTotal);
}

void BoxRun::operationEnded(const OperationOutcome &outcome)
{
    // The link has cleared its state: the next step may start from here.
    if (m_peeking)
        peekEnded(outcome);
    else if (m_stepRunning)
        stepEnded(outcome);
}

void BoxRun::stepEnded(const OperationOutcome &outcome)
{
    m_stepRunning = false;
    const BoxResult result = resultOf(outcome.kind);
    m_report.messages << m_sentences.outcome(outcome);
    m_report.reason = outcomeReason(outcome.kind);
    m_report.code = boxCode(outcome);
    if (outcome.registerValue)
        m_report.registerValue = *outcome.registerValue;
    if (m_step == BoxStep::RegWrite && result == BoxResult::Ok)
        m_report.registerValue = m_job.registerValue;
    const StepTraits &traits = traitsOf(m_step);
    if (traits.writesPages) {
        m_report.pagesWritten = outcome.progress.pagesAcknowledged;
        m_report.bytes = std::min(outcome.progress.pagesAcknowledged * kProgramPageSize,
                                  m_programmer->chip().BufferSize);
    }
    if (traits.reads != StepTraits::Nothing) {
        m_report.bytes = outcome.progress.bytesRead;
        // The bar ends where the reading really got to: the engine counts a
        // block when it asks for it.
        if (onProgress)
            onProgress(stepName(m_step), outcome.progress.bytesRead, m_stepTotal);
    }
    const bool wholeChipRead = traits.reads == StepTraits::WholeChip && result != BoxResult::Error
                               && result != BoxResult::Interrupted;
    if (wholeChipRead)
        m_chipKnown = m_report.chipReadBack = true;
    // The pages just written, read back over a chip read whole before.
    if (m_step == BoxStep::VerifyWritten && (result == BoxResult::Ok || result == BoxResult::Mismatch)) {
        m_report.chipReadBack = m_chipKnown;
        m_report.writtenSha256 = writtenPagesDigest();
    }
    if (traits.verifies && result == BoxResult::Ok)
        m_report.verified = true;
    if (traits.readsBeforeWriting && !keepChipBefore(result))
        return;
    if (m_step == BoxStep::Erase && result == BoxResult::Ok) {
        // The box confirmed the erase: every byte of the chip is 0xFF.
        m_chipData.assign(static_cast<std::size_t>(m_programmer->chip().BufferSize), kFillValue);
        m_chipKnown = true;
        m_report.chipReadBack = false;
    }
    if (result == BoxResult::Ok && m_step == BoxStep::Program) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(m_report.pagesTotal));
        std::iota(all.begin(), all.end(), 0);
        chipProgrammed(all);
    }
    if (result == BoxResult::Ok && m_step == BoxStep::ProgramChanged)
        chipProgrammed(m_changedPages);
    if (wholeChipRead && (m_step == BoxStep::Read || m_step == BoxStep::ReadBefore || m_step == BoxStep::Verify))
        warnAboutSize();
    if (m_step == BoxStep::Read && result == BoxResult::Ok)
        m_programmer->keepFirstRead();
    if (m_step == BoxStep::ReadAgain && result == BoxResult::Ok && !readsAgree())
        return;
    // A block that read differently the second time leaves the chip unjudged:
    // no byte is listed as the chip's.
    if (traits.verifies && outcome.kind != OutcomeKind::LineUnsteady) {
        m_report.listsMismatches = true;
        m_report.mismatches = differencesInReceived([this](std::size_t at) { return m_programmer->image().BinCode[at]; });
    }
    if (m_step == BoxStep::BlankCheck) {
        m_report.listsNotBlank = true;
        m_report.notBlank = differencesInReceived([](std::size_t) { return kFillValue; });
    }
    if ((traits.verifies || m_step == BoxStep::BlankCheck)
        && (result == BoxResult::Error || result == BoxResult::Interrupted))
        m_report.bytesCompared = outcome.progress.bytesRead;
    switch (result) {
    case BoxResult::Ok:
        // From the event loop: this end is heard inside the reply handler,
        // and the next request must not be answered by the reply at hand.
        QTimer::singleShot(0, &m_context, [this] { runNextStep(); });
        break;
    case BoxResult::Mismatch:
    case BoxResult::NotBlank: finish(result, ExitStatus::Mismatch); break;
    case BoxResult::Error:
    case BoxResult::Interrupted:
    case BoxResult::Refused: finish(result, ExitStatus::LinkFailed); break;
    }
}

bool BoxRun::readsAgree()
{
    const std::vector<ByteDifference> differences = m_programmer->differencesFromFirstRead();
    if (differences.empty()) {
        m_report.messages.last() = m_sentences.readsAgree(); // in place of a second "finished"
        return true;
    }
    // One of the two reads took a late or repeated reply for another block.
    m_report.reason = QStringLiteral("reads-differ");
    m_report.messages.clear();
    m_report.messages << m_sentences.readsDiffer(differences.size());
    m_report.listsMismatches = true;
    m_report.mismatches = differences;
    m_chipKnown = false;
    finish(BoxResult::Error, ExitStatus::LinkFailed);
    return false;
}

std::vector<ByteDifference> BoxRun::differencesInReceived(const std::function<std::uint8_t(std::size_t)> &expected) const
{
    // Only bytes the box really sent are compared; a run that failed on the
    // line lists nothing beyond them.
    std::vector<ByteDifference> list;
    const std::size_t size = std::min(m_chipData.size(), static_cast<std::size_t>(m_programmer->chip().BufferSize));
    for (std::size_t at = 0; at < size; ++at) {
        const std::size_t block = at / kBlockSize;
        if (block >= m_received.size() || !m_received[block])
            continue;
        if (!m_job.patch.empty() && (at >= m_job.patch.size() || !m_job.patch[at]))
            continue; // a patch says nothing of the bytes it does not define
        const std::uint8_t want = expected(at);
        if (m_chipData[at] != want)
            list.push_back({static_cast<int>(at), want, m_chipData[at]});
    }
    return list;
}

bool BoxRun::keepChipBefore(BoxResult result)
{
    // Read copied the chip over the image: put the file's image back.
    m_programmer->image().BinCode = *m_wanted;
    m_wanted.reset();
    if (result != BoxResult::Ok)
        return true; // the read failed: ends as any step does
    // A patch: where the file has no data the chip keeps what it holds, in
    // the blocks read.
    Image &image = m_programmer->image().BinCode;
    for (std::size_t at = 0; at < m_job.patch.size() && at < m_chipData.size(); ++at) {
        if (!m_job.patch[at] && m_received[at / kBlockSize])
            image[at] = m_chipData[at];
    }
    if (!m_job.backup.isEmpty()) {
        try {
            saveChipData(m_job.backup, m_chipData.data(), m_programmer->chip().BufferSize, std::nullopt,
                         m_job.backupWait);
        } catch (const SaveError &failure) {
            m_report.reason = QStringLiteral("file-not-written");
            m_report.messages << m_sentences.backupNotWritten(m_job.backup, failure.description());
            finish(BoxResult::Error, ExitStatus::Usage);
            return false;
        }
    }
    m_changedPages = changedPages(m_programmer->image().BinCode, m_chipData, m_programmer->chip());
    return true;
}

void BoxRun::chipProgrammed(const std::vector<std::int32_t> &pages)
{
    // The chip now holds the image in the pages written; what it held
    // elsewhere is known only from a read before.
    const int blocks = (m_programmer->chip().BufferSize + kBlockSize - 1) / kBlockSize;
    m_chipData.resize(static_cast<std::size_t>(blocks * kBlockSize), kFillValue);
    const Image &image = m_programmer->image().BinCode;
    for (std::int32_t page : pages) {
        const std::size_t first = static_cast<std::size_t>(page) * kProgramPageSize;
        const std::size_t last = std::min(first + kProgramPageSize, m_chipData.size());
        for (std::size_t at = first; at < last; ++at)
            m_chipData[at] = image[at];
    }
    // What was written is not read back yet.
    if (!pages.empty())
        m_report.chipReadBack = false;
    // Known whole when it was read whole before, or every page was written.
    m_chipKnown = m_chipKnown || pages.size() == static_cast<std::size_t>(m_report.pagesTotal);
}

QString BoxRun::writtenPagesDigest() const
{
    std::vector<std::int32_t> pages = m_changedPages;
    std::sort(pages.begin(), pages.end());
    const std::size_t size = std::min(m_chipData.size(), static_cast<std::size_t>(m_programmer->chip().BufferSize));
    QByteArray bytes;
    for (std::int32_t page : pages) {
        const std::size_t first = static_cast<std::size_t>(page) * kProgramPageSize;
        const std::size_t last = std::min(first + kProgramPageSize, size);
        if (first < last)
            bytes.append(reinterpret_cast<const char *>(m_chipData.data() + first), static_cast<qsizetype>(last - first));
    }
    return sha256Text(bytes);
}

std::vector<std::int32_t> BoxRun::touchedBlocks() const
{
    return blocksOfPages(touchedPages(m_job.patch, m_programmer->chip()), m_programmer->chip());
}

void BoxRun::warnAboutSize()
{
    const auto suspicion = suspectChipSize(m_chipData.data(), m_programmer->chip().BufferSize, false);
    if (!suspicion)
        return;
    // A blank chip is what many a user expects (before programming it, or
    // checking that it is new): said as a plain note, not as a doubt.
    if (*suspicion == SizeSuspicion::AllErased) {
        m_report.notes.push_back({QStringLiteral("chip-blank"), m_sentences.chipBlank()});
        return;
    }
    const QString key = *suspicion == SizeSuspicion::AllZero ? QStringLiteral("chip-all-zero")
                                                             : QStringLiteral("chip-repeats-half");
    m_report.warnings.push_back({key, m_sentences.chipSizeSuspicion(*suspicion)});
}

void BoxRun::collectBlock(std::int32_t block, const std::uint8_t *reply, int count)
{
    if (count > 0 && reply[0] != ReplyCode::BlockData)
        m_errorReportCode = errorReportCode(reply, count);
    // A block counts as received only when its reply is whole and carries
    // its sum, as the engine judges it.
    if (count < kBlockReplySize || reply[0] != ReplyCode::BlockData || block < 0 || !frameCarriesItsSum(reply))
        return;
    if (static_cast<std::size_t>(block) < m_received.size())
        m_received[static_cast<std::size_t>(block)] = true;
    for (int k = 0; k < kBlockSize; ++k) {
        const std::size_t at = static_cast<std::size_t>(block) * kBlockSize + static_cast<std::size_t>(k);
        if (at < m_chipData.size())
            m_chipData[at] = reply[1 + k];
    }
}

void BoxRun::finish(BoxResult result, int status)
{
    if (m_done)
        return;
    m_done = true;
    m_report.result = result;
    m_report.status = result == BoxResult::Interrupted && m_signal > 0 ? ExitStatus::interruptedBy(m_signal) : status;
    if (m_report.ended == std::chrono::steady_clock::time_point{})
        m_report.ended = std::chrono::steady_clock::now();
    m_report.seconds = std::chrono::duration<double>(m_report.ended - m_report.started).count();

    // The chip's data: as read, programmed or verified last.
    const int size = m_programmer->chip().BufferSize;
    const std::uint8_t *data = m_chipKnown ? m_chipData.data() : nullptr;
    if (data && (result == BoxResult::Ok || result == BoxResult::Mismatch || result == BoxResult::NotBlank)) {
        m_report.bytes = size;
        m_report.crc32 = crc32(data, static_cast<std::size_t>(size));
        m_report.sha256 = sha256Text(QByteArrayView(data, size));
    }
    if (!m_job.keepPortOpen)
        close();
    if (const std::function<void()> then = std::exchange(m_then, {}))
        QTimer::singleShot(0, &m_context, then);
}
