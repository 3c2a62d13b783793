/*
 * Parses a --serial field and converts its numbers to chip bytes and to readable text.
 * parseSerialField() splits the text with one pattern, settles format and width first, and only
 * then reads START and STEP, because largest(), which limits both, depends on them. bytes() and
 * text() share the work: the digit formats build their bytes from the text, the binary ones their
 * text from the bytes.
 */
#include "cli/SerialField.h"

#include "cli/CliTexts.h"

#include <QRegularExpression>

#include <array>
#include <limits>

namespace {
struct FormatName {
    const char *name;
    SerialFormat format;
    int widest;
};

// The last column is the widest field whose every value fits in 64 bits: 19 decimal digits do,
// while 20 could exceed 18446744073709551615.
constexpr std::array<FormatName, 5> kFormats{{
    {"dec", SerialFormat::Decimal, 19},
    {"hex", SerialFormat::Hex, 16},
    {"le", SerialFormat::LittleEndian, 8},
    {"be", SerialFormat::BigEndian, 8},
    {"mac", SerialFormat::Mac, 6},
}};

constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

// Decimal digits, or hexadecimal digits after 0x; nothing else (no sign,
// no spaces), and no more than 64 bits.
std::optional<std::uint64_t> plainNumber(const QString &text)
{
    // The pattern bounds the length, not the value: 18446744073709551616 has 20 digits and
    // matches, but toULongLong() then clears ok and the number is refused.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,20}$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9A-Fa-f]{1,16}$"));
    bool ok = false;
    std::uint64_t value = 0;
    if (decimal.match(text).hasMatch())
        value = text.toULongLong(&ok, 10);
    else if (hex.match(text).hasMatch())
        value = text.mid(2).toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

// Six pairs of hex digits joined by the same separator, - or :.
std::optional<std::uint64_t> macNumber(const QString &text)
{
    // Group 2 is the first separator and \2 demands the same one again, so 00-11:22-00-00-00 is
    // refused. The digits are in groups 1 and 3 to 7.
    static const QRegularExpression mac(
        QStringLiteral("^([0-9A-Fa-f]{2})([-:])([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                       "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch match = mac.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::uint64_t value = 0;
    // The first pair ends up most significant: 00-11-22-00-00-00 becomes 0x001122000000.
    for (int group : {1, 3, 4, 5, 6, 7})
        value = (value << 8) | match.captured(group).toULongLong(nullptr, 16);
    return value;
}

std::optional<SerialField> refuse(QString *error, const QString &why)
{
    *error = why;
    return std::nullopt;
}
} // namespace

std::uint64_t SerialField::largest() const
{
    switch (format) {
    case SerialFormat::Decimal: {
        // For dec8 the power reaches 100000000 and the result is 99999999. At width 19 the power
        // is 10^19, which still fits in 64 bits.
        std::uint64_t power = 1;
        for (int i = 0; i < width; ++i)
            power *= 10;
        return power - 1;
    }
    // Four bits a digit: hex4 gives 0xFFFF. Width 16 is taken apart because shifting a 64-bit
    // value by 64 is undefined.
    case SerialFormat::Hex: return width >= 16 ? kAll : (std::uint64_t{1} << (4 * width)) - 1;
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian:
    // Eight bits a byte, with the same exception for a shift by 64: le4 gives 0xFFFFFFFF, mac
    // 0xFFFFFFFFFFFF.
    case SerialFormat::Mac: return width >= 8 ? kAll : (std::uint64_t{1} << (8 * width)) - 1;
    }
    return 0;
}

QByteArray SerialField::bytes(std::uint64_t value) const
{
    switch (format) {
    case SerialFormat::Decimal:
    case SerialFormat::Hex: return text(value).toLatin1();
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian:
    case SerialFormat::Mac: {
        QByteArray out(width, '\0');
        for (int i = 0; i < width; ++i) {
            // Byte i counts from the least significant end. For be2 and 500 (0x01F4), F4 goes to
            // index 1 and 01 to index 0; le2 stores F4 first.
            const char byte = static_cast<char>((value >> (8 * i)) & 0xFF);
            out[format == SerialFormat::LittleEndian ? i : width - 1 - i] = byte;
        }
        return out;
    }
    }
    return {};
}

// The value must not exceed largest(). rightJustified() pads but does not cut, so 100 in a dec2
// field would give three characters, and bytes() three bytes; the binary formats would drop the
// high bits instead.
QString SerialField::text(std::uint64_t value) const
{
    switch (format) {
    case SerialFormat::Decimal: return QString::number(value).rightJustified(width, u'0');
    case SerialFormat::Hex: return QString::number(value, 16).toUpper().rightJustified(width, u'0');
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian: return QString::fromLatin1(bytes(value).toHex().toUpper());
    case SerialFormat::Mac: return QString::fromLatin1(bytes(value).toHex('-').toUpper());
    }
    return {};
}

std::optional<std::uint64_t> parseSerialValue(const SerialField &field, const QString &text)
{
    // The notation does not follow the format: a dec field also takes 0x10 and a hex field also
    // takes 16, both meaning sixteen. Only mac has a notation of its own.
    const std::optional<std::uint64_t> value = field.format == SerialFormat::Mac ? macNumber(text) : plainNumber(text);
    if (!value || *value > field.largest())
        return std::nullopt;
    return value;
}

std::optional<SerialField> parseSerialField(const QString &text, QString *error)
{
    // The address ends at the first colon, so START may hold colons itself, as a MAC address does.
    // START cannot hold a plus sign, which is why a trailing + without a step fails the whole
    // pattern.
    static const QRegularExpression shape(
        QStringLiteral("^([A-Za-z]+)([0-9]*)@([^:]+):([^+]+)(?:\\+(.+))?$"));
    const QString form = cliText(CliText::SerialForm);
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return refuse(error, cliText(CliText::SerialNotPlace).arg(text, form));

    SerialField field;
    const QString name = match.captured(1).toLower();
    const QString width = match.captured(2);
    const FormatName *found = nullptr;
    for (const FormatName &f : kFormats) {
        if (name == QLatin1String(f.name))
            found = &f;
    }
    if (!found)
        return refuse(error, cliText(CliText::SerialUnknownFormat)
                                 .arg(name, form));
    field.format = found->format;
    if (field.format == SerialFormat::Mac) {
        if (!width.isEmpty())
            return refuse(error, cliText(CliText::SerialMacNoWidth));
        field.width = 6;
    } else {
        bool ok = false;
        field.width = width.toInt(&ok);
        // A missing width, as in hex@0:1, also lands here, since toInt() fails on empty text.
        if (!ok || field.width < 1 || field.width > found->widest)
            return refuse(error, cliText(CliText::SerialWidth)
                                     .arg(name)
                                     .arg(found->widest)
                                     .arg(field.format == SerialFormat::Decimal ? 8 : 4));
    }

    const std::optional<std::uint64_t> address = plainNumber(match.captured(3));
    // The limit makes the cast to int below lossless. The chip is not known here, so whether the
    // field fits into it is not decided.
    if (!address || *address > 0xFFFFFF)
        return refuse(error, cliText(CliText::SerialAddress)
                                 .arg(match.captured(3)));
    field.address = static_cast<int>(*address);

    const std::optional<std::uint64_t> start = parseSerialValue(field, match.captured(4));
    if (!start) {
        const QString what = field.format == SerialFormat::Mac
                                 ? cliText(CliText::SerialStartMac)
                                 : cliText(CliText::SerialStartNumber).arg(field.largest());
        return refuse(error, cliText(CliText::SerialStartNot).arg(match.captured(4), what));
    }
    field.start = *start;
    if (match.hasCaptured(5)) {
        // The step is a plain number even for mac: +0x100 raises the second last byte by one.
        const std::optional<std::uint64_t> step = plainNumber(match.captured(5));
        // A step of zero would give every chip the same number.
        if (!step || *step == 0 || *step > field.largest())
            return refuse(error, cliText(CliText::SerialStep)
                                     .arg(match.captured(5))
                                     .arg(field.largest()));
        field.step = *step;
    }
    return field;
}
