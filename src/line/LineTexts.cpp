// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/LineTexts.h"

#include "texts/TextEntry.h"

namespace {
// Builds its table from the same list as the LineText keys, so both keep one order, and finds a
// text by key and language.
constexpr TextEntry kLineTexts[] = {
#define TEXT(key, chinese, english) {#key, chinese, english},
#include "line/LineTexts.inc"
#undef TEXT
};
} // namespace

QString lineText(LineText key, Language language)
{
    return textIn(kLineTexts, key, language);
}

QString lineText(LineText key)
{
    return lineText(key, languageOfLocale(FrontEnd::CommandLine));
}
