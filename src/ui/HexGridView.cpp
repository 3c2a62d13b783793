#include "ui/HexGridView.h"

#include "ui/HexGridModel.h"
#include "ui/UiFont.h"

#include <QHeaderView>
#include <QPalette>

namespace {
constexpr int kAddressWidth = 60;
constexpr int kByteWidth = 24;
constexpr int kCharWidth = 140;
constexpr int kRowHeight = 18;
} // namespace

HexGridView::HexGridView(HexGridModel *model, std::function<void(int, int)> onSelectCell, QWidget *parent)
    : QTableView(parent), m_model(model), m_onSelectCell(std::move(onSelectCell))
{
    setObjectName(QStringLiteral("StringGrid"));
    setModel(m_model);
    setFont(simSunFont(13, true));
    horizontalHeader()->setFont(font());
    verticalHeader()->setFont(font());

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
        if (!m_restoring && current.isValid() && m_onSelectCell)
            m_onSelectCell(current.column() + 1, current.row() + 1);
    });
}

void HexGridView::applyColumnWidths()
{
    for (int column = 0; column < HexGridModel::kCharColumn - 1; ++column)
        setColumnWidth(column, kByteWidth);
    setColumnWidth(HexGridModel::kCharColumn - 1, kCharWidth);
}

void HexGridView::ViewBinCode()
{
    const QModelIndex before = currentIndex();
    m_model->ViewBinCode();
    applyColumnWidths();
    // A redraw keeps the selected cell without selecting it anew; a grid
    // without one (at start, or after its row went) has its first cell
    // selected, which is no selection by the user either.
    const bool keep = before.isValid() && before.row() < m_model->rowCount();
    m_restoring = true;
    selectionModel()->setCurrentIndex(keep ? m_model->index(before.row(), before.column()) : m_model->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect);
    m_restoring = false;
}

void HexGridView::selectCell(int column, int row)
{
    setCurrentIndex(m_model->index(row - 1, column - 1));
}
