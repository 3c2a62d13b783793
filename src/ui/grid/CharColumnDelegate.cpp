// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/CharColumnDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// Draws the character cells with a visible substitute for what the font cannot show, and frames
// one character. The base class's painting and the frame's measuring both take their text from
// drawableText() through initStyleOption(), so the frame fits what is on screen. Characters are
// replaced one for one, which keeps an index into the cell's text valid in the drawn text.
// characterAt() goes the other way, from a pixel offset to an index.
QString CharColumnDelegate::drawableText(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QString drawn = text;
    for (QChar &c : drawn) {
        // Control and format characters draw as nothing or as a box even
        // where a font maps them.
        const bool invisible = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        if (invisible || !metrics.inFont(c))
            c = kSubstitute;
    }
    return drawn;
}

int CharColumnDelegate::characterAt(const QString &drawn, const QFont &font, int x)
{
    const QFontMetrics metrics(font);
    const int last = std::max<int>(0, std::min<int>(15, int(drawn.size()) - 1));
    for (int k = 0; k < last; ++k) {
        // Measures the whole prefix, so uneven widths count. With 8-pixel characters, x = 20 is
        // past 8 and 16 but under 24, which gives 2. A negative x gives 0, and one past the end
        // gives the last index.
        if (x < metrics.horizontalAdvance(drawn.left(k + 1)))
            return k;
    }
    return last;
}

void CharColumnDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = drawableText(option->text, option->font);
}

void CharColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int framed = m_framed ? m_framed(index) : -1;
    if (framed < 0)
        return;
    QStyleOptionViewItem drawn = option;
    // The base class filled in its own copy of the option, so the drawn text and font must be
    // fetched again here.
    initStyleOption(&drawn, index);
    const QFontMetrics metrics(drawn.font);
    const int left = drawn.rect.left() + kTextMargin + metrics.horizontalAdvance(drawn.text.left(framed));
    // A character of no width still gets a frame 2 pixels wide.
    const int width = std::max(2, metrics.horizontalAdvance(drawn.text.mid(framed, 1)));
    painter->save();
    painter->setPen(drawn.palette.color(QPalette::HighlightedText));
    // A one-pixel pen draws one row beyond the given height, so -3 leaves one row free at the top
    // and bottom.
    painter->drawRect(QRect(left, drawn.rect.top() + 1, width, drawn.rect.height() - 3));
    painter->restore();
}
