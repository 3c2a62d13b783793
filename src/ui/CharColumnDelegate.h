#pragma once

#include <QStyledItemDelegate>

// Draws the character column: a byte whose character the grid's font cannot
// draw (the control characters 0x15-0x1F, 0x7F and 0x80-0x9F, and anything
// else without a glyph) shows as a visible substitute instead of an empty
// box or nothing. Only the drawing changes; the cell's text, as the status
// bar reports it, stays the byte's own character.
class CharColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QChar kSubstitute = QChar(u'\uFFFD'); // the replacement character

    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as it is drawn in `font`.
    static QString drawableText(const QString &text, const QFont &font);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
