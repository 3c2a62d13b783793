// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/RunFiles.h"

#include "image/FileNames.h"

#include "boxes/BoxFileNames.h"
#include "boxes/SameDevice.h"

namespace {
// Each box's own file: the name itself for one box.
std::optional<QStringList> perBox(const QString &file, const QStringList &ports, RunFilesProblem *problem)
{
    if (ports.size() == 1)
        return QStringList{file};
    QString error;
    const QStringList labels = portLabels(ports, &error);
    if (labels.isEmpty()) {
        *problem = {RunFilesProblem::PortsAlike, {}, {}, {}, {}, error};
        return std::nullopt;
    }
    QStringList files;
    for (const QString &label : labels)
        files << fileForBox(file, label);
    return files;
}

// `unwritable`: the problem of a file that cannot be written.
bool checkSaves(const QStringList &files, RunFilesProblem::Kind unwritable, RunFilesProblem *problem)
{
    for (const QString &file : files) {
        if (file == QLatin1String("-"))
            continue;
        const OutputProblem output = findOutputProblem(file);
        if (output) {
            *problem = {unwritable, file, {}, output, {}, {}};
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<RunFiles> planRunFiles(const RunFilesRequest &request, RunFilesProblem *problem)
{
    RunFiles files;
    const auto boxes = request.ports.size();
    for (qsizetype i = 0; i < boxes; ++i)
        files.backups << QString();
    if (request.reads) {
        if (const auto format = otherFormatName(request.save); format && !request.formatGiven) {
            *problem = {RunFilesProblem::SaveFormatUnwritten, request.save, *format, {}, {}, {}};
            return std::nullopt;
        }
        const auto saves = perBox(request.save, request.ports, problem);
        if (!saves || !checkSaves(*saves, RunFilesProblem::SaveUnwritable, problem))
            return std::nullopt;
        files.saves = *saves;
    }
    if (!request.backup.isEmpty()) {
        if (const auto format = otherFormatName(request.backup)) {
            *problem = {RunFilesProblem::BackupFormatUnwritten, request.backup, *format, {}, {}, {}};
            return std::nullopt;
        }
        const auto backups = perBox(request.backup, request.ports, problem);
        if (!backups || !checkSaves(*backups, RunFilesProblem::BackupUnwritable, problem))
            return std::nullopt;
        for (const QString &backup : *backups) {
            if (!request.input.isEmpty() && sameFile(backup, request.input)) {
                *problem = {RunFilesProblem::BackupIsInput, backup, {}, {}, request.input, {}};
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
    RunFileRole role;
};
} // namespace

std::optional<KeptFileClash> keptFilesApart(const RunFilesRequest &request, const RunFiles &files)
{
    std::vector<RunFile> kept;
    if (!request.log.isEmpty())
        kept.push_back({request.log, RunFileRole::Log});
    for (const QString &state : request.serialStates) {
        if (!state.isEmpty())
            kept.push_back({state, RunFileRole::SerialState});
    }
    if (kept.empty())
        return std::nullopt;

    std::vector<RunFile> others;
    if (!request.input.isEmpty())
        others.push_back({request.input, request.verifies ? RunFileRole::Verified : RunFileRole::Programmed});
    for (const QString &save : files.saves) {
        if (save != QLatin1String("-"))
            others.push_back({save, RunFileRole::Read});
    }
    for (const QString &backup : files.backups) {
        if (!backup.isEmpty())
            others.push_back({backup, RunFileRole::Backup});
    }
    if (!request.simMemory.isEmpty())
        others.push_back({request.simMemory, RunFileRole::SimMemory});
    // A state file is replaced through FILE.new and locked through FILE.lock.
    for (const QString &state : request.serialStates) {
        if (state.isEmpty())
            continue;
        others.push_back({state + QStringLiteral(".new"), RunFileRole::SerialState});
        others.push_back({state + QStringLiteral(".lock"), RunFileRole::SerialState});
    }

    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::vector<RunFile> against = others;
        for (std::size_t j = 0; j < i; ++j)
            against.push_back({kept[j].path, kept[j].role});
        for (const RunFile &other : against) {
            if (sameFileName(kept[i].path, other.path))
                return KeptFileClash{kept[i].role, kept[i].path, other.role, other.path};
        }
    }
    return std::nullopt;
}
