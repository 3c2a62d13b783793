// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/PartNames.h"

#include "chips/ChipCatalogue.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace {
// How makers print the names of the catalogue's series. A name on a chip is
// [prefix] series letters number..., where the catalogue writes the series
// with its own letters: "24C", "93C", "25". The prefixes and letters here
// are those of chips that match the catalogue row of the same number in
// size, organisation and addressing.
struct MakerNames {
    const char *series;
    const char *catalogueSeries;
    const char *catalogueLetters;
    const char *letters;  // alternatives of a regular expression
    const char *prefixes; // alternatives of a regular expression
    // Catalogue names that stand for one maker's part only, addressed
    // unlike the others of that number: only that maker's prefix (the first
    // of `prefixes`) or none, with the catalogue's letters and no revision
    // letter, reaches them.
    const char *firstMakerOnly;
    ChipGroup group;
};

// The 24C01 row is the first Atmel AT24C01, which takes its address without
// a device address byte; the 24LC01, 24AA01, M24C01, CAT24C01 and the later
// AT24C01A/B/C/D are addressed as the 24C01A is. ST writes its SPI series
// M95 where the others write 25.
constexpr MakerNames kMakerNames[] = {
    {"24", "24", "C", "C|LC|AA|FC", "AT|M|CAT", "24C01", ChipGroup::I2C},
    {"93", "93", "C", "C|LC|AA", "AT|M|CAT", "", ChipGroup::MicroWire1},
    {"25", "25", "", "|LC|AA", "AT|CAT", "", ChipGroup::ISP1},
    {"95", "25", "", "", "M", "", ChipGroup::ISP1},
};

// What the letters between the number and the package suffix mean, series
// by series; the first row whose pattern takes the whole of them applies.
struct LettersAfterNumber {
    const char *series;    // the catalogue's series
    const char *letters;   // a regular expression for all of them, any letter case
    const char *spelt;     // what the catalogue writes for them; "=" the letters as typed
    bool revision;         // a maker's later part of the same geometry
};

constexpr LettersAfterNumber kLettersAfterNumber[] = {
    {"24", "", "", false},
    {"24", "A|B", "=", false},           // the catalogue's own 24C01A, 24C01B, 24C02B
    {"24", "C|D|N", "", true},           // Atmel's revisions and package letter: AT24C02C, AT24C256C, AT24C02N
    {"24", "[LWYZ][IE]?", "", true},     // Catalyst's package and temperature: CAT24C16WI
    {"93", "", "", false},               // the organisation is asked for
    {"93", "x8|x16", "=", false},        // the catalogue's own organisations
    {"93", "A", "x8", false},            // A parts are 8-bit
    {"93", "B", "x16", false},           // B parts are 16-bit
    {"93", "C", "", false},              // C parts: the ORG pin chooses, so it is asked for
    {"25", "", "", false},
    {"25", "A|B|C|D", "", true},         // revisions: 25LC640A, 25AA040A, AT25256B
};

// Bytes of a chip of a series by the number in its name: kilobits for
// 24xx and 25xx (1025 and 1026 are 1024 in two halves; the 25xx write 1,
// 2, 4 ... 64 kilobits with a 0 after them: 25010, 25640). Nothing for 93xx.
qint64 bytesOfNumber(const QString &series, const QString &number)
{
    if (series == QLatin1String("93"))
        return 0;
    qint64 kilobits = number == QLatin1String("1025") || number == QLatin1String("1026") ? 1024 : number.toLongLong();
    if (series == QLatin1String("25") && number.size() == 3 && number.endsWith(u'0'))
        kilobits /= 10;
    return kilobits * 128;
}

// The largest chip of a family in the catalogue.
const ChipRow *largestOf(ChipGroup group)
{
    const ChipRow *largest = nullptr;
    for (const ChipRow &row : chipCatalogue()) {
        if (!row.isSeparator() && row.group == group && (!largest || row.BufferSize > largest->BufferSize))
            largest = &row;
    }
    return largest;
}

std::optional<std::pair<QString, bool>> readLettersAsTyped(const QString &series, const QString &letters)
{
    for (const LettersAfterNumber &row : kLettersAfterNumber) {
        if (series != QLatin1String(row.series))
            continue;
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(row.letters)),
                                         QRegularExpression::CaseInsensitiveOption);
        if (!pattern.match(letters).hasMatch())
            continue;
        const QString spelt = QLatin1String(row.spelt);
        return std::pair{spelt == QLatin1String("=") ? letters : spelt, row.revision};
    }
    return std::nullopt;
}

QString catalogueName(const ChipRow &row)
{
    const QString caption = QString::fromUtf8(row.caption);
    return caption.left(caption.indexOf(u'-'));
}

// The letters after the number as the catalogue writes them, and whether
// they name a revision; nothing when no row of the table takes them. A last
// T (tape and reel: 24LC256T, 93LC46BT) is left out when the letters need it.
std::optional<std::pair<QString, bool>> readLetters(const QString &series, const QString &letters)
{
    if (const auto read = readLettersAsTyped(series, letters))
        return read;
    if (letters.endsWith(u'T', Qt::CaseInsensitive))
        return readLettersAsTyped(series, letters.chopped(1));
    return std::nullopt;
}
} // namespace

PartSpelling spellPartName(const QString &typed)
{
    // minipro names a device with its package after an at sign
    // (AT24C512@SOIC8): the package does not change the chip.
    const QString trimmed = typed.trimmed().section(u'@', 0, 0);
    // Package, temperature range, voltage and tape follow a dash or a slash:
    // 24LC256-I/P, AT24C02C-SSHM-T, M95256-WMN6TP. (A menu caption, with
    // its run of dashes, is no such name.)
    static const QRegularExpression suffix(QStringLiteral("[-/].*$"));
    QString name = trimmed;
    if (!trimmed.contains(QLatin1String("--")))
        name.remove(suffix);
    for (const MakerNames &rule : kMakerNames) {
        const QRegularExpression pattern(
            QStringLiteral("^(%1)?%2(%3)([0-9]+)([A-Za-z0-9]*)$")
                .arg(QLatin1String(rule.prefixes), QLatin1String(rule.series), QLatin1String(rule.letters)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString series = QLatin1String(rule.catalogueSeries);
        const QString number = match.captured(3);
        const std::optional<std::pair<QString, bool>> letters = readLetters(series, match.captured(4));
        if (!letters)
            return {trimmed, false, {}};
        const QString prefix = match.captured(1).toUpper();
        const QString catalogueLetters = QLatin1String(rule.catalogueLetters);
        const QString spelt = series + catalogueLetters + number + letters->first;
        const QString firstMaker = QString::fromLatin1(rule.prefixes).section(u'|', 0, 0);
        const bool ownName = (prefix.isEmpty() || prefix == firstMaker) &&
                             match.captured(2).toUpper() == catalogueLetters && !letters->second;
        const bool refused =
            !ownName && spelt.compare(QLatin1String(rule.firstMakerOnly), Qt::CaseInsensitive) == 0;
        const ChipRow *largest = largestOf(rule.group);
        const bool larger = largest && bytesOfNumber(series, number) > largest->BufferSize;
        return {spelt, refused, larger ? catalogueName(*largest) : QString()};
    }
    return {trimmed, false, {}};
}
