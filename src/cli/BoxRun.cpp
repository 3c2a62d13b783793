#include "cli/BoxRun.h"

#include "chips/ChipNames.h"
#include "core/Texts.h"
#include "image/Crc32.h"
#include "link/ReplyCodes.h"

#include <QCryptographicHash>
#include <QTimer>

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
    }
    return {};
}

bool readsBlocks(BoxStep step)
{
    return step == BoxStep::Verify || step == BoxStep::Read || step == BoxStep::BlankCheck;
}

// A failure message box ends the box with a link failure, the "data
// verification error" caption with a mismatch (Verify) or a chip that is
// not blank; an information box is success. A step that ends without any
// message (an unknown reply code) failed on the link too.
BoxResult judge(BoxStep step, const std::vector<TerminalWindows::Message> &messages)
{
    if (messages.empty())
        return BoxResult::Error;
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
    m_programmer->image.BinCodeInit();
    m_programmer->chips.select(*m_job.chip);
    if (!m_job.device.isEmpty())
        m_port.setDeviceOverride(m_job.port, m_job.device);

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
    m_programmer->onBlockReply = [this](std::int32_t block, const std::uint8_t *reply, int count) {
        collectBlock(block, reply, count);
    };

    m_report.port = m_job.port;
    m_report.chip = chipName(*m_job.chip);
    m_report.command = m_job.command;
}

BoxRun::~BoxRun()
{
    m_port.close();
}

bool BoxRun::loadFile(const QString &path, QString *message)
{
    m_windows.clear();
    m_programmer->files.OpenCodeFile(path);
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
    m_programmer->state.PortName = m_job.port;
    m_programmer->link.OpenComLater([this](bool opened) {
        if (!opened) {
            m_report.messages << m_windows.messages.back().text;
            m_report.started = m_report.ended = std::chrono::steady_clock::now();
            finish(BoxResult::Error, ExitStatus::PortFailed);
            return;
        }
        m_windows.clear();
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
    startStep(m_job.steps[m_next++]);
}

void BoxRun::startStep(BoxStep step)
{
    m_step = step;
    m_stepRunning = true;
    m_endQueued = false;
    m_windows.clear();
    if (readsBlocks(step)) {
        const int blocks = (m_programmer->chip.BufferSize + kBlockSize - 1) / kBlockSize;
        m_chipData.assign(static_cast<std::size_t>(blocks * kBlockSize), kFillValue);
        m_readChip = true;
    }
    switch (step) {
    case BoxStep::Program: m_programmer->program.start(); break;
    case BoxStep::Verify: m_programmer->blockRead.startVerify(); break;
    case BoxStep::Read: m_programmer->blockRead.startRead(); break;
    case BoxStep::BlankCheck: m_programmer->blockRead.startBlankCheck(); break;
    case BoxStep::Erase: m_programmer->eraseRegister.startErase(); break;
    case BoxStep::RegRead: m_programmer->eraseRegister.startRegisterRead(); break;
    case BoxStep::RegWrite:
        m_windows.setRegisterValue(m_job.registerValue);
        m_programmer->eraseRegister.startRegisterWrite();
        break;
    }
}

void BoxRun::stepEndsSoon()
{
    // A failing engine closes its dialog first and shows its message right
    // after; judge the step once the handler has returned.
    if (!m_stepRunning || m_endQueued)
        return;
    m_endQueued = true;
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
    if (m_step == BoxStep::Verify) {
        m_report.listsMismatches = true;
        const std::span<const std::uint8_t> image(m_programmer->image.BinCode.data(), m_chipData.size());
        m_report.mismatches = byteDifferences(image, m_chipData);
    }
    if (m_step == BoxStep::BlankCheck) {
        m_report.listsNotBlank = true;
        m_report.notBlank = bytesNotFilled(m_chipData, kFillValue);
    }
    switch (result) {
    case BoxResult::Ok: runNextStep(); break;
    case BoxResult::Mismatch:
    case BoxResult::NotBlank: finish(result, ExitStatus::Mismatch); break;
    case BoxResult::Error: finish(result, ExitStatus::LinkFailed); break;
    }
}

void BoxRun::collectBlock(std::int32_t block, const std::uint8_t *reply, int count)
{
    if (count < 1 + kBlockSize || reply[0] != ReplyCode::BlockData || block < 0)
        return;
    for (int k = 0; k < kBlockSize; ++k) {
        const std::size_t at = static_cast<std::size_t>(block) * kBlockSize + static_cast<std::size_t>(k);
        if (at < m_chipData.size())
            m_chipData[at] = reply[1 + k];
    }
}

void BoxRun::finish(BoxResult result, int status)
{
    m_report.result = result;
    m_report.status = status;
    if (m_report.ended == std::chrono::steady_clock::time_point{})
        m_report.ended = std::chrono::steady_clock::now();
    m_report.seconds = std::chrono::duration<double>(m_report.ended - m_report.started).count();

    // The chip's data: as read by the last block step, else as programmed.
    const int size = m_programmer->chip.BufferSize;
    const bool programmed = std::find(m_job.steps.begin(), m_job.steps.end(), BoxStep::Program) != m_job.steps.end();
    const std::uint8_t *data = m_readChip ? m_chipData.data() : programmed ? m_programmer->image.BinCode.data() : nullptr;
    if (data && status != ExitStatus::PortFailed && (result != BoxResult::Error)) {
        m_report.bytes = size;
        m_report.crc32 = crc32(data, static_cast<std::size_t>(size));
        m_report.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha256).toHex());
    }
    m_programmer->dialogClosed();
    m_port.close();
    m_programmer->state.PortOpen = false;
    if (m_finished)
        QTimer::singleShot(0, &m_context, m_finished);
}
