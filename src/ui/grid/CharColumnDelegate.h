// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws the character column: a byte whose character the grid's font cannot
// draw (the control characters 0x15-0x1F, 0x7F and 0x80-0x9F, and anything
// else without a glyph) shows as a visible substitute instead of an empty
// box or nothing. Only the drawing changes; the cell's text, as the status
// bar reports it, stays the byte's own character. The character typed at
// next in the selected cell is framed.
class CharColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QChar kSubstitute = QChar(u'\uFFFD'); // the replacement character
    // Pixels between a cell's left edge and its text.
    static constexpr int kTextMargin = 4;

    // `framed(cell)` gives the character of the cell to frame, -1 for none.
    explicit CharColumnDelegate(std::function<int(const QModelIndex &)> framed = {}, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_framed(std::move(framed))
    {
    }

    // The text as it is drawn in `font`.
    static QString drawableText(const QString &text, const QFont &font);
    // The character of the drawn text at `x` pixels from its start (0..15).
    static int characterAt(const QString &drawn, const QFont &font, int x);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<int(const QModelIndex &)> m_framed;
};
