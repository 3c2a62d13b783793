#include "cli/RunPlan.h"

#include "cli/CliPrint.h"
#include "cli/CliTexts.h"
#include "cli/FileTexts.h"
#include "production/FieldsOverFile.h"
#include "cli/ProductionTexts.h"
#include "production/FileSerialAllocator.h"
#include "cli/LargerChip.h"
#include "cli/LoadRefusalText.h"
#include "chips/PagePlan.h"
#include "boxes/SameDevice.h"
#include "image/FileNames.h"
#include "image/ImageFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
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


// What every log line of this run says of the run itself.
RunLogContext logContext(const CliOptions &options, const InputFile &input)
{
    RunLogContext context;
    context.host = QSysInfo::machineHostName();
    context.run = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    context.started = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    context.version = QCoreApplication::applicationVersion();
    context.operatorName = options.operatorName;
    if (options.loadsFile()) {
        context.file = input.isStandardInput() ? QStringLiteral("-") : QFileInfo(options.file).absoluteFilePath();
        context.fileSha256 =
            QString::fromLatin1(QCryptographicHash::hash(input.bytes(), QCryptographicHash::Sha256).toHex());
    }
    context.jobPath = options.job;
    context.jobSha256 = options.jobSha256;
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

std::optional<Refusal> checkDevices(const CliOptions &options)
{
    // --sim gives every port a simulated box of its own.
    const QString message = options.sim ? QString() : sameDeviceTwice(options.ports);
    if (!message.isEmpty())
        return Refusal{QStringLiteral("same-device"), message};
    return std::nullopt;
}

// The files the run reads and writes, as the options give them.
RunFilesRequest runFilesRequest(const CliOptions &options, const InputFile &input)
{
    RunFilesRequest request;
    request.ports = options.ports;
    request.reads = options.command->command == CliCommand::Read;
    if (request.reads)
        request.save = options.file;
    request.formatGiven = options.hexFormat.has_value();
    request.backup = options.backup;
    request.input = input.path();
    request.verifies = options.command->command == CliCommand::Verify;
    // A database is no file of the run.
    if (!PgConnection::isUri(options.log))
        request.log = options.log;
    for (const ChipField &field : options.fields) {
        if (!field.state.isEmpty() && !PgConnection::isUri(field.state))
            request.serialStates << field.state;
    }
    request.simMemory = options.simMemory;
    return request;
}

std::optional<Refusal> planFiles(const CliOptions &options, RunPlan &plan)
{
    const RunFilesRequest request = runFilesRequest(options, plan.input);
    RunFilesProblem problem;
    std::optional<RunFiles> files = planRunFiles(request, &problem);
    if (!files)
        return Refusal{QStringLiteral("file-not-writable"), runFilesProblemText(problem)};
    plan.files = std::move(*files);
    if (const std::optional<KeptFileClash> clash = keptFilesApart(request, plan.files))
        return keptFileRefusal(*clash);
    return std::nullopt;
}

// The format to load the input as: --format; else Intel HEX for a name that
// says so, and otherwise what the bytes are. Nothing for a name of a format
// this program does not read.
std::optional<ImageFormat> inputFormat(const CliOptions &options, const InputFile &input)
{
    if (options.hexFormat)
        return *options.hexFormat ? ImageFormat::IntelHex : ImageFormat::Binary;
    if (!input.isStandardInput() && otherFormatName(input.path()))
        return std::nullopt;
    if (!input.isStandardInput() && imageFormatForName(input.path()) == ImageFormat::IntelHex)
        return ImageFormat::IntelHex;
    return detectImageFormat(input.bytes());
}

// program and verify: the input read as far as an image of the chip can
// need: a HEX text longer than that is refused here, a longer binary file by
// its size below.
std::optional<Refusal> openInput(const CliOptions &options, RunPlan &plan)
{
    if (!options.loadsFile())
        return std::nullopt;
    InputFault fault;
    if (!plan.input.open(options.file, &fault))
        return fileRefused(inputFaultText(plan.input.name(), fault));
    // A name of a format not read here is refused when the file loads.
    const ImageFormat format = inputFormat(options, plan.input).value_or(ImageFormat::IntelHex);
    const qint64 limit = largestImageInput(format, options.chip->BufferSize);
    if (!plan.input.readUpTo(limit, &fault))
        return fileRefused(inputFaultText(plan.input.name(), fault));
    if (format == ImageFormat::IntelHex && plan.input.holdsMore())
        return fileRefused(QStringLiteral("%1 holds more than %2 bytes, more than an Intel HEX file of the chip's %3 "
                                          "bytes needs")
                               .arg(plan.input.name())
                               .arg(limit)
                               .arg(options.chip->BufferSize));
    return std::nullopt;
}

// --job: the file is the one the job was written for.
std::optional<Refusal> checkFileSha256(const CliOptions &options, const RunPlan &plan)
{
    if (options.fileSha256.isEmpty() || !options.loadsFile())
        return std::nullopt;
    const QString sha256 =
        QString::fromLatin1(QCryptographicHash::hash(plan.input.bytes(), QCryptographicHash::Sha256).toHex());
    if (sha256 == options.fileSha256)
        return std::nullopt;
    return Refusal{QStringLiteral("job-file-changed"),
                   cliText(CliText::JobFileChanged).arg(plan.input.name(), sha256, options.fileSha256)};
}

// program and verify: the file loaded once, for every box.
std::optional<Refusal> loadInput(const CliOptions &options, RunPlan &plan)
{
    if (!options.loadsFile())
        return std::nullopt;
    const std::optional<ImageFormat> format = inputFormat(options, plan.input);
    if (!format)
        return fileRefused(QStringLiteral("%1: %2 files are not read here (--format hex or bin reads it as one "
                                          "of those)")
                               .arg(plan.input.name(), *otherFormatName(plan.input.path())));
    const int chipSize = options.chip->BufferSize;
    LoadResult result = loadImage(plan.input.bytes(), format, chipSize, !options.ignoreChecksums);
    if (const auto *refusal = std::get_if<LoadRefusal>(&result)) {
        QString text = loadRefusalText(plan.input.name(), *refusal, chipSize);
        if (refusal->kind == LoadRefusal::BeyondChip) {
            const QString advice = largerChipAdvice(*options.chip, plan.input.bytes(), !options.ignoreChecksums);
            if (!advice.isEmpty())
                text += QStringLiteral("; ") + advice;
        }
        return fileRefused(text);
    }
    LoadedImage loaded = std::move(std::get<LoadedImage>(result));
    loaded.fileBytes = plan.input.size();
    plan.image = std::make_shared<const LoadedImage>(std::move(loaded));
    return std::nullopt;
}

// A HEX file that defines only part of the chip is a patch unless --pad
// fills its gaps; --merge asks for what is now the rule, and only a HEX
// file can have gaps.
std::optional<Refusal> planPatch(const CliOptions &options, RunPlan &plan)
{
    if (!plan.image)
        return std::nullopt;
    const bool hex = plan.image->format == ImageFormat::IntelHex;
    if (options.merge && !hex)
        return usageRefusal(
            QStringLiteral("--merge needs an Intel HEX file: a binary file gives every address a byte"));
    // An empty input (a failed download piped in) gives nothing to program
    // or compare, unless the user says that all 0xFF is meant.
    const QString command = QString::fromLatin1(options.command->name);
    const QString allowed = options.command->command == CliCommand::Program
                                ? QStringLiteral("(--allow-empty or --pad programs the chip as all 0xFF)")
                                : QStringLiteral("(--allow-empty or --pad compares the chip with all 0xFF)");
    if (!options.allowEmpty && !options.pad) {
        if (hex && plan.image->definedCount() == 0)
            return fileRefused(QStringLiteral("%1 has no data record: there is nothing to %2 %3")
                                   .arg(plan.input.name(), command, allowed));
        if (!hex && plan.image->fileBytes == 0)
            return fileRefused(QStringLiteral("%1 is empty: there is nothing to %2 %3")
                                   .arg(plan.input.name(), command, allowed));
    }
    if (hex && !options.pad && !plan.image->definesWholeChip())
        plan.patch = plan.image->defined;
    return std::nullopt;
}

// A raw binary file larger than the chip is refused; the report warns of one
// that is not as large.
std::optional<Refusal> judgeSize(const CliOptions &options, RunPlan &plan)
{
    if (!plan.image || plan.image->format != ImageFormat::Binary)
        return std::nullopt;
    const FileSizeVerdict verdict =
        judgeFileSize(plan.input.name(), plan.image->fileBytes, options.chip->BufferSize, options.allowLargerFile,
                      options.command->command == CliCommand::Program, plan.image->fileBytes < 0);
    if (!verdict.refusal.isEmpty())
        return fileRefused(verdict.refusal);
    plan.sizeWarning = verdict.warning;
    return std::nullopt;
}

// --serial-state postgresql:...: the line's serial space, one database for
// every field kept there; a round takes them together when every numbered
// field is.
std::optional<Refusal> planSerialSpace(const CliOptions &options, RunPlan &plan)
{
    QString uri;
    bool allThere = true;
    for (const ChipField &chip : options.fields) {
        if (chip.field.isChecksum())
            continue;
        if (!PgConnection::isUri(chip.state)) {
            allThere = false;
            continue;
        }
        if (!uri.isEmpty() && chip.state != uri)
            return Refusal{QStringLiteral("serial-state"),
                           cliText(CliText::DatabaseTwoSpaces)
                               .arg(PgConnection::shownUri(uri), PgConnection::shownUri(chip.state))};
        uri = chip.state;
    }
    if (uri.isEmpty())
        return std::nullopt;
    if (plan.logContext.run.isEmpty())
        plan.logContext = logContext(options, plan.input);
    plan.space = std::make_unique<PgSerialSpace>(uri, plan.logContext.host, plan.logContext.run);
    SerialRefusal refusal;
    if (!plan.space->open(&refusal))
        return refusalOf(refusal);
    if (allThere)
        plan.roundStore = plan.space.get();
    return std::nullopt;
}

// --serial: each numbered field's state file takes numbers, and one is
// left at least (a gang with fewer runs as many boxes as there are
// numbers for).
std::optional<Refusal> planSerials(const CliOptions &options, RunPlan &plan)
{
    if (const std::optional<Refusal> refusal = planSerialSpace(options, plan))
        return refusal;
    for (const ChipField &chip : options.fields) {
        if (chip.field.isChecksum()) {
            plan.allocators.push_back(nullptr);
            continue;
        }
        if (PgConnection::isUri(chip.state)) {
            plan.allocators.push_back(std::make_unique<PgSerialAllocator>(
                *plan.space, chip.field.name, SerialNumbering{chip.field.start, chip.field.step, chip.last}));
            SerialRefusal refusal;
            if (!plan.allocators.back()->peek(1, &refusal))
                return refusalOf(refusal);
            continue;
        }
        const QString problem = outputProblem(chip.state);
        if (!problem.isEmpty())
            return Refusal{QStringLiteral("serial-state"),
                           cliText(CliText::StateCannotKeep).arg(chip.state, problem)};
        const SerialField &field = chip.field;
        plan.allocators.push_back(std::make_unique<FileSerialAllocator>(
            chip.state, SerialNumbering{field.start, field.step, chip.last}));
        // The log holds the numbers that reached chips: none may come again.
        if (RunLog *log = plan.log.get()) {
            plan.allocators.back()->setRecordedElsewhere(
                [log, field](std::optional<SerialRecord> *highest, ProductionProblem *error) {
                    std::optional<std::uint64_t> value;
                    if (!log->highestSerial(field, &value, error))
                        return false;
                    if (value)
                        *highest = SerialRecord{*value, log->path()};
                    return true;
                });
        }
        SerialRefusal refusal;
        if (!plan.allocators.back()->peek(1, &refusal))
            return refusalOf(refusal);
    }
    return std::nullopt;
}

// --serial: where the fields go, refused over the file's own data unless
// meant; checked before the log or a state file is touched.
std::optional<Refusal> placeSerials(const CliOptions &options, RunPlan &plan)
{
    if (plan.image) {
        if (const std::optional<SerialRefusal> refusal =
                fieldsOverFile(options.fields, *plan.image, plan.patch, options.fieldsOverwrite, plan.input.name()))
            return refusalOf(*refusal);
    }
    // The fields are written like the file's own bytes, also into a patch.
    for (const ChipField &chip : options.fields) {
        for (int at = chip.field.address; at < chip.field.address + chip.field.size(); ++at) {
            if (static_cast<std::size_t>(at) < plan.patch.size())
                plan.patch[static_cast<std::size_t>(at)] = true;
        }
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

// --log: opened (its torn last line mended, which is said at once) before
// the serial numbers, which must be above every number it holds.
std::optional<Refusal> openLog(const CliOptions &options, RunPlan &plan, std::FILE *err)
{
    if (options.log.isEmpty())
        return std::nullopt;
    plan.logContext = logContext(options, plan.input);
    if (PgConnection::isUri(options.log)) {
        plan.databaseLog = std::make_unique<DatabaseLog>();
        ProductionProblem problem;
        if (!plan.databaseLog->open(options.log, &problem))
            return Refusal{QStringLiteral("log-not-writable"), productionText(problem)};
        return std::nullopt;
    }
    plan.log = std::make_unique<RunLog>();
    ProductionProblem problem;
    QString reason;
    if (!plan.log->open(options.log, &problem, &reason))
        return Refusal{reason, productionText(problem)};
    if (!plan.log->repair().isNone())
        printNote(err, productionText(plan.log->repair()));
    return std::nullopt;
}
} // namespace

std::optional<RunPlan> planRun(const CliOptions &options, std::FILE *err, Refusal *refusal)
{
    RunPlan plan;
    const std::function<std::optional<Refusal>()> steps[] = {
        [&] { return openInput(options, plan); },
        [&] { return checkFileSha256(options, plan); },
        [&] { return checkDevices(options); },
        [&] { return planFiles(options, plan); },
        [&] { return loadInput(options, plan); },
        [&] { return planPatch(options, plan); },
        [&] { return judgeSize(options, plan); },
        [&] { return placeSerials(options, plan); },
        [&] { return openLog(options, plan, err); },
        [&] { return planSerials(options, plan); },
        [&] { return planPrompt(options, plan, err); },
    };
    for (const auto &step : steps) {
        if (std::optional<Refusal> problem = step()) {
            *refusal = *problem;
            return std::nullopt;
        }
    }
    return plan;
}

std::optional<RunPlan> checkRunPlan(const CliOptions &options, Refusal *refusal)
{
    RunPlan plan;
    const std::function<std::optional<Refusal>()> steps[] = {
        [&] { return openInput(options, plan); },
        [&] { return checkFileSha256(options, plan); },
        [&] { return loadInput(options, plan); },
        [&] { return planPatch(options, plan); },
        [&] { return judgeSize(options, plan); },
        [&] { return placeSerials(options, plan); },
        [&] { return planSerials(options, plan); },
    };
    for (const auto &step : steps) {
        if (std::optional<Refusal> problem = step()) {
            *refusal = *problem;
            return std::nullopt;
        }
    }
    return plan;
}
