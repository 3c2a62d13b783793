#include "cli/CliRun.h"

#include "cli/Gang.h"
#include "cli/InputFile.h"
#include "cli/Listings.h"
#include "cli/ProgressDisplay.h"
#include "cli/Reports.h"
#include "cli/RunFiles.h"
#include "cli/SameDevice.h"
#include "cli/SignalCatcher.h"
#include "cli/SimulatedBoxes.h"
#include "image/FileFun.h"

#include <unistd.h>

namespace {
void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

void complain(std::FILE *err, const QString &message)
{
    // Message boxes join their lines with a carriage return.
    QString text = message;
    text.replace(u'\r', u'\n');
    print(err, QStringLiteral("zazovod-cli: %1\n").arg(text));
}

// The chip's bytes to standard output; SaveError when they do not all go.
void writeStream(std::FILE *to, const std::uint8_t *data, int size)
{
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), to) != static_cast<std::size_t>(size)
        || std::fflush(to) != 0)
        throw SaveError(QStringLiteral("standard output cannot take the data"));
}

// Writes what a box read into its file ("-": `out`); a failure turns the
// box's result into an error.
void saveRead(BoxRun &box, const QString &path, std::FILE *out)
{
    Programmer &programmer = box.programmer();
    try {
        if (path == QLatin1String("-"))
            writeStream(out, programmer.image().BinCode.data(), programmer.chip().BufferSize);
        else
            saveChipData(path, programmer.image().BinCode.data(), programmer.chip().BufferSize);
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
        report.messages << QStringLiteral("cannot write %1: %2").arg(path, failure.description());
    }
}

bool loadsFile(const CliOptions &options)
{
    return options.command->command == CliCommand::Program || options.command->command == CliCommand::Verify;
}
} // namespace

int runCli(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    switch (options.command->command) {
    case CliCommand::Chips: {
        const std::vector<const ChipRow *> chips = listedChips(options.pattern);
        if (chips.empty()) {
            complain(err, QStringLiteral("no chip matches \"%1\"").arg(options.pattern));
            return ExitStatus::Usage;
        }
        print(out, chipListing(chips));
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
    if (loadsFile(options) && !input.open(options.file, &message)) {
        complain(err, message);
        return ExitStatus::Usage;
    }
    if (!options.sim) {
        // --sim gives every port a simulated box of its own.
        message = sameDeviceTwice(options.ports);
        if (!message.isEmpty()) {
            complain(err, message);
            return ExitStatus::Usage;
        }
    }
    const std::optional<RunFiles> files =
        planRunFiles(options, input.isStandardInput() ? QString() : input.path(), &message);
    if (!files) {
        complain(err, message);
        return ExitStatus::Usage;
    }
    QString sizeWarning;
    if (loadsFile(options) && !isHexFile(input.path())) {
        const FileSizeVerdict verdict =
            judgeFileSize(input.name(), input.size(), options.chip->BufferSize, options.allowLargerFile,
                          options.command->command == CliCommand::Program);
        if (!verdict.refusal.isEmpty()) {
            complain(err, verdict.refusal);
            return ExitStatus::Usage;
        }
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
        if (!sims.start(static_cast<int>(options.ports.size()), options.simMemory, &error)) {
            complain(err, QStringLiteral("cannot start the simulated box: ") + error);
            return ExitStatus::Usage;
        }
    }

    Gang gang;
    catcher.onSignal = [&gang](int signalNumber) { gang.interrupt(signalNumber); };
    for (int i = 0; i < options.ports.size(); ++i) {
        BoxJob job;
        job.port = options.ports[i];
        job.device = options.sim ? sims.path(i) : QString();
        job.chip = options.chip;
        job.command = QString::fromLatin1(options.command->name);
        job.steps = options.steps();
        job.registerValue = options.registerValue;
        job.backup = files->backups[i];
        gang.add(job);
    }

    if (loadsFile(options)) {
        if (!gang.loadFile(input.path(), &message)) {
            complain(err, message);
            return ExitStatus::Usage;
        }
        if (!sizeWarning.isEmpty()) {
            for (const std::unique_ptr<BoxRun> &box : gang.boxes())
                box->report().warnings << sizeWarning;
        }
    }

    std::unique_ptr<ProgressDisplay> progress;
    if (!options.json) {
        QStringList labels;
        for (const QString &port : options.ports)
            labels << port;
        progress = std::make_unique<ProgressDisplay>(labels, ::isatty(::fileno(reportTo)) == 1, reportTo);
        for (std::size_t i = 0; i < gang.boxes().size(); ++i) {
            gang.boxes()[i]->onProgress = [&progress, i](const QString &step, int position, int maximum) {
                progress->update(static_cast<int>(i), step, position, maximum);
            };
        }
    }

    gang.run();
    if (progress)
        progress->finish();

    if (options.command->command == CliCommand::Read) {
        for (std::size_t i = 0; i < gang.boxes().size(); ++i) {
            BoxRun &box = *gang.boxes()[i];
            const QString &path = files->saves[static_cast<qsizetype>(i)];
            if (gang.interruptedBy() != 0) {
                // What was read may be a part of the chip: nothing is saved.
                box.report().messages << QStringLiteral("%1 not written: the run was interrupted").arg(path);
            } else if (box.report().result == BoxResult::Ok) {
                saveRead(box, path, out);
            }
        }
    }
    if (options.sim && !sims.save(&message))
        complain(err, QStringLiteral("cannot keep the simulated chip: ") + message);

    const std::vector<BoxReport> reports = gang.reports();
    print(reportTo, options.json ? QString::fromUtf8(jsonReport(reports)) : textReport(reports));
    return gang.exitStatus();
}
