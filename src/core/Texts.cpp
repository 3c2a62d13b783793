/*
 * Expands TextTable.inc into an array in the same order as the TextKey enum, so a key's numeric
 * value is its index in kTexts.
 */
#include "core/Texts.h"

#include <array>

namespace {

struct TextEntry {
    const char *name;
    const char *utf8;
};

constexpr std::array<TextEntry, kTextCount> kTexts{{
#define TEXT(key, text) {#key, text},
#include "core/TextTable.inc"
#undef TEXT
}};

} // namespace

QString Text(TextKey key)
{
    return QString::fromUtf8(kTexts[static_cast<std::size_t>(key)].utf8);
}

const char *textKeyName(TextKey key)
{
    return kTexts[static_cast<std::size_t>(key)].name;
}
