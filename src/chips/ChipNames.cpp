#include "chips/ChipNames.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

QString captionPrefix(const ChipRow &row)
{
    const QString caption = QString::fromUtf8(row.caption);
    return caption.left(caption.indexOf(u'-'));
}

// "128x8" -> "x8", "64X16" -> "x16".
QString organisation(const ChipRow &row)
{
    const QString caption = QString::fromUtf8(row.caption);
    const QString size = caption.mid(caption.lastIndexOf(u'-') + 1).toLower();
    const qsizetype x = size.indexOf(u'x');
    return x < 0 ? QString() : size.mid(x);
}

bool prefixShared(const ChipRow &row)
{
    const QString prefix = captionPrefix(row);
    const auto rows = chipCatalogue();
    return std::count_if(rows.begin(), rows.end(), [&](const ChipRow &other) {
               return !other.isSeparator() && captionPrefix(other) == prefix;
           }) > 1;
}

// How makers print the names of the catalogue's series. A name on a chip is
// [prefix] series letters number..., where the catalogue writes the series
// with its own letters: "24C", "93C", "25". The prefixes and letters here
// are those of chips that match the catalogue row of the same number in
// size, organisation and addressing.
struct MakerNames {
    const char *series;
    const char *catalogueLetters;
    const char *letters;  // alternatives of a regular expression
    const char *prefixes; // alternatives of a regular expression
    // Catalogue names that stand for one maker's part only, addressed
    // unlike the others of that number: only that maker's prefix (the first
    // of `prefixes`) or none, with the catalogue's letters, reaches them.
    const char *firstMakerOnly;
};

// The 24C01 row is the first Atmel AT24C01, which takes its address without
// a device address byte; the 24LC01, 24AA01, M24C01 and CAT24C01 are
// addressed as the 24C01A is.
constexpr MakerNames kMakerNames[] = {
    {"24", "C", "C|LC|AA|FC", "AT|M|CAT", "24C01"},
    {"93", "C", "C|LC|AA", "AT|M|CAT", ""},
    {"25", "", "|LC|AA", "AT|CAT", ""},
};

struct Spelling {
    QString name;          // the catalogue's spelling, or the name as typed
    bool refused = false;  // a maker's name that does not stand for the catalogue row
};

Spelling spell(const QString &typed)
{
    const QString name = typed.trimmed();
    for (const MakerNames &rule : kMakerNames) {
        const QRegularExpression pattern(
            QStringLiteral("^(%1)?%2(%3)([0-9].*)?$").arg(QLatin1String(rule.prefixes), QLatin1String(rule.series),
                                                       QLatin1String(rule.letters)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString prefix = match.captured(1).toUpper();
        const QString letters = match.captured(2).toUpper();
        const QString catalogueLetters = QLatin1String(rule.catalogueLetters);
        const QString spelt = QLatin1String(rule.series) + catalogueLetters + match.captured(3);
        const QString firstMaker = QString::fromLatin1(rule.prefixes).section(u'|', 0, 0);
        const bool ownName = (prefix.isEmpty() || prefix == firstMaker) && letters == catalogueLetters;
        const bool refused =
            !ownName && spelt.compare(QLatin1String(rule.firstMakerOnly), Qt::CaseInsensitive) == 0;
        return {spelt, refused};
    }
    return {name, false};
}

// Optimal string alignment distance: insertions, deletions, substitutions
// and swaps of neighbours each count one.
int typingDistance(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<int>> d(static_cast<std::size_t>(n + 1), std::vector<int>(static_cast<std::size_t>(m + 1)));
    auto at = [&d](qsizetype i, qsizetype j) -> int & { return d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
    for (qsizetype i = 0; i <= n; ++i)
        at(i, 0) = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j)
        at(0, j) = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(n, m);
}

// The names --chip takes: every chip's name, and the shared names that ask
// for the organisation.
QStringList typableNames()
{
    QStringList names;
    for (const ChipRow &row : chipCatalogue()) {
        if (row.isSeparator())
            continue;
        if (prefixShared(row))
            names << captionPrefix(row);
        names << chipName(row);
    }
    names.removeDuplicates();
    return names;
}

// The names nearest to what was typed (as typed and as spelt in the
// catalogue's way), within two slips for names of five characters or more
// and one for shorter ones.
QStringList nearestNames(const QStringList &typed)
{
    int best = 3;
    QStringList nearest;
    for (const QString &name : typableNames()) {
        int distance = best + 1;
        for (const QString &form : typed) {
            const int allowed = form.size() >= 5 ? 2 : 1;
            const int d = typingDistance(form.toUpper(), name.toUpper());
            if (d <= allowed)
                distance = std::min(distance, d);
        }
        if (distance < best) {
            best = distance;
            nearest.clear();
        }
        if (distance == best)
            nearest << name;
    }
    return nearest;
}
// For a maker's name that does not stand for the catalogue row of its
// number: the other chips of that family and size.
QStringList sameSizedNames(const QString &catalogueName)
{
    const ChipRow *refused = nullptr;
    for (const ChipRow &row : chipCatalogue()) {
        if (!row.isSeparator() && chipName(row).compare(catalogueName, Qt::CaseInsensitive) == 0)
            refused = &row;
    }
    QStringList names;
    for (const ChipRow &row : chipCatalogue()) {
        if (refused && !row.isSeparator() && &row != refused && row.group == refused->group
            && row.BufferSize == refused->BufferSize)
            names << chipName(row);
    }
    return names;
}
} // namespace

QString chipName(const ChipRow &row)
{
    return prefixShared(row) ? captionPrefix(row) + organisation(row) : captionPrefix(row);
}

QString catalogueSpelling(const QString &name)
{
    const Spelling spelling = spell(name);
    return spelling.refused ? QString() : spelling.name;
}

ChipLookup findChipByName(const QString &typed)
{
    const Spelling spelling = spell(typed);
    ChipLookup lookup;
    if (!spelling.refused) {
        for (const ChipRow &row : chipCatalogue()) {
            if (row.isSeparator())
                continue;
            if (chipName(row).compare(spelling.name, Qt::CaseInsensitive) == 0) {
                lookup.row = &row;
                lookup.candidates.clear();
                return lookup;
            }
            if (captionPrefix(row).compare(spelling.name, Qt::CaseInsensitive) == 0)
                lookup.candidates << chipName(row);
        }
        if (!lookup.candidates.isEmpty())
            return lookup;
    }
    lookup.suggestions = spelling.refused ? sameSizedNames(spelling.name) : nearestNames({typed.trimmed(), spelling.name});
    return lookup;
}
