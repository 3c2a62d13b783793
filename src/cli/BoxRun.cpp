/*
 * Runs the steps of one box's job in order and gathers the outcome in m_report. A step starts an
 * engine of the programmer and ends when its dialog closes or the register buttons come back; the
 * step is then judged by the messages m_windows collected, and the run goes on or finishes. Block
 * replies fill m_chipData as they arrive, and the mismatch lists, the backup and the final
 * checksums are taken from it. ReadBefore has to come ahead of ProgramChanged and VerifyWritten,
 * because it works out the pages those two use.
 */
#include "cli/BoxRun.h"

#include "chips/ChipNames.h"
#include "chips/PagePlan.h"
#include "chips/SizeCheck.h"
#include "core/Texts.h"
#include "image/Crc32.h"
#include "link/ReplyCodes.h"

#include <QCryptographicHash>
#include <QTimer>

#include <numeric>

namespace {
constexpr int kBlockSize = 8;

QString stepName(BoxStep step)
{
    switch (step) {
    case BoxStep::Program: return QStringLiteral("program");
    case BoxStep::Verify: return QStringLiteral("verify");
    case BoxStep::Read: return QStringLiteral("read");
    case BoxStep::BlankCheck: return QStringLiteral("blank");
    case BoxStep::Erase: return QStringLiteral("erase");
    case BoxStep::RegRead: return QStringLiteral("reg-read");
    case BoxStep::RegWrite: return QStringLiteral("reg-write");
    case BoxStep::ReadBefore: return QStringLiteral("read");
    case BoxStep::ProgramChanged: return QStringLiteral("program");
    case BoxStep::VerifyWritten: return QStringLiteral("verify");
    }
    return {};
}

// The steps that read the whole chip into m_chipData.
bool readsWholeChip(BoxStep step)
{
    // VerifyWritten is left out on purpose: it reads back a few pages, and the bytes ReadBefore
    // collected for the others must stay in m_chipData.
    return step == BoxStep::Verify || step == BoxStep::Read || step == BoxStep::BlankCheck
           || step == BoxStep::ReadBefore;
}

QString sizeWarning(SizeSuspicion suspicion)
{
    switch (suspicion) {
    case SizeSuspicion::SecondHalfRepeatsFirst:
        return QStringLiteral("the second half of the chip repeats its first half: is the chip smaller than "
                              "the type chosen?");
    case SizeSuspicion::AllZero:
        return QStringLiteral("every byte read is 0x00: is the chip in place and the right type chosen?");
    case SizeSuspicion::AllErased:
        return QStringLiteral("every byte read is 0xFF: is the chip blank, or the wrong type chosen?");
    }
    return {};
}

// A failure message box ends the box with a link failure, the "data
// verification error" caption with a mismatch (Verify) or a chip that is
// not blank; an information box is success. A step that ends without any
// message (an unknown reply code) failed on the link too.
BoxResult judge(BoxStep step, const std::vector<TerminalWindows::Message> &messages)
{
    // startStep clears the messages, so an empty list means that this step showed none.
    if (messages.empty())
        return BoxResult::Error;
    // The last message decides when a step shows several.
    const QString &caption = messages.back().caption;
    if (caption == Text(TextKey::SCaptionInfo))
        return BoxResult::Ok;
    if (caption == Text(TextKey::SVerifyError))
        return step == BoxStep::BlankCheck ? BoxResult::NotBlank : BoxResult::Mismatch;
    return BoxResult::Error;
}
} // namespace

