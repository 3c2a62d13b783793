#include "cli/CliRun.h"

#include "cli/Gang.h"
#include "cli/Listings.h"
#include "cli/ProgressDisplay.h"
#include "cli/Reports.h"
#include "cli/SimulatedBoxes.h"
#include "image/FileFun.h"

#include <QFileInfo>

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

// Writes what a box read into its file; a failure turns the box's result
// into an error.
void saveRead(BoxRun &box, const QString &path)
{
    Programmer &programmer = box.programmer();
    try {
        saveChipData(path, programmer.image().BinCode.data(), programmer.chip().BufferSize);
    } catch (const SaveError &failure) {
        BoxReport &report = box.report();
        report.result = BoxResult::Error;
        report.status = std::max(report.status, ExitStatus::Usage);
        report.messages << QStringLiteral("cannot write %1: %2").arg(path, failure.description());
    }
}
} // namespace

QString fileForBox(const QString &file, const QString &port)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = stem + u'-' + QFileInfo(port).fileName() + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return info.path() == QLatin1String(".") && !file.startsWith(QLatin1String("./")) ? name
                                                                                       : info.path() + u'/' + name;
}

int runCli(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    switch (options.command->command) {
    case CliCommand::Chips:
        print(out, chipListing());
        return ExitStatus::Ok;
    case CliCommand::Ports:
        print(out, options.json ? QString::fromUtf8(portListingJson()) : portListing());
        return ExitStatus::Ok;
    default:
        break;
    }

    SimulatedBoxes sims;
    if (options.sim) {
        QString error;
        if (!sims.start(static_cast<int>(options.ports.size()), options.simMemory, &error)) {
            complain(err, QStringLiteral("cannot start the simulated box: ") + error);
            return ExitStatus::Usage;
        }
    }

    Gang gang;
    for (int i = 0; i < options.ports.size(); ++i) {
        BoxJob job;
        job.port = options.ports[i];
        job.device = options.sim ? sims.path(i) : QString();
        job.chip = options.chip;
        job.command = QString::fromLatin1(options.command->name);
        job.steps = options.steps();
        job.registerValue = options.registerValue;
        if (!options.backup.isEmpty())
            job.backup = options.ports.size() == 1 ? options.backup : fileForBox(options.backup, job.port);
        gang.add(job);
    }

    const bool loads = options.command->command == CliCommand::Program || options.command->command == CliCommand::Verify;
    QString message;
    if (loads && !gang.loadFile(options.file, &message)) {
        complain(err, message);
        return ExitStatus::Usage;
    }

    std::unique_ptr<ProgressDisplay> progress;
    if (!options.json) {
        QStringList labels;
        for (const QString &port : options.ports)
            labels << port;
        progress = std::make_unique<ProgressDisplay>(labels, ::isatty(::fileno(out)) == 1, out);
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
        for (const std::unique_ptr<BoxRun> &box : gang.boxes()) {
            if (box->report().result == BoxResult::Ok)
                saveRead(*box, gang.boxes().size() == 1 ? options.file : fileForBox(options.file, box->report().port));
        }
    }
    if (options.sim && !sims.save(&message))
        complain(err, QStringLiteral("cannot keep the simulated chip: ") + message);

    const std::vector<BoxReport> reports = gang.reports();
    print(out, options.json ? QString::fromUtf8(jsonReport(reports)) : textReport(reports));
    return gang.exitStatus();
}
