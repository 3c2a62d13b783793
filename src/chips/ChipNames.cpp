// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/ChipNames.h"

#include "chips/PartNames.h"
#include "chips/TypingDistance.h"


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

ChipLookup findChipByName(const QString &typed)
{
    const PartSpelling spelling = spellPartName(typed);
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
    if (!spelling.refused && !spelling.largerThan.isEmpty()) {
        lookup.largerThan = spelling.largerThan;
        return lookup;
    }
    lookup.suggestions = spelling.refused ? sameSizedNames(spelling.name) : nearestNames({typed.trimmed(), spelling.name});
    return lookup;
}
