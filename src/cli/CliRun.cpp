#include "cli/CliRun.h"

#include "cli/ChipPrompt.h"
#include "cli/CliTexts.h"
#include "cli/FileSerialAllocator.h"
#include "cli/Gang.h"
#include "cli/HexRefusal.h"
#include "cli/InputFile.h"
#include "cli/Listings.h"
#include "cli/OutputCheck.h"
#include "cli/ProgressDisplay.h"
#include "cli/Refusal.h"
#include "cli/Reports.h"
#include "cli/RunFiles.h"
#include "cli/SameDevice.h"
#include "cli/SignalCatcher.h"
#include "cli/SimulatedBoxes.h"
#include "cli/Station.h"
#include "image/FileFun.h"
#include "image/HexWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {
void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

void note(std::FILE *err, const QString &message)
{
    print(err, QStringLiteral("zazovod-cli: %1\n").arg(message));
}

// The chip's bytes to standard output; SaveError when they do not all go.
void writeStream(std::FILE *to, const QByteArray &bytes)
{
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to)
            != static_cast<std::size_t>(bytes.size())
        || std::fflush(to) != 0)
        throw SaveError(QStringLiteral("standard output cannot take the data"));
}

// Writes what a box read into its file ("-": `out`), as Intel HEX or raw
// binary as asked for, else as its name says; a failure turns the box's
// result into an error.
void saveRead(BoxRun &box, const QString &path, std::optional<bool> hexFormat, std::FILE *out)
{
    Programmer &programmer = box.programmer();
    const std::uint8_t *data = programmer.image().BinCode.data();
    const int size = programmer.chip().BufferSize;
    const bool standardOutput = path == QLatin1String("-");
    const QByteArray bytes = hexFormat.value_or(!standardOutput && isHexFile(path))
                                 ? intelHexText(data, size)
                                 : QByteArray(reinterpret_cast<const char *>(data), size);
    try {
        if (standardOutput)
            writeStream(out, bytes);
        else
            saveFileAtomically(path, bytes.constData(), bytes.size());
        box.report().file = path;
        box.report().fileSize = bytes.size();
    } catch (const SaveError &failure) {
        // The run failed: its report holds no counts or digests of a file
        // that was not written.
        BoxReport &report = box.report();
        report.result = BoxResult::Error;
        report.status = std::max(report.status, ExitStatus::Usage);
        report.reason = QStringLiteral("file-not-written");
        report.bytes = 0;
        report.crc32.reset();
        report.sha256.clear();
        report.messages << cliText(CliText::CannotWrite).arg(path, failure.description());
    }
}

