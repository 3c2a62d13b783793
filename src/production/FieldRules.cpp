// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/FieldRules.h"

#include "chips/ChipNames.h"
#include "production/PgConnection.h"

#include <algorithm>

namespace {
using Kind = ProductionProblemKind;

QString hex(std::uint64_t value)
{
    return QString::number(value, 16).toUpper();
}

QString hex(int value)
{
    return hex(static_cast<std::uint64_t>(value));
}

// A field's bytes: 0x10..0x17.
QString rangeText(int first, int last)
{
    return QStringLiteral("0x%1..0x%2").arg(hex(first), hex(last));
}

// The last number: not below the field's start nor past the numbers it may
// ever issue (a MAC address's vendor block); the field's highest when not
// given.
ProductionProblem readFieldEnd(const QString &given, ChipField &chip)
{
    const SerialField &field = chip.field;
    // Set before anything is read, so that a field without a given end may use its whole range.
    // Only a null end counts as not given; an empty text goes to the parser.
    chip.last = field.highest();
    if (given.isNull())
        return {};
    const std::optional<std::uint64_t> last = parseSerialValue(field, given);
    if (!last)
        return {Kind::FieldEndNotNumber, {given, field.text(field.largest())}};
    // An end equal to the start passes, as does one equal to the highest: both limits belong to
    // the range.
    if (*last < field.start)
        return {Kind::FieldEndBelowStart, {field.text(*last), field.text(field.start)}};
    if (*last > field.highest())
        return {Kind::FieldEndPastBlock, {field.text(*last), field.text(field.highest())}};
    chip.last = *last;
    return {};
}

// A field's default name: serial for a number, mac for a MAC address, a
// checksum's format (crc16); the second of a kind serial-2, and so on.
QString defaultFieldName(const SerialField &field, const std::vector<ChipField> &before)
{
    const auto kind = [](const SerialField &f) {
        return f.isChecksum() ? f.formatName() : f.format == SerialFormat::Mac ? QStringLiteral("mac") : QStringLiteral("serial");
    };
    const QString base = kind(field);
    // Fields are counted by kind, not by name, so one with a name of its own counts too: after a
    // number named "board", an unnamed number becomes serial-2. Should a given name already be
    // serial-2, fieldsKeptApart refuses the pair.
    const auto same = std::count_if(before.begin(), before.end(), [&](const ChipField &c) { return kind(c.field) == base; });
    return same == 0 ? base : base + QStringLiteral("-") + QString::number(same + 1);
}

// The field `given` read into `chip`, after the fields `before` it.
ProductionProblem readChipField(const GivenField &given, const std::vector<ChipField> &before, ChipField &chip)
{
    ProductionProblem why;
    std::optional<SerialField> field = parseSerialField(given.text, &why);
    if (!field)
        return why;
    chip.field = *field;
    if (chip.field.name.isEmpty())
        chip.field.name = defaultFieldName(chip.field, before);
    if (chip.field.isChecksum()) {
        // Null is the test here, so even an empty state or end given with a checksum is refused,
        // while a numbered field below needs a state that is not empty.
        if (!given.state.isNull() || !given.end.isNull())
            return {Kind::FieldChecksumHasNumbers, {given.text}};
        return {};
    }
    if (given.state.isEmpty())
        return before.empty() ? ProductionProblem(Kind::FirstFieldNeedsState)
                              : ProductionProblem(Kind::FieldNeedsState, {given.text});
    chip.state = given.state;
    return readFieldEnd(given.end, chip);
}

// No two fields of one name, nor two numbered fields on one state file.
ProductionProblem fieldsKeptApart(const std::vector<ChipField> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (fields[i].field.name == fields[j].field.name)
                return {Kind::FieldNameTwice, {fields[i].field.name}};
            // Checksums have empty states, which must not count as shared. A database is exempt
            // because it keeps numbers apart by field name, which is why the names are compared
            // first.
            if (!fields[i].state.isEmpty() && fields[i].state == fields[j].state && !PgConnection::isUri(fields[i].state))
                return {Kind::FieldsShareState, {fields[j].field.name, fields[i].field.name, fields[i].state}};
        }
    }
    return {};
}

// No field lies on another, and no checksum covers one computed after it.
ProductionProblem fieldsDoNotOverlap(const std::vector<ChipField> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SerialField &a = fields[i].field;
        for (std::size_t j = i + 1; j < fields.size(); ++j) {
            const SerialField &b = fields[j].field;
            // Each field ends just before address + size, so neighbours pass: 8 bytes at 0x10 end
            // at 0x17, and a field at 0x18 does not overlap them. One at 0x17 does.
            if (a.address < b.address + b.size() && b.address < a.address + a.size())
                return {Kind::FieldsOverlap,
                        {a.name, rangeText(a.address, a.address + a.size() - 1), b.name,
                         rangeText(b.address, b.address + b.size() - 1)}};
            // Here b comes after a in the given order, so a would be computed over bytes that b
            // has yet to fill. With a covering 0x00..0x1F and b at 0x1E the pair is refused; given
            // the other way round it passes, if b does not cover a. The covered range includes its
            // last byte, hence <= against a.to.
            if (a.isChecksum() && b.isChecksum() && a.from < b.address + b.size() && b.address <= a.to)
                return {Kind::FieldChecksumOrder, {a.name, b.name}};
        }
    }
    return {};
}
} // namespace

ProductionProblem readChipFields(const std::vector<GivenField> &given, std::vector<ChipField> &fields)
{
    for (const GivenField &one : given) {
        ChipField chip;
        // Each field is read against those already accepted, which its default name depends on.
        // After a problem, the fields read before it stay in the list.
        if (ProductionProblem problem = readChipField(one, fields, chip); !problem.isNone())
            return problem;
        fields.push_back(chip);
    }
    if (ProductionProblem problem = fieldsKeptApart(fields); !problem.isNone())
        return problem;
    // Overlaps are looked for last, when the names are known to differ, so that the problem's two
    // names tell the fields apart.
    return fieldsDoNotOverlap(fields);
}

ProductionProblem fieldsFitChip(const std::vector<ChipField> &fields, const ChipRow &chip)
{
    const int chipBytes = chip.BufferSize;
    const auto outside = [&](int first, int last) {
        return ProductionProblem(Kind::FieldOutsideChip, {hex(first), hex(last), chipName(chip),
                                                          QString::number(chipBytes), hex(chipBytes - 1)});
    };
    for (const ChipField &given : fields) {
        const SerialField &field = given.field;
        // The sum is the first address after the field: in a chip of 256 bytes, 8 bytes at 0xF8
        // give 256 and fit, while at 0xF9 they give 257 and are refused.
        if (field.address + field.size() > chipBytes)
            return outside(field.address, field.address + field.size() - 1);
        // The last covered byte is itself read, so it must be below the chip's size: 0xFF is the
        // highest allowed in 256 bytes.
        if (field.isChecksum() && field.to >= chipBytes)
            return outside(field.from, field.to);
    }
    return {};
}

ProductionProblem logApartFromState(const std::vector<ChipField> &fields, const QString &log)
{
    for (const ChipField &field : fields) {
        // Without the test for an empty log, a run with no log would match the empty state of a
        // checksum field and be refused.
        if (!log.isEmpty() && log == field.state && !PgConnection::isUri(field.state))
            return {Kind::LogIsSerialState};
    }
    return {};
}
