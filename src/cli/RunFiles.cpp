/*
 * Works out one output path per box for a read and for a backup, and stops at the first problem
 * with its message in *error. Both kinds go through the same steps: the name's format is checked,
 * perBox() turns the name into one per port, and checkSaves() tests each result. The returned
 * lists are filled only once their checks have passed.
 */
#include "cli/RunFiles.h"

#include "image/FileNames.h"

#include "cli/BoxFileNames.h"
#include "cli/CliTexts.h"
#include "cli/OutputCheck.h"

namespace {
// Each box's own file: the name itself for one box.
std::optional<QStringList> perBox(const QString &file, const QStringList &ports, QString *error)
{
    if (ports.size() == 1)
        return QStringList{file};
    // An empty list counts as failure, with the message left to portLabels().
    const QStringList labels = portLabels(ports, error);
    if (labels.isEmpty())
        return std::nullopt;
    QStringList files;
    for (const QString &label : labels)
        files << fileForBox(file, label);
    return files;
}

bool refuse(QString *error, const QString &why)
{
    *error = why;
    return false;
}

// `cannotWrite`: the text that says which file cannot be written and why.
bool checkSaves(const QStringList &files, CliText cannotWrite, QString *error)
{
    for (const QString &file : files) {
        // "-" is standard output, so there is no path to test.
        if (file == QLatin1String("-"))
            continue;
        const QString problem = outputProblem(file);
        if (!problem.isEmpty())
            return refuse(error, cliText(cannotWrite).arg(file, problem));
    }
    return true;
}
} // namespace

std::optional<RunFiles> planRunFiles(const CliOptions &options, const QString &input, QString *error)
{
    RunFiles files;
    const auto boxes = options.ports.size();
    // One empty entry per box, so that backups can be indexed by box even without --backup; saves
    // stays empty unless the command is a read.
    for (qsizetype i = 0; i < boxes; ++i)
        files.backups << QString();
    if (options.command->command == CliCommand::Read) {
        // A format given in the options overrules the name here; the backup check below has no
        // such exception.
        if (const auto format = otherFormatName(options.file); format && !options.hexFormat) {
            *error = cliText(CliText::OutputFormatUnwritten)
                         .arg(options.file, *format);
            return std::nullopt;
        }
        const auto saves = perBox(options.file, options.ports, error);
        if (!saves || !checkSaves(*saves, CliText::CannotWrite, error))
            return std::nullopt;
        files.saves = *saves;
    }
    if (!options.backup.isEmpty()) {
        if (const auto format = otherFormatName(options.backup)) {
            *error = cliText(CliText::BackupFormatUnwritten)
                         .arg(options.backup, *format);
            return std::nullopt;
        }
        const auto backups = perBox(options.backup, options.ports, error);
        if (!backups || !checkSaves(*backups, CliText::CannotWriteBackup, error))
            return std::nullopt;
        for (const QString &backup : *backups) {
            // Compares the names made per box, not options.backup: with several boxes, one of
            // those could be the input and overwrite it.
            if (!input.isEmpty() && sameFile(backup, input)) {
                *error = cliText(CliText::BackupIsInput)
                             .arg(backup, input);
                return std::nullopt;
            }
        }
        files.backups = *backups;
    }
    return files;
}
