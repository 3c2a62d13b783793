// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/SerialField.h"

#include "production/ProductionProblem.h"
#include "image/Crc32.h"

#include <QRegularExpression>

#include <array>
#include <cctype>
#include <cstring>
#include <limits>

namespace {
// Turns the text of one --serial FIELD into a checked SerialField, and a number into the bytes and
// the text that field gives it. parseSerialField splits off the settings, finds the format in
// kFormats and hands the place to parseChecksum or parseNumbered; readSettings then adds the
// prefix and name. The field is filled in stages, and format and width must be set before
// largest(), bytes() or formatName() give a meaningful answer. The first check that fails writes
// its reason to the caller's error and ends the parse, so no half-filled field gets out.
struct FormatName {
    const char *name;
    SerialFormat format;
    int widest;
};

// The widest column counts digits for dec and hex, bytes for the rest. It keeps numbers within 64
// bits: 19 nines lie below 2^64, 16 hex digits or 8 bytes fill it exactly, and 9 BCD bytes hold 18
// digits. For a checksum it is the fixed width.
constexpr std::array<FormatName, 9> kFormats{{
    {"dec", SerialFormat::Decimal, 19},
    {"hex", SerialFormat::Hex, 16},
    {"le", SerialFormat::LittleEndian, 8},
    {"be", SerialFormat::BigEndian, 8},
    {"bcd", SerialFormat::Bcd, 9},
    {"mac", SerialFormat::Mac, 6},
    {"crc16", SerialFormat::Crc16, 2},
    {"crc32", SerialFormat::Crc32, 4},
    {"sum8", SerialFormat::Sum8, 1},
}};

// The 24 bits of a MAC address after its OUI: its vendor block.
constexpr std::uint64_t kMacBlock = 0xFFFFFF;
// The group bit: the lowest bit of a MAC address's first byte.
constexpr std::uint64_t kMacGroupBit = std::uint64_t{1} << 40;

// Holds for 0 to 19 digits: 10^19 still fits in 64 bits, 10^20 would wrap. The widths in kFormats
// keep callers within that.
std::uint64_t powerOfTen(int digits)
{
    std::uint64_t power = 1;
    for (int i = 0; i < digits; ++i)
        power *= 10;
    return power;
}

constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

// Decimal digits, or hexadecimal digits after 0x; nothing else (no sign,
// no spaces), and no more than 64 bits.
std::optional<std::uint64_t> plainNumber(const QString &text)
{
    // Twenty digits can still exceed 64 bits, so the pattern alone does not settle the range;
    // toULongLong clears ok on overflow. The base is given as 10, so 010 is ten, not octal.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,20}$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9A-Fa-f]{1,16}$"));
    bool ok = false;
    std::uint64_t value = 0;
    if (decimal.match(text).hasMatch())
        value = text.toULongLong(&ok, 10);
    else if (hex.match(text).hasMatch())
        value = text.mid(2).toULongLong(&ok, 16);
    // ok is also still false here when neither pattern matched.
    if (!ok)
        return std::nullopt;
    return value;
}

// Six pairs of hex digits joined by the same separator, - or :.
std::optional<std::uint64_t> macNumber(const QString &text)
{
    static const QRegularExpression mac(
        QStringLiteral("^([0-9A-Fa-f]{2})([-:])([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                       "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch match = mac.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::uint64_t value = 0;
    // Group 2 is the separator, so it is skipped. Each pair moves the earlier ones up a byte:
    // 00-11-22-00-00-00 becomes 0x001122000000, first byte highest.
    for (int group : {1, 3, 4, 5, 6, 7})
        value = (value << 8) | match.captured(group).toULongLong(nullptr, 16);
    return value;
}

// Lets a parser record its reason and return nothing in one statement. error is written without a
// test, so it must not be null.
std::optional<SerialField> refuse(ProductionProblem *error, ProductionProblem why)
{
    *error = std::move(why);
    return std::nullopt;
}

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, not
// reflected, no final XOR (the check value of "123456789" is 0x29B1).
std::uint16_t crc16CcittFalse(const std::uint8_t *data, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        // The byte enters at the top of the register because the CRC runs most significant bit
        // first; the loop below then shifts its eight bits out.
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// The settings after the place: prefix=TEXT and name=NAME, each once.
bool readSettings(const QStringList &settings, SerialField &field, ProductionProblem *error)
{
    // One byte per character is what lets SerialField::size() count the prefix by its length and
    // bytes() convert it with toLatin1. A comma cannot occur here, since the text was already
    // split at commas.
    static const QRegularExpression printable(QStringLiteral("^[\\x21-\\x7E]+$"));
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]{0,31}$"));
    for (const QString &setting : settings) {
        const QString key = setting.section(u'=', 0, 0);
        // Takes everything after the first =, so prefix=A=B gives the prefix A=B.
        const QString value = setting.section(u'=', 1);
        // Accepted values have at least one character, so an empty prefix means none was given
        // yet. A second prefix= therefore falls through to the unknown setting, and name= works
        // the same way.
        if (key == QLatin1String("prefix") && field.prefix.isEmpty()) {
            if (field.format != SerialFormat::Decimal && field.format != SerialFormat::Hex) {
                *error = {ProductionProblemKind::FieldPrefixNeedsNumber};
                return false;
            }
            if (!printable.match(value).hasMatch()) {
                *error = {ProductionProblemKind::FieldPrefixNotPrintable, {value}};
                return false;
            }
            field.prefix = value;
        } else if (key == QLatin1String("name") && field.name.isEmpty()) {
            if (!plainName.match(value).hasMatch()) {
                *error = {ProductionProblemKind::FieldNameNotPlain, {value}};
                return false;
            }
            field.name = value;
        } else {
            *error = {ProductionProblemKind::FieldSettingUnknown, {setting}};
            return false;
        }
    }
    return true;
}

// crc16@ADDRESS:FROM-TO and its kin.
std::optional<SerialField> parseChecksum(SerialField field, const QString &place, ProductionProblem *error)
{
    static const QRegularExpression shape(QStringLiteral("^([^:]+):([^-]+)-(.+)$"));
    const QRegularExpressionMatch match = shape.match(place);
    const QString name = field.formatName();
    if (!match.hasMatch())
        return refuse(error, {ProductionProblemKind::FieldChecksumShape, {name}});
    const std::optional<std::uint64_t> address = plainNumber(match.captured(1));
    // The 24-bit limit also makes the later casts to int lossless.
    if (!address || *address > 0xFFFFFF)
        return refuse(error, {ProductionProblemKind::FieldAddressNotNumber, {match.captured(1)}});
    const std::optional<std::uint64_t> from = plainNumber(match.captured(2));
    const std::optional<std::uint64_t> to = plainNumber(match.captured(3));
    // FROM may equal TO, which covers a single byte.
    if (!from || !to || *from > *to || *to > 0xFFFFFF)
        return refuse(error, {ProductionProblemKind::FieldChecksumShape, {name}});
    field.address = static_cast<int>(*address);
    field.from = static_cast<int>(*from);
    field.to = static_cast<int>(*to);
    // Two ranges overlap when each starts before the other ends. crc16 at 0x100 takes 0x100 and
    // 0x101: covering 0x00-0xFF passes, covering up to 0x100 is refused, and a range starting at
    // 0x102 passes again.
    if (field.from < field.address + field.size() && field.address <= field.to)
        return refuse(error, {ProductionProblemKind::FieldChecksumCoversItself,
                              {name, QString::number(field.address, 16).toUpper(),
                               QString::number(field.address + field.size() - 1, 16).toUpper()}});
    return field;
}

// FORMAT@ADDRESS:START[+STEP] of a numbered field.
std::optional<SerialField> parseNumbered(SerialField field, const QString &text, const QString &width,
                                         const QString &place, const FormatName &found, ProductionProblem *error)
{
    // The address stops at the first colon, but START may hold more of them, so a MAC address
    // written with colons stays whole. START ends at the first +.
    static const QRegularExpression shape(QStringLiteral("^([^:]+):([^+]+)(?:\\+(.+))?$"));
    const QRegularExpressionMatch match = shape.match(place);
    if (!match.hasMatch())
        return refuse(error, {ProductionProblemKind::FieldShapeUnknown, {text}});
    const QString name = QLatin1String(found.name);
    if (field.format == SerialFormat::Mac) {
        if (!width.isEmpty())
            return refuse(error, {ProductionProblemKind::FieldMacHasNoWidth});
        field.width = 6;
    } else {
        bool ok = false;
        field.width = width.toInt(&ok);
        // An absent width fails toInt, so dec@0:1 is refused here just as dec0 and dec20 are.
        if (!ok || field.width < 1 || field.width > found.widest)
            return refuse(error, {ProductionProblemKind::FieldWidthOutOfRange,
                                  {name, QString::number(found.widest),
                                   QString::number(field.format == SerialFormat::Decimal ? 8 : 4)}});
    }

    const std::optional<std::uint64_t> address = plainNumber(match.captured(1));
    if (!address || *address > 0xFFFFFF)
        return refuse(error, {ProductionProblemKind::FieldAddressNotNumber, {match.captured(1)}});
    field.address = static_cast<int>(*address);

    // Needs the width set above, because START is held against largest().
    const std::optional<std::uint64_t> start = parseSerialValue(field, match.captured(2));
    if (!start) {
        const ProductionProblem what =
            field.format == SerialFormat::Mac
                ? ProductionProblem{ProductionProblemKind::FieldStartMustBeMac}
                : ProductionProblem{ProductionProblemKind::FieldStartMustBeNumber, {QString::number(field.largest())}};
        return refuse(error, {ProductionProblemKind::FieldStartNot, {match.captured(2)}, what});
    }
    field.start = *start;
    // A group address names many receivers, not one device. A first byte of 01 has this bit set
    // and is refused; 00 and 02 pass.
    if (field.format == SerialFormat::Mac && (field.start & kMacGroupBit) != 0)
        return refuse(error, {ProductionProblemKind::FieldMacIsGroup, {field.text(field.start)}});
    // Without +STEP the field keeps its default step of 1.
    if (match.hasCaptured(3)) {
        // A MAC address steps within its vendor block.
        const std::uint64_t widestStep = field.format == SerialFormat::Mac ? kMacBlock : field.largest();
        const std::optional<std::uint64_t> step = plainNumber(match.captured(3));
        // A step of 0 would give the same number again and again. The upper limit for dec3 is 999,
        // for a MAC address 16777215.
        if (!step || *step == 0 || *step > widestStep)
            return refuse(error, {ProductionProblemKind::FieldStepOutOfRange,
                                  {match.captured(3), QString::number(widestStep)}});
        field.step = *step;
    }
    return field;
}
} // namespace

std::uint64_t SerialField::largest() const
{
    switch (format) {
    case SerialFormat::Decimal: return powerOfTen(width) - 1;
    case SerialFormat::Bcd: return powerOfTen(2 * width) - 1;
    // Shifting a 64-bit value by 64 is undefined, so the full width is answered separately, here
    // and for the byte formats below. hex4 gives 2^16 - 1 = 65535.
    case SerialFormat::Hex: return width >= 16 ? kAll : (std::uint64_t{1} << (4 * width)) - 1;
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian:
    case SerialFormat::Mac:
    case SerialFormat::Crc16:
    case SerialFormat::Crc32:
    case SerialFormat::Sum8: return width >= 8 ? kAll : (std::uint64_t{1} << (8 * width)) - 1;
    }
    return 0;
}

std::uint64_t SerialField::highest() const
{
    if (format == SerialFormat::Mac)
        return start | kMacBlock;
    return largest();
}

// value must not exceed largest(): the binary formats drop higher bytes, and BCD reads only the
// first 2 * width digits.
QByteArray SerialField::bytes(std::uint64_t value) const
{
    switch (format) {
    case SerialFormat::Decimal:
    case SerialFormat::Hex: return text(value).toLatin1();
    case SerialFormat::Bcd: {
        // Two decimal digits share a byte, the first in the high half: 1000 in bcd3 is padded to
        // 001000 and stored as 00 10 00.
        const QByteArray digits = QByteArray::number(static_cast<qulonglong>(value)).rightJustified(2 * width, '0');
        QByteArray out(width, '\0');
        for (int i = 0; i < width; ++i)
            out[i] = static_cast<char>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
        return out;
    }
    case SerialFormat::LittleEndian:
    case SerialFormat::Crc32:
    case SerialFormat::BigEndian:
    case SerialFormat::Crc16:
    case SerialFormat::Sum8:
    case SerialFormat::Mac: {
        const bool littleEndian = format == SerialFormat::LittleEndian || format == SerialFormat::Crc32;
        QByteArray out(width, '\0');
        for (int i = 0; i < width; ++i) {
            const char byte = static_cast<char>((value >> (8 * i)) & 0xFF);
            // The loop takes the lowest byte first, so big-endian formats fill from the end: 500
            // in be2 is 01 F4, in le2 F4 01.
            out[littleEndian ? i : width - 1 - i] = byte;
        }
        return out;
    }
    }
    return {};
}

// This and bytes() call each other, but for different formats: dec and hex build their bytes from
// the text, the others their text from the bytes.
QString SerialField::text(std::uint64_t value) const
{
    switch (format) {
    case SerialFormat::Decimal: return prefix + QString::number(value).rightJustified(width, u'0');
    case SerialFormat::Hex: return prefix + QString::number(value, 16).toUpper().rightJustified(width, u'0');
    case SerialFormat::Mac: return QString::fromLatin1(bytes(value).toHex('-').toUpper());
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian:
    case SerialFormat::Bcd:
    case SerialFormat::Crc16:
    case SerialFormat::Crc32:
    case SerialFormat::Sum8: return QString::fromLatin1(bytes(value).toHex().toUpper());
    }
    return {};
}

QString SerialField::formatName() const
{
    for (const FormatName &f : kFormats) {
        if (f.format == format)
            return format == SerialFormat::Mac || isChecksum() ? QLatin1String(f.name)
                                                               : QLatin1String(f.name) + QString::number(width);
    }
    return {};
}

std::uint64_t SerialField::checksum(const std::uint8_t *chip) const
{
    const std::uint8_t *first = chip + from;
    // Both ends are covered, hence the 1: 0x00 to 0xFF is 256 bytes.
    const auto count = static_cast<std::size_t>(to - from + 1);
    switch (format) {
    case SerialFormat::Crc16: return crc16CcittFalse(first, count);
    case SerialFormat::Crc32: return crc32(first, count);
    case SerialFormat::Sum8: {
        unsigned sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += first[i];
        // Only the low byte counts, so a wrap of the unsigned sum on a long range would not change
        // the result.
        return sum & 0xFF;
    }
    default: return 0;
    }
}

// The field needs its format and width, nothing else. For le1, 255 is accepted and 256 gives
// nothing.
std::optional<std::uint64_t> parseSerialValue(const SerialField &field, const QString &text)
{
    const std::optional<std::uint64_t> value = field.format == SerialFormat::Mac ? macNumber(text) : plainNumber(text);
    if (!value || *value > field.largest())
        return std::nullopt;
    return value;
}

std::optional<SerialField> parseSerialField(const QString &text, ProductionProblem *error)
{
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z]+)([0-9]*)@(.+)$"));
    QStringList settings = text.split(u',');
    // split yields at least one part even for empty text, so there is always a first to take; what
    // remains are the settings.
    const QString main = settings.takeFirst();
    const QRegularExpressionMatch match = shape.match(main);
    if (!match.hasMatch())
        return refuse(error, {ProductionProblemKind::FieldShapeUnknown, {text}});

