// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/ChipFields.h"

#include <algorithm>
#include <limits>

namespace {
// Supplies the chips of a production round with their numbers and checksums. It counts how many
// chips the number sources can still serve, draws one range per numbered field, and writes the
// values at one index of those ranges into a chip's image. Counts and ranges run parallel to the
// list of fields, with an entry for checksums too, so the same list in the same order has to go to
// each step. The constant here stands for "no limit": as the largest 64-bit value it never lowers
// a minimum.
constexpr std::uint64_t kAny = std::numeric_limits<std::uint64_t>::max();

// The numbers left from `next` to `last`, `step` apart.
std::uint64_t countFrom(std::uint64_t next, std::uint64_t last, std::uint64_t step)
{
    // The test comes first because the unsigned subtraction would wrap. From 7 to 20 in steps of
    // 5: 13 / 5 + 1 = 3 numbers, namely 7, 12 and 17. The step must not be 0.
    return next > last ? 0 : (last - next) / step + 1;
}
} // namespace

// With no numbered field in the list, `chips` stays at the no-limit value.
FieldsLeft fieldsLeft(const std::vector<StationField> &fields)
{
    FieldsLeft left;
    left.chips = kAny;
    for (const StationField &field : fields) {
        if (!field.allocator) {
            left.perField.push_back(kAny);
            continue;
        }
        SerialRefusal refusal;
        const std::optional<std::uint64_t> next = field.allocator->peek(1, &refusal);
        const std::uint64_t count = next ? countFrom(*next, field.last, field.field.step) : 0;
        left.perField.push_back(count);
        // The first field with nothing left gives the reason, and later ones do not replace it. A
        // number that was offered but lies past the field's last means used up; no number at all
        // passes on the allocator's own refusal.
        if (count == 0 && !left.refusal)
            left.refusal = next ? SerialRefusal{QStringLiteral("serial-used-up"), {}} : refusal;
        left.chips = std::min(left.chips, count);
    }
    return left;
}

std::optional<std::vector<SerialRange>> takeFields(const std::vector<StationField> &fields, int chips,
                                                   SerialRefusal *refusal, SerialStore *store)
{
    std::vector<SerialRange> ranges;
    if (store) {
        std::vector<SerialRequest> requests;
        for (const StationField &field : fields) {
            // The lambda holds its own copy of the field, so the request does not depend on the
            // caller's list staying alive.
            if (field.allocator)
                requests.emplace_back(field.field.name,
                                      SerialNumbering{field.field.start, field.field.step, field.last}, chips,
                                      field.space, [shape = field.field](std::uint64_t v) { return shape.text(v); });
        }
        const auto together = store->takeTogether(requests, refusal);
        if (!together)
            return std::nullopt;
        // The store answers for numbered fields only, so its ranges are spread over the full list,
        // in request order: with number, checksum, number, two ranges become three entries, the
        // middle one blank.
        auto next = together->begin();
        for (const StationField &field : fields)
            ranges.push_back(field.allocator ? *next++ : SerialRange{});
        return ranges;
    }
    for (const StationField &field : fields) {
        if (!field.allocator) {
            ranges.push_back({});
            continue;
        }
        const std::optional<SerialRange> range = field.allocator->take(chips, refusal);
        if (!range)
            return std::nullopt;
        ranges.push_back(*range);
    }
    return ranges;
}

ChipSerial placeFields(const std::vector<StationField> &fields, const std::vector<SerialRange> &ranges, int index,
                       Image &image)
{
    // Kept by field index, because the two passes below fill it out of order while the report
    // follows the list.
    std::vector<std::uint64_t> values(fields.size());
    const auto place = [&](std::size_t i, std::uint64_t value) {
        const SerialField &field = fields[i].field;
        const QByteArray bytes = field.bytes(value);
        // The field's address and length must lie within the image.
        std::copy(bytes.begin(), bytes.end(), image.begin() + field.address);
        values[i] = value;
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].field.isChecksum())
            place(i, ranges[i].value(index));
    }
    // Runs after all numbers are in place, as a checksum may cover them. A checksum that covers
    // another one needs to stand after it in the list.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].field.isChecksum())
            place(i, fields[i].field.checksum(image.data()));
    }
    ChipSerial serial;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SerialField &field = fields[i].field;
        serial.fields.push_back({field.name, field.formatName(), field.address, field.text(values[i]), values[i]});
    }
    // The first field stands for the whole chip, so the list must not be empty.
    serial.text = serial.fields.front().text;
    serial.value = serial.fields.front().value;
    return serial;
}

std::uint64_t shiftOfNumbers(const SerialField &field, std::uint64_t last)
{
    // Whole-number division: 95 numbers give 9, fewer than 10 give 0.
    return countFrom(field.start, last, field.step) / 10;
}

BoxReport notRunReport(const BoxReport &before, const QString &message)
{
    BoxReport report;
    report.port = before.port;
    report.device = before.device;
    report.chip = before.chip;
    report.command = before.command;
    report.file = before.file;
    report.fileSize = before.fileSize;
    report.result = BoxResult::Error;
    report.status = ExitStatus::Usage;
    report.reason = QStringLiteral("serial-used-up");
    report.messages << message;
    // One clock reading for both ends, so the box that ran nothing shows a duration of zero.
    report.started = report.ended = std::chrono::steady_clock::now();
    return report;
}
