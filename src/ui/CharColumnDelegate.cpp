#include "ui/CharColumnDelegate.h"

#include <QFontMetrics>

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

void CharColumnDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = drawableText(option->text, option->font);
}
