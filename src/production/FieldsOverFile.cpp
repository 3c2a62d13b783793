// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/FieldsOverFile.h"

namespace {
QString overHex(int value)
{
    return QString::number(value, 16).toUpper();
}

SerialRefusal overDataRefusal(ProductionProblem problem)
{
    return {QStringLiteral("serial-over-data"), std::move(problem)};
}

// Whether the file gives the byte at `at` a value of its own.
bool fileHoldsData(const LoadedImage &image, int at)
{
    if (image.format == ImageFormat::IntelHex)
        return static_cast<std::size_t>(at) < image.defined.size() && image.defined[static_cast<std::size_t>(at)];
    // A stream of unknown length is longer than the chip.
    const bool inFile = image.fileBytes < 0 || at < image.fileBytes;
    return inFile && (*image.bytes)[static_cast<std::size_t>(at)] != 0xFF;
}

// The first and last bytes of the field that the file holds data at; none
// when it holds none there.
std::optional<std::pair<int, int>> dataUnder(const LoadedImage &image, const SerialField &field)
{
    std::optional<std::pair<int, int>> under;
    for (int at = field.address; at < field.address + field.size(); ++at) {
        if (!fileHoldsData(image, at))
            continue;
        if (!under)
            under = std::pair{at, at};
        under->second = at;
    }
    return under;
}

// Whether one of the fields gives the byte at `at`.
bool fieldGives(const std::vector<ChipField> &fields, int at)
{
    for (const ChipField &chip : fields) {
        if (at >= chip.field.address && at < chip.field.address + chip.field.size())
            return true;
    }
    return false;
}
} // namespace

std::optional<SerialRefusal> fieldsOverFile(const std::vector<ChipField> &fields, const LoadedImage &image,
                                            const std::vector<bool> &patch, bool overwrite, const QString &name)
{
    const bool hex = image.format == ImageFormat::IntelHex;
    for (const ChipField &chip : fields) {
        const SerialField &field = chip.field;
        const std::optional<std::pair<int, int>> under = overwrite ? std::nullopt : dataUnder(image, field);
        if (under)
            return overDataRefusal(
                {hex ? ProductionProblemKind::FieldOverHexData : ProductionProblemKind::FieldOverBinaryData,
                 {field.name, overHex(field.address), overHex(field.address + field.size() - 1), name,
                  overHex(under->first), overHex(under->second)}});
        if (!field.isChecksum() || patch.empty())
            continue;
        for (int at = field.from; at <= field.to; ++at) {
            if (!patch[static_cast<std::size_t>(at)] && !fieldGives(fields, at))
                return overDataRefusal({ProductionProblemKind::FieldChecksumGap, {field.name, overHex(at), name}});
        }
    }
    return std::nullopt;
}
