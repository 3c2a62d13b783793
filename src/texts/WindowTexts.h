// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

// Keys of the window's own texts beyond its menus, dialogs and message boxes; the texts are in WindowTexts.inc.
enum class WindowText {
#define TEXT(key, chinese, english) key,
#include "texts/WindowTexts.inc"
#undef TEXT
};

// The text in the shown language, and the text in a language.
QString Text(WindowText key);
QString Text(WindowText key, Language language);
