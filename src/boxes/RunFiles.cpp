#include "boxes/RunFiles.h"

#include "production/PgConnection.h"

#include "image/FileNames.h"

#include "boxes/BoxFileNames.h"
#include "cli/CliTexts.h"
#include "boxes/OutputCheck.h"
#include "boxes/SameDevice.h"

namespace {
// Each box's own file: the name itself for one box.
std::optional<QStringList> perBox(const QString &file, const QStringList &ports, QString *error)
{
    if (ports.size() == 1)
        return QStringList{file};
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
    for (qsizetype i = 0; i < boxes; ++i)
        files.backups << QString();
    if (options.command->command == CliCommand::Read) {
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

namespace {
// A file of the run and what it is, for the refusal.
struct RunFile {
    QString path;
    CliText role;
};
} // namespace

std::optional<Refusal> keptFilesApart(const CliOptions &options, const QString &input, const RunFiles &files)
{
    struct Kept {
        QString option;
        QString path;
        CliText role;
    };
    std::vector<Kept> kept;
    // A database is no file of the run.
    if (!options.log.isEmpty() && !PgConnection::isUri(options.log))
        kept.push_back({QStringLiteral("--log"), options.log, CliText::FileRoleLog});
    for (const ChipField &field : options.fields) {
        if (!field.state.isEmpty() && !PgConnection::isUri(field.state))
            kept.push_back({QStringLiteral("--serial-state"), field.state, CliText::FileRoleSerialState});
    }
    if (kept.empty())
        return std::nullopt;

    std::vector<RunFile> others;
    if (!input.isEmpty())
        others.push_back({input, options.command->command == CliCommand::Verify ? CliText::FileRoleVerified
                                                                                  : CliText::FileRoleProgrammed});
    for (const QString &save : files.saves) {
        if (save != QLatin1String("-"))
            others.push_back({save, CliText::FileRoleRead});
    }
    for (const QString &backup : files.backups) {
        if (!backup.isEmpty())
            others.push_back({backup, CliText::FileRoleBackup});
    }
    if (!options.simMemory.isEmpty())
        others.push_back({options.simMemory, CliText::FileRoleSimMemory});
    // A state file is replaced through FILE.new and locked through FILE.lock.
    for (const ChipField &field : options.fields) {
        if (field.state.isEmpty() || PgConnection::isUri(field.state))
            continue;
        others.push_back({field.state + QStringLiteral(".new"), CliText::FileRoleSerialState});
        others.push_back({field.state + QStringLiteral(".lock"), CliText::FileRoleSerialState});
    }

    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::vector<RunFile> against = others;
        for (std::size_t j = 0; j < i; ++j)
            against.push_back({kept[j].path, kept[j].role});
        for (const RunFile &other : against) {
            if (sameFileName(kept[i].path, other.path))
                return Refusal{QStringLiteral("same-file"),
                               cliText(CliText::KeptFileIsAnother)
                                   .arg(kept[i].option, kept[i].path, cliText(other.role), other.path)};
        }
    }
    return std::nullopt;
}