    SerialField field;
    const QString name = match.captured(1).toLower();
    const QString width = match.captured(2);
    const FormatName *found = nullptr;
    for (const FormatName &f : kFormats) {
        // The checksums' names end in digits of their own: crc16, sum8.
        const bool digitsInName = std::isdigit(static_cast<unsigned char>(f.name[std::strlen(f.name) - 1])) != 0;
        // The shape splits crc16 into crc and 16, so a checksum's name is joined again before
        // comparing. For le4 only le is compared, and 4 stays the width.
        if (digitsInName ? name + width == QLatin1String(f.name) : name == QLatin1String(f.name))
            found = &f;
    }
    if (!found)
        return refuse(error, {ProductionProblemKind::FieldFormatUnknown, {name}});
    field.format = found->format;
    std::optional<SerialField> parsed;
    if (field.isChecksum()) {
        // Set before parseChecksum, whose overlap test uses size().
        field.width = found->widest;
        parsed = parseChecksum(field, match.captured(3), error);
    } else {
        parsed = parseNumbered(field, text, width, match.captured(3), *found, error);
    }
    // Settings are read only after the place parsed, so an earlier reason is not overwritten. A
    // checksum refuses prefix=, so its size stays as the overlap test saw it.
    if (!parsed || !readSettings(settings, *parsed, error))
        return std::nullopt;
    return parsed;
}
