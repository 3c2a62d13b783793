#include "chips/ChipNames.h"

#include <algorithm>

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
} // namespace

QString chipName(const ChipRow &row)
{
    return prefixShared(row) ? captionPrefix(row) + organisation(row) : captionPrefix(row);
}

ChipLookup findChipByName(const QString &name)
{
    ChipLookup lookup;
    for (const ChipRow &row : chipCatalogue()) {
        if (row.isSeparator())
            continue;
        if (chipName(row).compare(name, Qt::CaseInsensitive) == 0) {
            lookup.row = &row;
            lookup.candidates.clear();
            return lookup;
        }
        if (captionPrefix(row).compare(name, Qt::CaseInsensitive) == 0)
            lookup.candidates << chipName(row);
    }
    return lookup;
}
