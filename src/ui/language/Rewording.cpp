#include "ui/language/Rewording.h"

namespace {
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

QString rewordedFrom(Language from, const QString &shown, AddedText key)
{
    return reworded(from, shown, key);
}
