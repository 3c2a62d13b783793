// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/language/Rewording.h"
#include "texts/WindowTexts.h"

namespace {
// Swaps the table text at the start of a shown string for the same key's text in the language
// shown now, keeping whatever follows it.
template <typename Key>
QString reworded(Language from, const QString &shown, Key key)
{
    const QString was = Text(key, from);
    return shown.startsWith(was) ? Text(key) + shown.mid(was.size()) : shown;
}
} // namespace

QString rewordedFrom(Language from, const QString &shown, TextKey key)
{
    return reworded(from, shown, key);
}

QString rewordedFrom(Language from, const QString &shown, WindowText key)
{
    return reworded(from, shown, key);
}