bool loadsFile(const CliOptions &options)
{
    return options.command->command == CliCommand::Program || options.command->command == CliCommand::Verify;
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
    if (loadsFile(options)) {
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
} // namespace

int runCli(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const auto refuse = [&](const QString &reason, const QString &message) {
        printRefusal(out, err, options.json, reason, message, ExitStatus::Usage);
        return ExitStatus::Usage;
    };

    switch (options.command->command) {
    case CliCommand::Chips: {
        const std::vector<const ChipRow *> chips = listedChips(options.pattern);
        if (chips.empty())
            return refuse(QStringLiteral("unknown-chip"), QStringLiteral("no chip matches \"%1\"").arg(options.pattern));
        print(out, options.json ? QString::fromUtf8(chipListingJson(chips)) : chipListing(chips));
        return ExitStatus::Ok;
    }
    case CliCommand::Ports: {
        const std::vector<PortCheck> checks = checkPorts(options.ports);
        print(out, options.json ? QString::fromUtf8(portListingJson(checks)) : portListing(checks));
        return portsStatus(options.ports, checks);
    }
    default:
        break;
    }

    // Everything that can be refused is refused before a port opens.
    InputFile input;
    QString message;
    if (loadsFile(options) && !input.open(options.file, &message, options.hexFormat))
        return refuse(QStringLiteral("file-refused"), message);
    if (!options.sim) {
        // --sim gives every port a simulated box of its own.
        message = sameDeviceTwice(options.ports);
        if (!message.isEmpty())
            return refuse(QStringLiteral("same-device"), message);
    }
    const std::optional<RunFiles> files =
        planRunFiles(options, input.isStandardInput() ? QString() : input.path(), &message);
    if (!files)
        return refuse(QStringLiteral("file-not-writable"), message);
    if (loadsFile(options) && isHexFile(input.path())) {
        message = hexFileRefusal(input.path(), input.name(), !options.ignoreChecksums);
        if (!message.isEmpty())
            return refuse(QStringLiteral("file-refused"), message);
    }
    std::vector<bool> fileCovers;
    if (options.merge) {
        if (!isHexFile(input.path()))
            return refuse(QStringLiteral("usage"), QStringLiteral("--merge needs an Intel HEX file: a binary file gives every "
                                                  "address a byte"));
        fileCovers = hexDataAddresses(input.path(), options.chip->BufferSize, !options.ignoreChecksums);
    }
    QString sizeWarning;
    if (loadsFile(options) && !isHexFile(input.path())) {
        const FileSizeVerdict verdict =
            judgeFileSize(input.name(), input.size(), options.chip->BufferSize, options.allowLargerFile,
                          options.command->command == CliCommand::Program);
        if (!verdict.refusal.isEmpty())
            return refuse(QStringLiteral("file-refused"), verdict.refusal);
        sizeWarning = verdict.warning;
    }
    // The serial numbers and the log, before any port opens.
    std::unique_ptr<SerialAllocator> allocator;
    if (options.serial) {
        const QString problem = outputProblem(options.serialState);
        if (!problem.isEmpty())
            return refuse(QStringLiteral("serial-state"),
                          QStringLiteral("cannot keep serial numbers in %1: %2").arg(options.serialState, problem));
        allocator = std::make_unique<FileSerialAllocator>(
            options.serialState, SerialNumbering{options.serial->start, options.serial->step, options.serialLast});
        SerialRefusal refusal;
        if (!allocator->peek(static_cast<int>(options.ports.size()), &refusal))
            return refuse(refusal.reason, refusal.message);
        // The serial number is the file's, also where --merge keeps the chip's bytes.
        for (int at = options.serial->address; at < options.serial->address + options.serial->size(); ++at) {
            if (static_cast<std::size_t>(at) < fileCovers.size())
                fileCovers[static_cast<std::size_t>(at)] = true;
        }
    }
    std::unique_ptr<ChipPrompt> prompt;
    if (options.repeat) {
        const int fd = answerDescriptor(input);
        if (fd < 0)
            return refuse(QStringLiteral("usage"),
                          QStringLiteral("--repeat asks on the terminal, but standard input holds the file and "
                                         "there is no terminal: give --repeat-count N"));
        prompt = std::make_unique<ChipPrompt>(fd, err);
    }
    RunLog log;
    if (!options.log.isEmpty() && !log.open(options.log, &message))
        return refuse(QStringLiteral("log-not-writable"), message);

    // With the chip's bytes on standard output, the report goes to standard
    // error so that the two never mix.
    std::FILE *const reportTo = files->saves.value(0) == QLatin1String("-") ? err : out;

    // A signal from here on stops the boxes; the report still follows.
    SignalCatcher catcher;

    SimulatedBoxes sims;
    if (options.sim) {
        QString error;
        if (!sims.start(static_cast<int>(options.ports.size()), options.simMemory, &error))
            return refuse(QStringLiteral("sim-unavailable"), QStringLiteral("cannot start the simulated box: ") + error);
    }

    Gang gang;
    catcher.onSignal = [&gang, &prompt](int signalNumber) {
        gang.interrupt(signalNumber);
        if (prompt)
            prompt->cancel();
    };
    for (int i = 0; i < options.ports.size(); ++i) {
        BoxJob job;
        job.port = options.ports[i];
        job.device = options.sim ? sims.path(i) : QString();
        job.simulated = options.sim;
        job.fileCovers = fileCovers;
        job.chip = options.chip;
        job.command = QString::fromLatin1(options.command->name);
        job.steps = options.steps();
        job.registerValue = options.registerValue;
        job.backup = files->backups[i];
        job.keepPortOpen = options.station();
        gang.add(job).files().setHexChecksumsChecked(!options.ignoreChecksums);
    }

    if (loadsFile(options)) {
        if (!gang.loadFile(input.path(), &message))
            return refuse(QStringLiteral("file-refused"), message);
        for (const std::unique_ptr<BoxRun> &box : gang.boxes()) {
            box->report().file = options.file;
            if (input.size() >= 0)
                box->report().fileSize = input.size();
            if (!sizeWarning.isEmpty())
                box->report().warnings << sizeWarning;
        }
    }

    // On standard error: the settling wait of a real port, each port's
    // device with --verbose, and the progress bars.
    for (const std::unique_ptr<BoxRun> &box : gang.boxes()) {
        const QString port = box->report().port;
        box->onSettling = [&options, err, port](const QString &device, int milliseconds) {
            if (options.verbose)
                note(err, QStringLiteral("%1 opens %2").arg(port, device));
            if (milliseconds > 0 && !options.quiet)
                note(err, cliText(CliText::SettleWait).arg(port, device).arg(milliseconds / 1000.0));
        };
    }
    const bool terminal = ::isatty(::fileno(err)) == 1;
    const bool showProgress = !options.quiet && (terminal || options.progress);
    std::unique_ptr<ProgressDisplay> progress;
    for (std::size_t i = 0; i < gang.boxes().size(); ++i) {
        gang.boxes()[i]->onProgress = [&progress, i](const QString &step, int position, int maximum) {
            if (progress)
                progress->update(static_cast<int>(i), step, position, maximum);
        };
    }

    StationSetup setup;
    setup.serial = options.serial;
    setup.allocator = allocator.get();
    setup.log = options.log.isEmpty() ? nullptr : &log;
    if (setup.log)
        setup.logContext = logContext(options, input);
    setup.station = options.station();
    setup.chips = options.repeatCount;
    if (prompt)
        setup.askNext = [&prompt] { return prompt->ask(cliText(CliText::NextChipPrompt)); };
    setup.note = [err](const QString &message) { note(err, message); };
    setup.afterChip = [&](std::size_t index, BoxRun &box) {
        if (options.command->command != CliCommand::Read)
            return;
        const QString &path = files->saves[static_cast<qsizetype>(index)];
        if (gang.interruptedBy() != 0) {
            // What was read may be a part of the chip: nothing is saved.
            box.report().messages << cliText(CliText::NotWrittenInterrupted).arg(path);
        } else if (box.report().result == BoxResult::Ok) {
            saveRead(box, path, options.hexFormat, out);
        }
    };
    std::unique_ptr<Station> station;
    setup.roundStarts = [&] {
        if (showProgress)
            progress = std::make_unique<ProgressDisplay>(
                options.ports, terminal, err, terminal ? ProgressDisplay::terminalWidth(::fileno(err)) : 80);
    };
    setup.roundDone = [&](const std::vector<BoxReport> &round) {
        if (progress) {
            std::vector<bool> succeeded;
            for (const std::unique_ptr<BoxRun> &box : gang.boxes())
                succeeded.push_back(box->report().result == BoxResult::Ok);
            progress->finish(succeeded);
            progress.reset();
        }
        if (!options.station())
            return;
        if (!options.json)
            print(reportTo, textReport(round, options.quiet));
        if (!options.quiet && station->rounds() > 0)
            note(err, cliText(CliText::StationTally).arg(station->rounds()).arg(station->tallyText()));
    };
    station = std::make_unique<Station>(gang, setup);
    const std::vector<BoxReport> reports = station->run();

    if (options.sim && !sims.save(&message))
        note(err, QStringLiteral("cannot keep the simulated chip: ") + message);
    if (options.verbose) {
        for (const BoxReport &report : reports) {
            if (report.result != BoxResult::Ok)
                note(err, QStringLiteral("%1: %2%3").arg(report.port, report.reason,
                                                         report.code ? QStringLiteral(", the box answered %1").arg(*report.code)
                                                                     : QString()));
        }
    }
    if (options.station() && !options.quiet)
        note(err, cliText(CliText::StationSummary).arg(station->rounds()).arg(station->tallyText()));
    if (options.json)
        print(reportTo, QString::fromUtf8(jsonReport(reports)));
    else if (!options.station())
        print(reportTo, textReport(reports, options.quiet));
    return station->exitStatus();
}
