// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileTexts.h"

#include "cli/CliTexts.h"
#include "cli/LargerChip.h"
#include "cli/LoadRefusalText.h"
#include "core/SystemError.h"

namespace {
QString withReason(CliText what, int error)
{
    // Both parts are filled in by one arg() call, so a percent sign in the system's text is not
    // taken for a place marker.
    return cliText(CliText::WithSystemReason).arg(cliText(what), systemErrorText(error));
}

// Each input problem's words.
struct InputWords {
    InputProblem::Kind kind;
    CliText what;
};

// Looked up by kind, not by position, so the order of the rows is free. A kind without a row
// yields an empty text in inputProblemText.
constexpr InputWords kInputWords[] = {
    {InputProblem::Missing, CliText::InputMissing},
    {InputProblem::PathNotFolder, CliText::InputPathNotFolder},
    {InputProblem::NoPermission, CliText::InputNoPermission},
    {InputProblem::LinkCircle, CliText::InputLinkCircle},
    {InputProblem::NameTooLong, CliText::InputNameTooLong},
    {InputProblem::NoDevice, CliText::InputNoDevice},
    {InputProblem::CannotOpen, CliText::InputCannotOpen},
    {InputProblem::IsFolder, CliText::InputIsFolder},
};

// Each file of a run as a refusal names it.
struct RoleWords {
    RunFileRole role;
    CliText words;
    const char *option; // the option that gives it, for a kept file
};

// keptFileRefusal prints the option of the kept file's role, so a role that can be kept needs a
// non-empty option here; the other roles are named by their words alone.
constexpr RoleWords kRoles[] = {
    {RunFileRole::Log, CliText::FileRoleLog, "--log"},
    {RunFileRole::SerialState, CliText::FileRoleSerialState, "--serial-state"},
    {RunFileRole::Programmed, CliText::FileRoleProgrammed, ""},
    {RunFileRole::Verified, CliText::FileRoleVerified, ""},
    {RunFileRole::Read, CliText::FileRoleRead, ""},
    {RunFileRole::Backup, CliText::FileRoleBackup, ""},
    {RunFileRole::SimMemory, CliText::FileRoleSimMemory, ""},
};

const RoleWords &wordsOf(RunFileRole role)
{
    // The reference points into a table of static storage and so outlives the call. A role without
    // a row gets the first row, the log's, so each new RunFileRole needs a row of its own.
    for (const RoleWords &words : kRoles) {
        if (words.role == role)
            return words;
    }
    return kRoles[0];
}
} // namespace

QString outputProblemText(const OutputProblem &problem)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later. None leaves the switch and gives the empty text that means the path is usable.
    switch (problem.kind) {
    case OutputProblem::None: break;
    case OutputProblem::NoName: return cliText(CliText::OutputNoName);
    case OutputProblem::FolderMissing: return cliText(CliText::OutputFolderMissing).arg(problem.folder);
    case OutputProblem::FolderUnreachable:
        return cliText(CliText::OutputFolderUnreachable).arg(problem.folder, systemErrorText(problem.error));
    case OutputProblem::NotFolder: return cliText(CliText::OutputNotFolder).arg(problem.folder);
    case OutputProblem::FolderReadOnly:
        return cliText(CliText::OutputFolderReadOnly).arg(problem.folder, systemErrorText(problem.error));
    case OutputProblem::IsFolder: return cliText(CliText::OutputIsFolder);
    case OutputProblem::OddKind: return cliText(CliText::OutputOddKind);
    case OutputProblem::Refused: return systemErrorText(problem.error);
    }
    return {};
}

QString outputProblem(const QString &path)
{
    // The answer holds for the moment of the call; the folder or its permissions can still change
    // before the file is written.
    return outputProblemText(findOutputProblem(path));
}

QString inputProblemText(const InputProblem &problem)
{
    for (const InputWords &words : kInputWords) {
        if (words.kind == problem.kind)
            return withReason(words.what, problem.error);
    }
    return {};
}

