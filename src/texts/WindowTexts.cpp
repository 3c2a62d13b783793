// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/WindowTexts.h"

#include "texts/TextEntry.h"

namespace {

// Serves the window's further texts by key, in the shown language unless the caller names one;
// keys and entries share one order.
constexpr TextEntry kWindowTexts[] = {
#define TEXT(key, chinese, english) {#key, chinese, english},
#include "texts/WindowTexts.inc"
#undef TEXT
};

} // namespace

QString Text(WindowText key)
{
    return Text(key, shownLanguage());
}

QString Text(WindowText key, Language language)
{
    return textIn(kWindowTexts, key, language);
}
