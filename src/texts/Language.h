// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The languages of the text tables.
enum class Language { Chinese, English };

// The two front ends, which choose their language by one rule with a part
// of its own for each (languageOfLocale).
enum class FrontEnd { Window, CommandLine };

// The language a front end speaks under the locale setting that decides it
// (messagesLocale(): the first of LC_ALL, LC_MESSAGES and LANG that is set).
// One rule for both, whose parts are:
//   Simplified Chinese (zh..., neither zh_TW, zh_HK, zh_MO nor the Hant
//   script): Chinese in both;
//   Traditional Chinese: Chinese in the window, which has only the one
//   Chinese; English on the command line, whose reports a Traditional
//   reader takes in English rather than in the other script;
//   C, POSIX, C.* or C@..., or nothing set: Chinese in the window (the
//   program's own language), English on the command line (scripts);
//   anything else: English.
Language languageOfLocale(const QString &setting, FrontEnd frontEnd);
// The same for this process's environment.
Language languageOfLocale(FrontEnd frontEnd);
