// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/HexGridView.h"

#include "ui/grid/CharColumnDelegate.h"
#include "ui/grid/HexGridModel.h"
#include "ui/frame/UiFont.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int kAddressWidth = 60;
constexpr int kByteWidth = 24;
constexpr int kRowHeight = 18;

// The keys that move the selected cell.
constexpr Qt::Key kNavigationKeys[] = {Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,     Qt::Key_Right,
                                       Qt::Key_Home, Qt::Key_End,    Qt::Key_PageUp,   Qt::Key_PageDown};

bool isNavigationKey(int key)
{
    return std::find(std::begin(kNavigationKeys), std::end(kNavigationKeys), key) != std::end(kNavigationKeys);
}

// Keys that only change what the next key means (Shift before a capital).
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}
} // namespace

HexGridView::HexGridView(HexGridModel *model, std::function<void(int, int)> onSelectCell, QWidget *parent)
    : QTableView(parent), m_model(model), m_onSelectCell(std::move(onSelectCell))
{
    setObjectName(QStringLiteral("StringGrid"));
    setModel(m_model);
    setFont(gridFont(13, true));
    horizontalHeader()->setFont(font());
    verticalHeader()->setFont(font());
    setItemDelegateForColumn(HexGridModel::kCharColumn - 1,
                             new CharColumnDelegate([this](const QModelIndex &cell) {
                                 return m_edit && cell == currentIndex() ? m_charOffset : -1;
                             }, this));

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    // Cells clip what does not fit, as the fixed-width grid always did.
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);

    // Row 0 and column 0 are fixed cells: the headers, which select nothing.
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(1);
    }
    horizontalHeader()->setFixedHeight(kRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setFixedWidth(kAddressWidth);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyColumnWidths();

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_restoring)
            reportSelection(current);
    });
}

void HexGridView::applyColumnWidths()
{
    for (int column = 0; column < HexGridModel::kCharColumn - 1; ++column)
        setColumnWidth(column, kByteWidth);
    setColumnWidth(HexGridModel::kCharColumn - 1, kCharWidth);
}

void HexGridView::reportSelection(const QModelIndex &cell)
{
    m_reported = true;
    if (cell.isValid() && m_onSelectCell)
        m_onSelectCell(cell.column() + 1, cell.row() + 1);
}

void HexGridView::redrawImage()
{
    m_typedDigit = -1;
    const QModelIndex before = currentIndex();
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    m_model->redrawImage();
    applyColumnWidths();
    // A redraw keeps the selected cell without selecting it anew; a grid
    // without one (at start, or after its row went) has its first cell
    // selected, which is no selection by the user either. Neither scrolls
    // the view to that cell.
    const bool keep = before.isValid() && before.row() < m_model->rowCount();
    m_restoring = true;
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(keep ? m_model->index(before.row(), before.column()) : m_model->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect);
    setAutoScroll(scrolls);
    m_restoring = false;
    // The scroll ranges follow the new number of rows; the rows in view stay
    // where they were, or as far down as a smaller chip still reaches.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
}

void HexGridView::selectCell(int column, int row)
{
    setCurrentIndex(m_model->index(row - 1, column - 1));
}

void HexGridView::markDifferences(const std::vector<int> &addresses)
{
    m_model->setMarked(addresses);
    if (addresses.empty())
        return;
    const auto [column, row] = HexGridModel::cellOf(addresses.front());
    const QModelIndex first = m_model->index(row - 1, column - 1);
    selectUnmoved([this, &first] { setCurrentIndex(first); }, first);
    scrollTo(first);
}

int HexGridView::currentAddress() const
{
    const QModelIndex cell = currentIndex();
    if (!cell.isValid())
        return -1;
    const bool characters = cell.column() == HexGridModel::kCharColumn - 1;
    return cell.row() * 16 + (characters ? m_charOffset : cell.column());
}

void HexGridView::selectAddress(int address)
{
    finishTyping(true);
    const auto [column, row] = HexGridModel::cellOf(address);
    const QModelIndex cell = m_model->index(row - 1, column - 1);
    selectUnmoved([this, &cell] { setCurrentIndex(cell); }, cell);
    scrollTo(cell, QAbstractItemView::PositionAtCenter);
}

void HexGridView::selectBytes(int address, int count)
{
    selectAddress(address);
    QItemSelection bytes;
    for (int first = address; first < address + count;) {
        // One piece a row: from the byte to the row's end or the match's.
        const int row = first / 16;
        const int last = std::min(address + count - 1, row * 16 + 15);
        bytes.select(m_model->index(row, first % 16), m_model->index(row, last % 16));
        first = last + 1;
    }
    selectionModel()->select(bytes, QItemSelectionModel::ClearAndSelect);
}

