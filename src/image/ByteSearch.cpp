// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ByteSearch.h"

#include <algorithm>

namespace {
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool allHex(const QString &digits)
{
    // True for an empty string as well, so both parsers test for emptiness themselves.
    return std::all_of(digits.begin(), digits.end(), isHexDigit);
}
} // namespace

std::optional<int> parseHexAddress(const QString &typed)
{
    QString digits = typed.trimmed();
    // Either the prefix or the suffix is taken off, not both: "0x1A0h" keeps its h and fails the
    // digit test, and "0x" alone leaves nothing and is refused.
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    else if (digits.endsWith(u'h', Qt::CaseInsensitive))
        digits.chop(1);
    // Eight digits at most keep the value in range; no sign, no spaces inside.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    if (!allHex(digits))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 16);
    // Eight digits reach FFFFFFFF, which a 64-bit value holds but an int does not; the largest
    // address accepted is 7FFFFFFF.
    if (!ok || value > 0x7FFFFFFF)
        return std::nullopt;
    return int(value);
}

std::optional<QByteArray> parseHexBytes(const QString &typed)
{
    QString digits = typed;
    // Spaces go before the digits are paired, so "D EA D" also reads as DE AD. Other white space
    // stays in and fails allHex.
    digits.remove(u' ');
    if (digits.isEmpty() || digits.size() % 2 != 0 || !allHex(digits))
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bytes.append(char(digits.mid(i, 2).toUInt(nullptr, 16)));
    }
    return bytes;
}

std::optional<QByteArray> textBytes(const QString &typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    for (const QChar c : typed) {
        // A character outside the basic plane arrives as two surrogates, both above 0xFF, so it is
        // refused too.
        if (c.unicode() > 0xFF)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

namespace {

// A byte as a letter of the other case would be, lower case: every byte is
// its own character of Latin-1, as the grid shows them.
std::uint8_t lowerCase(std::uint8_t byte)
{
    const char16_t lower = QChar(char16_t(byte)).toLower().unicode();
    return lower <= 0xFF ? std::uint8_t(lower) : byte;
}

} // namespace

std::optional<Found> findBytes(const Image &image, int size, const QByteArray &bytes, int from, LetterCase letters)
{
    const int end = std::clamp(size, 0, kImageSize);
    const int length = int(bytes.size());
    // An empty pattern would match at once, and one longer than the range would make `last`
    // negative.
    if (length == 0 || length > end)
        return std::nullopt;
    const auto first = image.begin();
    // Does no range check of its own: both loops keep `address` within 0 to `last`, so the
    // comparison never reads past `end`.
    const auto matchesAt = [&](int address) {
        if (letters == LetterCase::Ignored) {
            return std::equal(bytes.begin(), bytes.end(), first + address,
                              [](char a, std::uint8_t b) { return lowerCase(std::uint8_t(a)) == lowerCase(b); });
        }
        return std::equal(bytes.begin(), bytes.end(), first + address,
                          [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
    };
    const int last = end - length; // the last address a match can start at
    // A start beyond `last` is allowed; the first loop then does nothing and the search goes
    // straight to the second.
    const int start = std::clamp(from, 0, end);
    for (int address = start; address <= last; ++address) {
        if (matchesAt(address))
            return Found{address, false};
    }
    // Stops short of `start`, so no address is tried twice. With end 16 and length 4, `last` is
    // 12: from 14 this loop covers 0 to 12, from 5 it covers 0 to 4.
    for (int address = 0; address < std::min(start, last + 1); ++address) {
        if (matchesAt(address))
            return Found{address, true};
    }
    return std::nullopt;
}
