// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/FindingTexts.h"

#include "texts/TextEntry.h"

namespace {

// Finds a finding's text by using its key as an index, which works because enum and table expand
// from one list.
constexpr TextEntry kFindingTexts[] = {
#define TEXT(key, chinese, english) {#key, chinese, english},
#include "texts/FindingTexts.inc"
#undef TEXT
};

} // namespace

QString Text(FindingText key)
{
    return Text(key, shownLanguage());
}

QString Text(FindingText key, Language language)
{
    return textIn(kFindingTexts, key, language);
}
