// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Language.h"

#include <QString>

#include <cstddef>
#include <iterator>

// One entry of a text table. Every table is a file of lines
//   TEXT(key, "Chinese", "English")
// read twice: once for the keys (an enum), once for the entries.
struct TextEntry {
    const char *name; // the key as written in the table
    const char *chinese;
    const char *english;
};

// The text of an entry in a language.
inline QString textIn(const TextEntry &entry, Language language)
{
    return QString::fromUtf8(language == Language::Chinese ? entry.chinese : entry.english);
}

// The text of `key` in its table; empty for a key outside it.
template <std::size_t N, typename Key>
QString textIn(const TextEntry (&table)[N], Key key, Language language)
{
    const auto index = static_cast<std::size_t>(key);
    return index < N ? textIn(table[index], language) : QString();
}
