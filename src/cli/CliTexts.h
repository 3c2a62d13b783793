#pragma once

#include "texts/Texts.h"

#include <QString>

// Keys of the command line's own report texts; the texts are in CliTexts.inc.
enum class CliText {
#define CLI_TEXT(key, english, chinese) key,
#include "cli/CliTexts.inc"
#undef CLI_TEXT
};

// The language of the command line, read once from this process's
// environment: Chinese when the locale's language is Simplified Chinese (the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty begins with
// "zh", and is not zh_TW, zh_HK, zh_MO or one naming the Hant script, for
// which there is no table), English otherwise.
Language cliLanguage();

// A command-line text in the process's language.
QString cliText(CliText key);
QString cliText(CliText key, Language language);
