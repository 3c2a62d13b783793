// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/InputPlan.h"

#include "image/FileFormatRule.h"
#include "image/FileNames.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {
InputPlanProblem problemOf(InputPlanProblem::Kind kind)
{
    InputPlanProblem problem;
    problem.kind = kind;
    return problem;
}

InputPlanProblem unreadable(const InputFault &fault)
{
    InputPlanProblem problem = problemOf(InputPlanProblem::Unreadable);
    problem.fault = fault;
    return problem;
}

std::optional<ImageFormat> forcedFormat(const InputRequest &request)
{
    if (!request.hexFormat)
        return std::nullopt;
    return *request.hexFormat ? ImageFormat::IntelHex : ImageFormat::Binary;
}

// The input's name, empty for standard input, which has none.
QString inputName(const InputFile &input)
{
    return input.isStandardInput() ? QString() : input.path();
}

// Whether the input is of a format this program does not read (by its
// name, unless a format is given).
bool formatNotRead(const InputRequest &request, const InputFile &input)
{
    return !request.hexFormat && !input.isStandardInput() && otherFormatName(input.path());
}
} // namespace

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A HEX text longer than an image of the chip can need is refused here, a
// longer binary file by its size.
std::optional<InputPlanProblem> openInput(const InputRequest &request, InputPlan &plan)
{
    InputFault fault;
    if (!plan.input.open(request.file, &fault))
        return unreadable(fault);
    // A name of a format not read here is refused when the file loads.
    const ImageFormat format = formatNotRead(request, plan.input)
                                   ? ImageFormat::IntelHex
                                   : formatToReadAs(inputName(plan.input), plan.input.bytes(), forcedFormat(request));
    const qint64 limit = largestImageInput(format, request.chip->BufferSize);
    if (!plan.input.readUpTo(limit, &fault))
        return unreadable(fault);
    if (format == ImageFormat::IntelHex && plan.input.holdsMore()) {
        InputPlanProblem problem = problemOf(InputPlanProblem::HexTooLong);
        problem.limit = limit;
        return problem;
    }
    return std::nullopt;
}

std::optional<InputPlanProblem> checkInputSha256(const InputRequest &request, const InputPlan &plan)
{
    if (request.fileSha256.isEmpty())
        return std::nullopt;
    const QString sha256 = sha256Hex(plan.input.bytes());
    if (sha256 == request.fileSha256)
        return std::nullopt;
    InputPlanProblem problem = problemOf(InputPlanProblem::Sha256Changed);
    problem.sha256 = sha256;
    return problem;
}

std::optional<InputPlanProblem> loadInput(const InputRequest &request, InputPlan &plan)
{
    if (formatNotRead(request, plan.input)) {
        InputPlanProblem problem = problemOf(InputPlanProblem::FormatNotRead);
        problem.format = *otherFormatName(plan.input.path());
        return problem;
    }
    const ImageFormat format = formatToLoad(inputName(plan.input), plan.input.bytes(), forcedFormat(request));
    LoadResult result = loadImage(plan.input.bytes(), format, request.chip->BufferSize, request.checkChecksums);
    if (const auto *refusal = std::get_if<LoadRefusal>(&result)) {
        InputPlanProblem problem = problemOf(InputPlanProblem::LoadRefused);
        problem.load = *refusal;
        if (refusal->kind == LoadRefusal::BeyondChip)
            problem.reach = hexReach(*request.chip, plan.input.bytes(), request.checkChecksums);
        return problem;
    }
    LoadedImage loaded = std::move(std::get<LoadedImage>(result));
    if (request.strictHex && loaded.overlap) {
        InputPlanProblem problem = problemOf(InputPlanProblem::Overlapping);
        problem.overlap = *loaded.overlap;
        return problem;
    }
    loaded.fileBytes = plan.input.size();
    plan.image = std::make_shared<const LoadedImage>(std::move(loaded));
    return std::nullopt;
}

// Merging asks for what is now the rule, and only a HEX file can have gaps.
std::optional<InputPlanProblem> planPatch(const InputRequest &request, InputPlan &plan)
{
    if (!plan.image)
        return std::nullopt;
    const bool hex = plan.image->format == ImageFormat::IntelHex;
    if (request.merge && !hex)
        return problemOf(InputPlanProblem::MergeNeedsHex);
    // An empty input (a failed download piped in) gives nothing to program
    // or compare, unless the user says that all 0xFF is meant.
    if (!request.allowEmpty && !request.pad) {
        if (hex && plan.image->definedCount() == 0)
            return problemOf(InputPlanProblem::NoDataRecord);
        if (!hex && plan.image->fileBytes == 0)
            return problemOf(InputPlanProblem::Empty);
    }
    plan.partial = hex && !request.pad && !plan.image->definesWholeChip();
    if (plan.partial)
        plan.patch = plan.image->defined;
    return std::nullopt;
}

std::optional<InputPlanProblem> fitInputSize(const InputRequest &request, InputPlan &plan)
{
    if (!plan.image || plan.image->format != ImageFormat::Binary)
        return std::nullopt;
    plan.size = fitFileSize(plan.image->fileBytes, request.chip->BufferSize, request.allowLarger, request.programs,
                            plan.image->fileBytes < 0);
    if (!plan.size.refused())
        return std::nullopt;
    InputPlanProblem problem = problemOf(InputPlanProblem::SizeRefused);
    problem.size = plan.size;
    return problem;
}

void describeInput(BoxReport &report, const QString &file, const InputPlan &plan)
{
    report.file = file;
    if (plan.image->fileBytes >= 0) // unknown for a stream longer than the chip
        report.fileSize = plan.image->fileBytes;
    if (plan.partial)
        report.fileDefines = plan.image->definedCount();
}

void patchFields(const std::vector<ChipField> &fields, std::vector<bool> &patch)
{
    for (const ChipField &chip : fields) {
        for (int at = chip.field.address; at < chip.field.address + chip.field.size(); ++at) {
            if (static_cast<std::size_t>(at) < patch.size())
                patch[static_cast<std::size_t>(at)] = true;
        }
    }
    if (std::all_of(patch.begin(), patch.end(), [](bool given) { return given; }))
        patch.clear();
}