QString inputReadProblem(const QString &systemReason)
{
    return cliText(CliText::WithSystemReason).arg(cliText(CliText::InputReadFailed), systemReason);
}

QString inputFaultText(const QString &name, const InputFault &fault)
{
    // NotOpened carries a classified problem that is worded from the table above, while the other
    // two kinds bring the system's reason as finished text.
    switch (fault.kind) {
    case InputFault::NotOpened: return unreadableText(name, inputProblemText(fault.problem));
    case InputFault::OpenFailed:
        return unreadableText(name, QStringLiteral("it cannot be opened (%1)").arg(fault.systemReason));
    case InputFault::ReadFailed: return unreadableText(name, inputReadProblem(fault.systemReason));
    }
    return {};
}

FileSizeVerdict fileSizeVerdict(const QString &name, const FileSizeFit &fit)
{
    // Leaves the refusal empty and takes the key from the fit itself, so each warning below
    // carries both a key and a message, and the command still runs.
    const auto warning = [&fit](const QString &message) {
        return FileSizeVerdict{{}, {fit.warningKey(), message}};
    };
    const qint64 fileBytes = fit.fileBytes, chipBytes = fit.chipBytes;
    switch (fit.kind) {
    case FileSizeFit::Fits: break;
    // For a stream the text names only the chip's size, unlike TooLarge, which also gives the
    // number of bytes in the file.
    case FileSizeFit::StreamTooLarge: return {cliText(CliText::InputTooLarge).arg(name).arg(chipBytes), {}};
    case FileSizeFit::StreamLeftOut: return warning(cliText(CliText::InputLongerLeftOut).arg(chipBytes));
    case FileSizeFit::TooLarge:
        return {cliText(CliText::FileTooLarge).arg(name).arg(fileBytes).arg(chipBytes), {}};
    case FileSizeFit::LongerLeftOut:
        // The last number is the file's last offset, counted from 0. A 300-byte file for a
        // 256-byte chip gives 300, 256 and 299: offsets 256 to 299 lie beyond the chip.
        return warning(cliText(CliText::FileLongerLeftOut).arg(fileBytes).arg(chipBytes).arg(fileBytes - 1));
    case FileSizeFit::Shorter:
        // Here the last number is the chip's last offset. A 200-byte file for a 256-byte chip
        // gives 200, 256 and 255: offsets 200 to 255 are those the file does not supply.
        return warning(cliText(fit.programs ? CliText::FileShorterProgrammedFF : CliText::FileShorterComparedFF)
                           .arg(fileBytes)
                           .arg(chipBytes)
                           .arg(chipBytes - 1));
    }
    return {};
}

