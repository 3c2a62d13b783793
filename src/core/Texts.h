#pragma once

#include <QString>

// Keys of the text table; the texts themselves are in TextTable.inc.
enum class TextKey {
#define TEXT(key, text) key,
#include "core/TextTable.inc"
#undef TEXT
};

inline constexpr int kTextCount = 0
#define TEXT(key, text) +1
#include "core/TextTable.inc"
#undef TEXT
    ;

// The text shown for a key. Look it up where it is used, every time.
QString Text(TextKey key);

// The key's name as written in the table ("SButtonOk"), for diagnostics.
const char *textKeyName(TextKey key);