BoxRun::BoxRun(const BoxJob &job) : m_job(job)
{
    m_programmer = std::make_unique<Programmer>(m_port, m_clock, m_windows);
    m_programmer->image().BinCodeInit();
    m_programmer->chips().select(*m_job.chip);
    if (!m_job.device.isEmpty())
        m_port.setDeviceOverride(m_job.port, m_job.device);

    // Engines report the end of a step by closing their dialog, so this is where control comes
    // back from the programmer to the run.
    m_windows.onClose = [this](Dialog) {
        // As the dialog's own close handler does.
        m_programmer->dialogClosed();
        stepEndsSoon();
    };
    m_windows.onRegisterButtonsBack = [this] { stepEndsSoon(); };
    m_windows.onProgress = [this](int position, int maximum) {
        if (onProgress && m_stepRunning)
            onProgress(stepName(m_step), position, maximum);
    };
    // Replies are copied here as they come in, which gives the run its own record of the chip's
    // bytes, apart from the programmer's image.
    m_programmer->setBlockReplyListener([this](std::int32_t block, const std::uint8_t *reply, int count) {
        collectBlock(block, reply, count);
    });

    m_report.port = m_job.port;
    m_report.chip = chipName(*m_job.chip);
    m_report.command = m_job.command;
    m_report.pagesTotal = programPageCount(m_programmer->chip());
    for (BoxStep step : m_job.steps)
        m_report.programs = m_report.programs || step == BoxStep::Program || step == BoxStep::ProgramChanged;
}

BoxRun::~BoxRun()
{
    // Covers a run that is destroyed before finish has closed the port.
    m_port.close();
}

// Loads the file into the programmer's image, and must be called before start. A question counts
// as a refusal just as an error does; the texts of both go to `message`, one per line.
bool BoxRun::loadFile(const QString &path, QString *message)
{
    m_windows.clear();
    m_programmer->files().OpenCodeFile(path);
    QStringList refused = m_windows.errors + m_windows.questions;
    m_windows.clear();
    if (refused.isEmpty())
        return true;
    *message = refused.join(u'\n');
    return false;
}

void BoxRun::start(std::function<void()> finished)
{
    m_finished = std::move(finished);
    m_programmer->state().PortName = m_job.port;
    // The port opens later, so start returns before any step has run; the steps begin in this
    // callback.
    m_programmer->link().OpenComLater([this](bool opened) {
        if (!opened) {
            m_report.messages << m_windows.messages.back().text;
            // Equal times make the report show 0 seconds for a port that did not open.
            m_report.started = m_report.ended = std::chrono::steady_clock::now();
            finish(BoxResult::Error, ExitStatus::PortFailed);
            return;
        }
        m_windows.clear();
        // The clock starts once the port is open, so the time spent opening it is not counted.
        m_report.started = std::chrono::steady_clock::now();
        runNextStep();
    });
}

void BoxRun::runNextStep()
{
    if (m_next == m_job.steps.size()) {
        finish(BoxResult::Ok, ExitStatus::Ok);
        return;
    }
    // m_next moves on before the step starts, because a skipped step calls runNextStep again from
    // inside startStep.
    startStep(m_job.steps[m_next++]);
}

void BoxRun::startStep(BoxStep step)
{
    m_step = step;
    m_stepRunning = true;
    m_endQueued = false;
    m_windows.clear();
    if (readsWholeChip(step)) {
        // Replies carry whole blocks, so the buffer is rounded up to them: a 12-byte chip gets 16
        // bytes. Bytes that no reply fills keep kFillValue.
        const int blocks = (m_programmer->chip().BufferSize + kBlockSize - 1) / kBlockSize;
        m_chipData.assign(static_cast<std::size_t>(blocks * kBlockSize), kFillValue);
        m_chipKnown = true;
    }
    // With nothing that differs there is nothing to write or read back.
    const bool nothingChanged = m_changedPages.empty();
    switch (step) {
    case BoxStep::Program:
        m_report.pagesWritten = m_report.pagesTotal;
        m_programmer->program().start();
        break;
    case BoxStep::ReadBefore:
        // The copy has to be taken before the read starts, as the read overwrites the image.
        m_wanted = std::make_unique<Image>(m_programmer->image().BinCode);
        m_programmer->blockRead().startRead();
        break;
    case BoxStep::ProgramChanged:
        if (nothingChanged)
            return skipStep();
        m_report.pagesWritten = static_cast<int>(m_changedPages.size());
        m_programmer->program().startPages(m_changedPages);
        break;
    case BoxStep::VerifyWritten:
        // The pages not written were equal to the image when read; the
        // written ones are read back over what was programmed.
        if (nothingChanged)
            return skipStep();
        // m_chipData is not reset for this step. It holds the earlier read plus the programmed
        // pages, and the replies now replace the bytes of those pages.
        m_programmer->blockRead().startVerifyBlocks(blocksOfPages(m_changedPages, m_programmer->chip()));
        break;
    case BoxStep::Verify: m_programmer->blockRead().startVerify(); break;
    case BoxStep::Read: m_programmer->blockRead().startRead(); break;
    case BoxStep::BlankCheck: m_programmer->blockRead().startBlankCheck(); break;
    case BoxStep::Erase: m_programmer->eraseRegister().startErase(); break;
    case BoxStep::RegRead: m_programmer->eraseRegister().startRegisterRead(); break;
    case BoxStep::RegWrite:
        m_windows.setRegisterValue(m_job.registerValue);
        m_programmer->eraseRegister().startRegisterWrite();
        break;
    }
}

