// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/UiFont.h"

#include <QStringList>

namespace {

// Builds the window's fonts from ordered lists of family names. Each public function hands its own
// list to one helper, and Qt takes the first family that is installed. The style hint counts only
// when no listed name matches. The list must not be empty, because its first entry is read
// unchecked.
QFont fontWithFamilies(const QStringList &families, int pixelSize, bool bold,
                       QFont::StyleHint hint = QFont::SansSerif)
{
    QFont font(families.front());
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(hint);
    return font;
}

} // namespace

QFont simSunFont(int pixelSize, bool bold)
{
    // The family is listed under its Latin and its Chinese name, since a system may report either.
    return fontWithFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                             QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Sans SC")},
                            pixelSize, bold);
}

QFont gridFont(int pixelSize, bool bold)
{
    // The Monospace hint asks for a fixed-width font even when no listed family is installed.
    return fontWithFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                             QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC")},
                            pixelSize, bold, QFont::Monospace);
}

QFont msSansSerifFont(int pixelSize, bool bold)
{
    return fontWithFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                             QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")},
                            pixelSize, bold);
}
