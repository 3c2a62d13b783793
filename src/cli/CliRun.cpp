#include "cli/CliRun.h"

#include "cli/CliTexts.h"
#include "cli/Gang.h"
#include "cli/HexRefusal.h"
#include "cli/InputFile.h"
#include "cli/Listings.h"
#include "cli/ProgressDisplay.h"
#include "cli/Refusal.h"
#include "cli/Reports.h"
#include "cli/RunFiles.h"
#include "cli/SameDevice.h"
#include "cli/SignalCatcher.h"
#include "cli/SimulatedBoxes.h"
#include "image/FileFun.h"
#include "image/HexWriter.h"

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
} // namespace

int runCli(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const auto refuse = [&](const char *reason, const QString &message) {
        printRefusal(out, err, options.json, QLatin1String(reason), message, ExitStatus::Usage);
        return ExitStatus::Usage;
    };

    switch (options.command->command) {
    case CliCommand::Chips: {
        const std::vector<const ChipRow *> chips = listedChips(options.pattern);
        if (chips.empty())
            return refuse("unknown-chip", QStringLiteral("no chip matches \"%1\"").arg(options.pattern));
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
        return refuse("file-refused", message);
    if (!options.sim) {
        // --sim gives every port a simulated box of its own.
        message = sameDeviceTwice(options.ports);
        if (!message.isEmpty())
            return refuse("same-device", message);
    }
    const std::optional<RunFiles> files =
        planRunFiles(options, input.isStandardInput() ? QString() : input.path(), &message);
    if (!files)
        return refuse("file-not-writable", message);
    if (loadsFile(options) && isHexFile(input.path())) {
        message = hexFileRefusal(input.path(), input.name(), !options.ignoreChecksums);
        if (!message.isEmpty())
            return refuse("file-refused", message);
    }
    std::vector<bool> fileCovers;
    if (options.merge) {
        if (!isHexFile(input.path()))
            return refuse("usage", QStringLiteral("--merge needs an Intel HEX file: a binary file gives every "
                                                  "address a byte"));
        fileCovers = hexDataAddresses(input.path(), options.chip->BufferSize, !options.ignoreChecksums);
    }
    QString sizeWarning;
    if (loadsFile(options) && !isHexFile(input.path())) {
        const FileSizeVerdict verdict =
            judgeFileSize(input.name(), input.size(), options.chip->BufferSize, options.allowLargerFile,
                          options.command->command == CliCommand::Program);
        if (!verdict.refusal.isEmpty())
            return refuse("file-refused", verdict.refusal);
        sizeWarning = verdict.warning;
    }
    // With the chip's bytes on standard output, the report goes to standard
    // error so that the two never mix.
    std::FILE *const reportTo = files->saves.value(0) == QLatin1String("-") ? err : out;

    // A signal from here on stops the boxes; the report still follows.
    SignalCatcher catcher;

    SimulatedBoxes sims;
    if (options.sim) {
        QString error;
        if (!sims.start(static_cast<int>(options.ports.size()), options.simMemory, &error))
            return refuse("sim-unavailable", QStringLiteral("cannot start the simulated box: ") + error);
    }

    Gang gang;
    catcher.onSignal = [&gang](int signalNumber) { gang.interrupt(signalNumber); };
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
        gang.add(job).programmer().files().setHexChecksumsChecked(!options.ignoreChecksums);
    }

    if (loadsFile(options)) {
        if (!gang.loadFile(input.path(), &message))
            return refuse("file-refused", message);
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
    std::unique_ptr<ProgressDisplay> progress;
    if (!options.quiet && (terminal || options.progress)) {
        progress = std::make_unique<ProgressDisplay>(options.ports, terminal, err,
                                                     terminal ? ProgressDisplay::terminalWidth(::fileno(err)) : 80);
        for (std::size_t i = 0; i < gang.boxes().size(); ++i) {
            gang.boxes()[i]->onProgress = [&progress, i](const QString &step, int position, int maximum) {
                progress->update(static_cast<int>(i), step, position, maximum);
            };
        }
    }

    gang.run();

    if (options.command->command == CliCommand::Read) {
        for (std::size_t i = 0; i < gang.boxes().size(); ++i) {
            BoxRun &box = *gang.boxes()[i];
            const QString &path = files->saves[static_cast<qsizetype>(i)];
            if (gang.interruptedBy() != 0) {
                // What was read may be a part of the chip: nothing is saved.
                box.report().messages << cliText(CliText::NotWrittenInterrupted).arg(path);
            } else if (box.report().result == BoxResult::Ok) {
                saveRead(box, path, options.hexFormat, out);
            }
        }
    }
    if (options.sim && !sims.save(&message))
        note(err, QStringLiteral("cannot keep the simulated chip: ") + message);

    const std::vector<BoxReport> reports = gang.reports();
    if (progress) {
        std::vector<bool> succeeded;
        for (const BoxReport &report : reports)
            succeeded.push_back(report.result == BoxResult::Ok);
        progress->finish(succeeded);
    }
    if (options.verbose) {
        for (const BoxReport &report : reports) {
            if (report.result != BoxResult::Ok)
                note(err, QStringLiteral("%1: %2%3").arg(report.port, report.reason,
                                                         report.code ? QStringLiteral(", the box answered %1").arg(*report.code)
                                                                     : QString()));
        }
    }
    if (options.json)
        print(reportTo, QString::fromUtf8(jsonReport(reports)));
    else
        print(reportTo, textReport(reports, options.quiet));
    return gang.exitStatus();
}