void BoxRun::skipStep()
{
    // A skipped step is not judged; it would have no message and count as a link failure.
    m_stepRunning = false;
    runNextStep();
}

void BoxRun::stepEndsSoon()
{
    // A failing engine closes its dialog first and shows its message right
    // after; judge the step once the handler has returned.
    if (!m_stepRunning || m_endQueued)
        return;
    m_endQueued = true;
    // A zero timer runs stepEnded from the event loop, after the engine's handler has shown its
    // message.
    QTimer::singleShot(0, &m_context, [this] { stepEnded(); });
}

void BoxRun::stepEnded()
{
    m_stepRunning = false;
    for (const TerminalWindows::Message &message : m_windows.messages)
        m_report.messages << message.text;
    const BoxResult result = judge(m_step, m_windows.messages);
    if (m_step == BoxStep::RegRead && result == BoxResult::Ok)
        m_report.registerValue = m_windows.registerValue();
    if (m_step == BoxStep::RegWrite && result == BoxResult::Ok)
        m_report.registerValue = m_job.registerValue;
    // This is called whatever the result, since the image must be put back even after a failed
    // read. When it returns false it has already finished the run, and going on would finish it
    // twice.
    if (m_step == BoxStep::ReadBefore && !keepChipBefore(result))
        return;
    if (result == BoxResult::Ok && m_step == BoxStep::Program) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(m_report.pagesTotal));
        // A whole Program wrote every page: with 4 pages the list is 0, 1, 2, 3.
        std::iota(all.begin(), all.end(), 0);
        chipProgrammed(all);
    }
    if (result == BoxResult::Ok && m_step == BoxStep::ProgramChanged)
        chipProgrammed(m_changedPages);
    // A mismatch still means the whole chip was read, so its contents can be checked. A blank
    // check is left out because uniform contents are what it looks for.
    if (result != BoxResult::Error && (m_step == BoxStep::Read || m_step == BoxStep::ReadBefore || m_step == BoxStep::Verify))
        warnAboutSize();
    if (m_step == BoxStep::Verify || m_step == BoxStep::VerifyWritten) {
        m_report.listsMismatches = true;
        // The image is larger than the chip, so it is cut to the length of m_chipData to compare
        // equal lengths.
        const std::span<const std::uint8_t> image(m_programmer->image().BinCode.data(), m_chipData.size());
        m_report.mismatches = byteDifferences(image, m_chipData);
    }
    if (m_step == BoxStep::BlankCheck) {
        m_report.listsNotBlank = true;
        m_report.notBlank = bytesNotFilled(m_chipData, kFillValue);
    }
    // Only a successful step leads to the next; a mismatch or a chip that is not blank ends the
    // job with its remaining steps not run.
    switch (result) {
    case BoxResult::Ok: runNextStep(); break;
    case BoxResult::Mismatch:
    case BoxResult::NotBlank: finish(result, ExitStatus::Mismatch); break;
    case BoxResult::Error: finish(result, ExitStatus::LinkFailed); break;
    }
}

