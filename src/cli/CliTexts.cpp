// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"

#include "texts/TextEntry.h"

namespace {
// Expanding the same CliTexts.inc as the CliText enum gives one row per key in enum order, so the
// two lists cannot drift apart.
constexpr TextEntry kCliTexts[] = {
#define TEXT(key, chinese, english) {#key, chinese, english},
#include "cli/CliTexts.inc"
#undef TEXT
};
} // namespace

Language cliLanguage()
{
    static const Language language = languageOfLocale(FrontEnd::CommandLine);
    return language;
}

QString cliText(CliText key, Language language)
{
    return textIn(kCliTexts, key, language);
}

QString cliText(CliText key)
{
    return cliText(key, cliLanguage());
}
