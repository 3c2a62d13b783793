// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Texts.h"

#include "core/Identity.h"
#include "texts/TextEntry.h"

#include <array>

namespace {

// Holds the main text table and the shown language, which the other tables' lookups also read
// through shownLanguage(). The array's size is counted from the same list as its entries.
constexpr std::array<TextEntry, kTextCount> kTexts{{
#define TEXT(key, chinese, english) {#key, chinese, english},
#include "texts/TextTable.inc"
#undef TEXT
}};

Language g_shownLanguage = Language::Chinese;

} // namespace

void setShownLanguage(Language language)
{
    g_shownLanguage = language;
}

Language shownLanguage()
{
    return g_shownLanguage;
}

QString Text(TextKey key)
{
    return Text(key, g_shownLanguage);
}

QString Text(TextKey key, Language language)
{
    // The key indexes the array directly, so it must be one of the enumerators.
    return textIn(kTexts[static_cast<std::size_t>(key)], language);
}

const char *textKeyName(TextKey key)
{
    return kTexts[static_cast<std::size_t>(key)].name;
}
