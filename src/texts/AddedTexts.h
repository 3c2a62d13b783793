#pragma once

#include "texts/Texts.h"

// Keys of the texts beyond the specified table; the texts are in
// AddedTexts.inc.
enum class AddedText {
#define ADDED_TEXT(key, chinese, english) key,
#include "texts/AddedTexts.inc"
#undef ADDED_TEXT
};

// The text in the shown language, and the text in a language.
QString Text(AddedText key);
QString Text(AddedText key, Language language);
