// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

// Keys of what both front ends say of chips, files, verifies and ports; the texts are in FindingTexts.inc.
enum class FindingText {
#define TEXT(key, chinese, english) key,
#include "texts/FindingTexts.inc"
#undef TEXT
};

// The text in the shown language, and the text in a language.
QString Text(FindingText key);
QString Text(FindingText key, Language language);
