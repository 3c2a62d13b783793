// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

#include <QString>

// Keys of the command line's own report texts; the texts are in CliTexts.inc.
enum class CliText {
#define TEXT(key, chinese, english) key,
#include "cli/CliTexts.inc"
#undef TEXT
};

// The language of this process's environment for the command line
// (texts/Language.h says the rule), read once.
Language cliLanguage();

// A command-line text in the process's language.
QString cliText(CliText key);
QString cliText(CliText key, Language language);
