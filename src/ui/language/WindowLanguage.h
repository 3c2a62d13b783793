// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

#include <QString>

// What the user chose under 设置 → 语言 / Language.
enum class LanguageChoice { System, Chinese, English };

// The window's language for a locale: Chinese for a Chinese one (the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty begins with
// "zh") and for none (nothing set, C or POSIX), English for any other.
Language windowLanguageOfLocale(const QString &lcAll, const QString &lcMessages, const QString &lang);
// The same for this process's environment.
Language systemWindowLanguage();
Language languageOf(LanguageChoice choice);

// The choice kept in the settings file; "follow the system" when none is.
LanguageChoice readStoredLanguageChoice();
void storeLanguageChoice(LanguageChoice choice);

// Shows the program in `language`: the text tables, Qt's own dialogs, and
// every widget, which gets a LanguageChange event to set its texts again.
void showProgramIn(Language language);