// Restores the file's image after ReadBefore, saves the backup and finds the pages that differ.
// Returns false only when the backup could not be written and the run is finished.
bool BoxRun::keepChipBefore(BoxResult result)
{
    // Read copied the chip over the image: put the file's image back.
    m_programmer->image().BinCode = *m_wanted;
    m_wanted.reset();
    if (result != BoxResult::Ok)
        return true; // the read failed: ends as any step does
    // The backup is saved before any later step can write, so a failure here ends the job with the
    // chip's contents not yet replaced.
    if (!m_job.backup.isEmpty()) {
        try {
            saveChipData(m_job.backup, m_chipData.data(), m_programmer->chip().BufferSize);
        } catch (const SaveError &failure) {
            m_report.messages << QStringLiteral("cannot write the backup %1: %2").arg(m_job.backup, failure.description());
            finish(BoxResult::Error, ExitStatus::Usage);
            return false;
        }
    }
    // This needs the restored image; before that the image holds the chip's own bytes and no page
    // would differ.
    m_changedPages = changedPages(m_programmer->image().BinCode, m_chipData, m_programmer->chip());
    return true;
}

void BoxRun::chipProgrammed(const std::vector<std::int32_t> &pages)
{
    // The chip now holds the image in the pages written; what it held
    // elsewhere is known only from a read before.
    const int blocks = (m_programmer->chip().BufferSize + kBlockSize - 1) / kBlockSize;
    // resize keeps the bytes of an earlier read and gives kFillValue to the ones it adds, so pages
    // not written keep what was read from them.
    m_chipData.resize(static_cast<std::size_t>(blocks * kBlockSize), kFillValue);
    const Image &image = m_programmer->image().BinCode;
    for (std::int32_t page : pages) {
        const std::size_t first = static_cast<std::size_t>(page) * kProgramPageSize;
        // The last page may reach past the chip: for a 12-byte chip page 0 ends at 16, the size of
        // the buffer, and not at 128.
        const std::size_t last = std::min(first + kProgramPageSize, m_chipData.size());
        for (std::size_t at = first; at < last; ++at)
            m_chipData[at] = image[at];
    }
    m_chipKnown = true;
}

void BoxRun::warnAboutSize()
{
    if (const auto suspicion = suspectChipSize(m_chipData.data(), m_programmer->chip().BufferSize, false))
        m_report.warnings << sizeWarning(*suspicion);
}

void BoxRun::collectBlock(std::int32_t block, const std::uint8_t *reply, int count)
{
    // A usable reply is the BlockData code followed by 8 bytes, 9 in all. Others are dropped here;
    // the step's outcome comes from the engine's messages.
    if (count < 1 + kBlockSize || reply[0] != ReplyCode::BlockData || block < 0)
        return;
    for (int k = 0; k < kBlockSize; ++k) {
        // Block 3 fills bytes 24 to 31. Bytes beyond the buffer are dropped, which also holds when
        // no read has sized it yet.
        const std::size_t at = static_cast<std::size_t>(block) * kBlockSize + static_cast<std::size_t>(k);
        if (at < m_chipData.size())
            m_chipData[at] = reply[1 + k];
    }
}

void BoxRun::finish(BoxResult result, int status)
{
    m_report.result = result;
    m_report.status = status;
    // The end time is already set when the port did not open, and is kept then.
    if (m_report.ended == std::chrono::steady_clock::time_point{})
        m_report.ended = std::chrono::steady_clock::now();
    m_report.seconds = std::chrono::duration<double>(m_report.ended - m_report.started).count();

    // The chip's data: as read, programmed or verified last.
    const int size = m_programmer->chip().BufferSize;
    const std::uint8_t *data = m_chipKnown ? m_chipData.data() : nullptr;
    // After an error m_chipData may be only partly filled, so no size or checksum is reported.
    // After a mismatch it is, and describes what was read from the chip.
    if (data && status != ExitStatus::PortFailed && (result != BoxResult::Error)) {
        m_report.bytes = size;
        // The checksums cover BufferSize bytes, without the padding that rounds m_chipData up to
        // whole blocks.
        m_report.crc32 = crc32(data, static_cast<std::size_t>(size));
        m_report.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha256).toHex());
    }
    m_programmer->dialogClosed();
    m_port.close();
    m_programmer->state().PortOpen = false;
    // The callback runs from the event loop, once finish and the functions that called it have
    // returned.
    if (m_finished)
        QTimer::singleShot(0, &m_context, m_finished);
}
