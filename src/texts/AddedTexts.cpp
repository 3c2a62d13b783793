/*
 * Looks up the added texts in a table expanded from the same list as their keys, so that a key's
 * value is its entry's index.
 */
#include "texts/AddedTexts.h"

#include <iterator>

namespace {

struct AddedEntry {
    const char *chinese;
    const char *english;
};

constexpr AddedEntry kAddedTexts[] = {
#define ADDED_TEXT(key, chinese, english) {chinese, english},
#include "texts/AddedTexts.inc"
#undef ADDED_TEXT
};

} // namespace

QString Text(AddedText key)
{
    return Text(key, shownLanguage());
}

QString Text(AddedText key, Language language)
{
    const auto index = static_cast<std::size_t>(key);
    // A value cast from outside the enum gives an empty string.
    if (index >= std::size(kAddedTexts))
        return {};
    const AddedEntry &entry = kAddedTexts[index];
    return QString::fromUtf8(language == Language::Chinese ? entry.chinese : entry.english);
}