bool HexGridView::typeKey(QKeyEvent *event)
{
    const QModelIndex cell = currentIndex();
    if (!m_edit || !cell.isValid())
        return false;
    const int key = event->key();
    if (m_typedDigit >= 0) {
        if (key == Qt::Key_Escape) {
            finishTyping(false);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            finishTyping(true);
            return true;
        }
        if (key == Qt::Key_Tab) {
            finishTyping(true);
            selectAddress(std::min(currentAddress() + 1, m_model->chipSize() - 1));
            return true;
        }
    }
    // Typed text only: shortcuts with Ctrl or Alt go to the window.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    const int address = currentAddress();
    if (cell.column() == HexGridModel::kCharColumn - 1) {
        typeCharacter(address, text.at(0));
        return true;
    }
    bool hex = false;
    const int digit = text.toInt(&hex, 16);
    if (!hex)
        return false;
    typeDigit(address, digit);
    return true;
}

void HexGridView::typeDigit(int address, int digit)
{
    if (m_typedDigit < 0) {
        // A cell past the chip refuses at the first digit.
        if (!m_model->insideChip(address)) {
            m_edit(address, std::uint8_t(digit));
            return;
        }
        m_typedDigit = digit;
        m_model->setTyping(address, QString::number(digit, 16).toUpper() + u'_');
        return;
    }
    const int value = m_typedDigit * 16 + digit;
    m_typedDigit = -1;
    m_model->setTyping(-1, {});
    if (m_edit(address, std::uint8_t(value)) && m_model->insideChip(address + 1))
        selectAddress(address + 1);
}

void HexGridView::typeCharacter(int address, QChar c)
{
    if (c.unicode() > 0xFF) {
        if (m_noByte)
            m_noByte(c);
        return;
    }
    if (!m_edit(address, std::uint8_t(c.unicode())) || !m_model->insideChip(address + 1))
        return;
    if (m_charOffset < 15) {
        moveCharOffset(m_charOffset + 1);
        return;
    }
    // On to the next row's first character.
    const QModelIndex next = m_model->index(currentIndex().row() + 1, HexGridModel::kCharColumn - 1);
    m_charOffset = 0;
    selectUnmoved([this, &next] { setCurrentIndex(next); }, next);
}

void HexGridView::finishTyping(bool keep)
{
    if (m_typedDigit < 0)
        return;
    const int digit = std::exchange(m_typedDigit, -1);
    const int address = m_model->typingAddress();
    m_model->setTyping(-1, {});
    if (keep)
        m_edit(address, std::uint8_t(digit));
}

void HexGridView::moveCharOffset(int offset)
{
    m_charOffset = offset;
    viewport()->update(visualRect(currentIndex()));
    reportSelection(currentIndex());
}

void HexGridView::selectUnmoved(const std::function<void()> &press, const QModelIndex &landed)
{
    m_reported = false;
    press();
    if (!m_reported && landed.isValid() && landed == currentIndex())
        reportSelection(landed);
}

void HexGridView::mousePressEvent(QMouseEvent *event)
{
    finishTyping(true);
    const QModelIndex landed = indexAt(event->position().toPoint());
    if (landed.column() == HexGridModel::kCharColumn - 1) {
        // The character under the pointer, found from its text's width.
        const QString text = CharColumnDelegate::drawableText(landed.data().toString(), font());
        const int x = event->position().toPoint().x() - visualRect(landed).left() - CharColumnDelegate::kTextMargin;
        m_charOffset = CharColumnDelegate::characterAt(text, font(), x);
    }
    selectUnmoved([this, event] { QTableView::mousePressEvent(event); }, landed);
}

void HexGridView::keyPressEvent(QKeyEvent *event)
{
    if (typeKey(event))
        return;
    if (!isModifierKey(event->key()))
        finishTyping(true);
    const bool characters = currentIndex().column() == HexGridModel::kCharColumn - 1;
    if (characters && m_edit) {
        // Left and Right step through the row's characters first.
        if (event->key() == Qt::Key_Left && m_charOffset > 0) {
            moveCharOffset(m_charOffset - 1);
            return;
        }
        if (event->key() == Qt::Key_Right && m_charOffset < 15) {
            moveCharOffset(m_charOffset + 1);
            return;
        }
    }
    if (event->key() == Qt::Key_Right && !characters)
        m_charOffset = 0; // into the character column at its first character
    if (!isNavigationKey(event->key())) {
        QTableView::keyPressEvent(event);
        return;
    }
    // A key that cannot move further (Up in the first row, Left in the
    // first column) lands on the selected cell itself.
    selectUnmoved([this, event] { QTableView::keyPressEvent(event); }, currentIndex());
}

void HexGridView::focusOutEvent(QFocusEvent *event)
{
    // A half-typed byte is written when the keyboard goes elsewhere (a
    // menu, a dialog), as Enter would.
    finishTyping(true);
    QTableView::focusOutEvent(event);
}

void HexGridView::focusInEvent(QFocusEvent *event)
{
    // A grid that gets the focus without a selected cell (the window shown
    // before its start-up has drawn the grid) selects its first cell; that
    // is no selection by the user either.
    m_restoring = !currentIndex().isValid();
    QTableView::focusInEvent(event);
    m_restoring = false;
}
