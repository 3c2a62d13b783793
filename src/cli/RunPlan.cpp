#include "cli/RunPlan.h"

#include "cli/FileSerialAllocator.h"
#include "cli/HexRefusal.h"
#include "cli/OutputCheck.h"
#include "cli/SameDevice.h"
#include "image/FileFun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {
Refusal fileRefused(const QString &message)
{
    return {QStringLiteral("file-refused"), message};
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// What every log line of this run says of the run itself.
RunLogContext logContext(const CliOptions &options, const InputFile &input)
{
    RunLogContext context;
    context.host = QSysInfo::machineHostName();
    context.run = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    if (options.loadsFile()) {
        context.file = input.isStandardInput() ? QStringLiteral("-") : QFileInfo(options.file).absoluteFilePath();
        context.fileSha256 = fileSha256(input.path());
    }
    return context;
}

// Where station mode reads its answers: standard input, or the terminal
// when standard input holds the file; -1 when there is none.
int answerDescriptor(const InputFile &input)
{
    if (!input.isStandardInput())
        return STDIN_FILENO;
    return ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
}

std::optional<Refusal> openInput(const CliOptions &options, RunPlan &plan)
{
    QString message;
    if (options.loadsFile() && !plan.input.open(options.file, &message, options.hexFormat))
        return fileRefused(message);
    return std::nullopt;
}

std::optional<Refusal> checkDevices(const CliOptions &options)
{
    // --sim gives every port a simulated box of its own.
    const QString message = options.sim ? QString() : sameDeviceTwice(options.ports);
    if (!message.isEmpty())
        return Refusal{QStringLiteral("same-device"), message};
    return std::nullopt;
}

std::optional<Refusal> planFiles(const CliOptions &options, RunPlan &plan)
{
    QString message;
    std::optional<RunFiles> files =
        planRunFiles(options, plan.input.isStandardInput() ? QString() : plan.input.path(), &message);
    if (!files)
        return Refusal{QStringLiteral("file-not-writable"), message};
    plan.files = std::move(*files);
    return std::nullopt;
}

std::optional<Refusal> checkHexRecords(const CliOptions &options, const RunPlan &plan)
{
    if (!options.loadsFile() || !isHexFile(plan.input.path()))
        return std::nullopt;
    const QString message = hexFileRefusal(plan.input.path(), plan.input.name(), !options.ignoreChecksums);
    if (!message.isEmpty())
        return fileRefused(message);
    return std::nullopt;
}

// --merge: the addresses the HEX file gives a byte; the chip keeps the others.
std::optional<Refusal> planMerge(const CliOptions &options, RunPlan &plan)
{
    if (!options.merge)
        return std::nullopt;
    if (!isHexFile(plan.input.path()))
        return usageRefusal(
            QStringLiteral("--merge needs an Intel HEX file: a binary file gives every address a byte"));
    plan.fileCovers = hexDataAddresses(plan.input.path(), options.chip->BufferSize, !options.ignoreChecksums);
    return std::nullopt;
}

// A raw binary file larger than the chip is refused; the report warns of one
// that is not as large.
std::optional<Refusal> judgeSize(const CliOptions &options, RunPlan &plan)
{
    if (!options.loadsFile() || isHexFile(plan.input.path()))
        return std::nullopt;
    const FileSizeVerdict verdict =
        judgeFileSize(plan.input.name(), plan.input.size(), options.chip->BufferSize, options.allowLargerFile,
                      options.command->command == CliCommand::Program);
    if (!verdict.refusal.isEmpty())
        return fileRefused(verdict.refusal);
    plan.sizeWarning = verdict.warning;
    return std::nullopt;
}

// --serial: the state file takes numbers, and enough are left for every box.
std::optional<Refusal> planSerials(const CliOptions &options, RunPlan &plan)
{
    if (!options.serial)
        return std::nullopt;
    const QString problem = outputProblem(options.serialState);
    if (!problem.isEmpty())
        return Refusal{QStringLiteral("serial-state"),
                       QStringLiteral("cannot keep serial numbers in %1: %2").arg(options.serialState, problem)};
    const SerialField &field = *options.serial;
    plan.allocator = std::make_unique<FileSerialAllocator>(
        options.serialState, SerialNumbering{field.start, field.step, options.serialLast});
    SerialRefusal refusal;
    if (!plan.allocator->peek(static_cast<int>(options.ports.size()), &refusal))
        return Refusal{refusal.reason, refusal.message};
    // The serial number is the file's, also where --merge keeps the chip's bytes.
    for (int at = field.address; at < field.address + field.size(); ++at) {
        if (static_cast<std::size_t>(at) < plan.fileCovers.size())
            plan.fileCovers[static_cast<std::size_t>(at)] = true;
    }
    return std::nullopt;
}

// --repeat: a terminal to ask on.
std::optional<Refusal> planPrompt(const CliOptions &options, RunPlan &plan, std::FILE *err)
{
    if (!options.repeat)
        return std::nullopt;
    const int fd = answerDescriptor(plan.input);
    if (fd < 0)
        return usageRefusal(QStringLiteral("--repeat asks on the terminal, but standard input holds the file and "
                                           "there is no terminal: give --repeat-count N"));
    plan.prompt = std::make_unique<ChipPrompt>(fd, err);
    return std::nullopt;
}

std::optional<Refusal> openLog(const CliOptions &options, RunPlan &plan)
{
    if (options.log.isEmpty())
        return std::nullopt;
    plan.log = std::make_unique<RunLog>();
    QString message;
    if (!plan.log->open(options.log, &message))
        return Refusal{QStringLiteral("log-not-writable"), message};
    plan.logContext = logContext(options, plan.input);
    return std::nullopt;
}
} // namespace

std::optional<RunPlan> planRun(const CliOptions &options, std::FILE *err, Refusal *refusal)
{
    RunPlan plan;
    const std::function<std::optional<Refusal>()> steps[] = {
        [&] { return openInput(options, plan); },
        [&] { return checkDevices(options); },
        [&] { return planFiles(options, plan); },
        [&] { return checkHexRecords(options, plan); },
        [&] { return planMerge(options, plan); },
        [&] { return judgeSize(options, plan); },
        [&] { return planSerials(options, plan); },
        [&] { return planPrompt(options, plan, err); },
        [&] { return openLog(options, plan); },
    };
    for (const auto &step : steps) {
        if (std::optional<Refusal> problem = step()) {
            *refusal = *problem;
            return std::nullopt;
        }
    }
    return plan;
}
