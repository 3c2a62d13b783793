#include "ui/HexGridView.h"

#include "ui/CharColumnDelegate.h"
#include "ui/HexGridModel.h"
#include "ui/UiFont.h"

#include <QHeaderView>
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
} // namespace

HexGridView::HexGridView(HexGridModel *model, std::function<void(int, int)> onSelectCell, QWidget *parent)
    : QTableView(parent), m_model(model), m_onSelectCell(std::move(onSelectCell))
{
    setObjectName(QStringLiteral("StringGrid"));
    setModel(m_model);
    setFont(gridFont(13, true));
    horizontalHeader()->setFont(font());
    verticalHeader()->setFont(font());
    setItemDelegateForColumn(HexGridModel::kCharColumn - 1, new CharColumnDelegate(this));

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

void HexGridView::selectUnmoved(const std::function<void()> &press, const QModelIndex &landed)
{
    m_reported = false;
    press();
    if (!m_reported && landed.isValid() && landed == currentIndex())
        reportSelection(landed);
}

void HexGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex landed = indexAt(event->position().toPoint());
    selectUnmoved([this, event] { QTableView::mousePressEvent(event); }, landed);
}

void HexGridView::keyPressEvent(QKeyEvent *event)
{
    if (!isNavigationKey(event->key())) {
        QTableView::keyPressEvent(event);
        return;
    }
    // A key that cannot move further (Up in the first row, Left in the
    // first column) lands on the selected cell itself.
    selectUnmoved([this, event] { QTableView::keyPressEvent(event); }, currentIndex());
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