Refusal inputPlanRefusal(const InputPlanProblem &problem, const InputRequest &request, const InputPlan &plan)
{
    const QString name = plan.input.name();
    const auto refused = [](const QString &message) { return Refusal{QStringLiteral("file-refused"), message}; };
    // An empty input gives nothing to program or compare.
    const QString command = request.programs ? QStringLiteral("program") : QStringLiteral("verify");
    // Used by NoDataRecord and Empty, together with the command word. Both follow
    // request.programs, so a verify is not told that the chip would be programmed.
    const QString allowed = request.programs
                                ? QStringLiteral("(--allow-empty or --pad programs the chip as all 0xFF)")
                                : QStringLiteral("(--allow-empty or --pad compares the chip with all 0xFF)");
    switch (problem.kind) {
    case InputPlanProblem::Unreadable: return refused(inputFaultText(name, problem.fault));
    // The limit counts bytes of HEX text, not of data. Each data byte takes two digits, and every
    // record adds its own overhead, so a valid file is well over twice the size of the data it
    // holds.
    case InputPlanProblem::HexTooLong:
        return refused(QStringLiteral("%1 holds more than %2 bytes, more than an Intel HEX file of the chip's %3 "
                                      "bytes needs")
                           .arg(name)
                           .arg(problem.limit)
                           .arg(request.chip->BufferSize));
    // This has its own key, so a reader of the key can tell a changed job file from one that is
    // refused for its contents.
    case InputPlanProblem::Sha256Changed:
        return {QStringLiteral("job-file-changed"),
                cliText(CliText::JobFileChanged).arg(name, problem.sha256, request.fileSha256)};
    case InputPlanProblem::FormatNotRead:
        return refused(QStringLiteral("%1: %2 files are not read here (--format hex or bin reads it as one "
                                      "of those)")
                           .arg(name, problem.format));
    // The braces end the scope of the local text; C++ does not allow a jump to a later case label
    // past its initialisation. The advice on a larger chip is added only when reach is set, since
    // it is dereferenced.
    case InputPlanProblem::LoadRefused: {
        QString text = loadRefusalText(name, problem.load, request.chip->BufferSize);
        if (problem.reach)
            text += QStringLiteral("; ") + largerChipAdvice(*request.chip, *problem.reach);
        return refused(text);
    }
    // A clash between options rather than a fault in the file, so it goes through refusalFor and
    // does not get the "file-refused" key.
    case InputPlanProblem::MergeNeedsHex:
        return refusalFor(RefusalReason::OptionConflict, 
            QStringLiteral("--merge needs an Intel HEX file: a binary file gives every address a byte"));
    case InputPlanProblem::NoDataRecord:
        return refused(
            QStringLiteral("%1 has no data record: there is nothing to %2 %3").arg(name, command, allowed));
    case InputPlanProblem::Empty:
        return refused(QStringLiteral("%1 is empty: there is nothing to %2 %3").arg(name, command, allowed));
    // Only the refusal half is used. It is empty for the sizes that merely warn, so this kind has
    // to come with StreamTooLarge or TooLarge for the message to say anything.
    case InputPlanProblem::SizeRefused: return refused(fileSizeVerdict(name, problem.size).refusal);
    case InputPlanProblem::Overlapping:
        return {QStringLiteral("hex-overlap"),
                cliText(CliText::HexOverlapRefused).arg(name, hexOverlapText(problem.overlap))};
    }
    return {};
}

QString runFilesProblemText(const RunFilesProblem &problem)
{
    switch (problem.kind) {
    // The one kind whose message arrives complete; the others are put together here from the file
    // and the details that belong to their kind.
    case RunFilesProblem::PortsAlike: return problem.message;
    case RunFilesProblem::SaveFormatUnwritten:
        return cliText(CliText::OutputFormatUnwritten).arg(problem.file, problem.format);
    case RunFilesProblem::BackupFormatUnwritten:
        return cliText(CliText::BackupFormatUnwritten).arg(problem.file, problem.format);
    case RunFilesProblem::SaveUnwritable:
        // The path's own problem is worded by outputProblemText and set in as the reason, so
        // problem.output must be filled for this kind and for BackupUnwritable.
        return cliText(CliText::CannotWrite).arg(problem.file, outputProblemText(problem.output));
    case RunFilesProblem::BackupUnwritable:
        return cliText(CliText::CannotWriteBackup).arg(problem.file, outputProblemText(problem.output));
    case RunFilesProblem::BackupIsInput: return cliText(CliText::BackupIsInput).arg(problem.file, problem.input);
    }
    return {};
}

Refusal keptFileRefusal(const KeptFileClash &clash)
{
    // The two sides are named differently: the kept file by the option that gives it, the other
    // file by its role in words. Swapping the roles could print an empty option.
    const QString option = QString::fromLatin1(wordsOf(clash.role).option);
    const QString other = cliText(wordsOf(clash.otherRole).words);
    return {QStringLiteral("same-file"),
            cliText(CliText::KeptFileIsAnother).arg(option, clash.path, other, clash.otherPath)};
}
