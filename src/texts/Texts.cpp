#include "texts/Texts.h"

#include "core/Identity.h"

#include <array>

namespace {

struct TextEntry {
    const char *name;
    const char *utf8;
    const char *english;
};

constexpr std::array<TextEntry, kTextCount> kTexts{{
#define TEXT(key, text, english) {#key, text, english},
#include "texts/TextTable.inc"
#undef TEXT
}};

Language g_shownLanguage = Language::Chinese;

} // namespace

void setShownLanguage(Language language)
{
    g_shownLanguage = language;
}

Language shownLanguage()
{
    return g_shownLanguage;
}

QString Text(TextKey key)
{
    return Text(key, g_shownLanguage);
}

QString Text(TextKey key, Language language)
{
    const TextEntry &entry = kTexts[static_cast<std::size_t>(key)];
    return QString::fromUtf8(language == Language::Chinese ? entry.utf8 : entry.english);
}

const char *textKeyName(TextKey key)
{
    return kTexts[static_cast<std::size_t>(key)].name;
}
