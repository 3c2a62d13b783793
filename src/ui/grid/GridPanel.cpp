// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/GridPanel.h"

#include "image/HexText.h"
#include "texts/Texts.h"
#include "ui/frame/MainMenu.h"
#include "ui/frame/StatusPanels.h"
#include "ui/grid/GridEditor.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

#include <utility>

// Builds the framed group box around the hex grid, ties the grid's model, view and editor
// together, and keeps the status bar's cell and checksum panels in step with them. A selection in
// the view comes back through cellSelected(), and a change by the editor through the callback that
// refreshes both panels. The order of creation matters: the view takes the model, and the editor
// takes the view.
GridPanel::GridPanel(Image &image, const std::int32_t &chipSize, StatusPanels &status, QWidget *window, QWidget *parent)
    : QFrame(parent), m_status(status)
{
    setObjectName(QStringLiteral("Panel2"));
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(4, 2, 4, 4);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    panelLayout->addWidget(m_group);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    m_model = new HexGridModel(image, chipSize, this);
    m_grid = new HexGridView(m_model, [this](int column, int row) { cellSelected(column, row); }, m_group);
    groupLayout->addWidget(m_grid);

    m_editor = new GridEditor(image, *m_grid, window, [this](const QString &text) { m_status.showPassingMessage(text); },
                              [this] {
                                  showChecksum();
                                  refreshSelectedCell();
                              });
}

void GridPanel::connectEditCommands(const MainMenu &menu, const std::function<void(const std::function<void()> &)> &run)
{
    const std::pair<const char *, void (GridEditor::*)()> commands[] = {
        {"undo", &GridEditor::undo},
        {"redo", &GridEditor::redo},
        {"find", &GridEditor::find},
        {"findNext", &GridEditor::findNext},
        {"goToAddress", &GridEditor::goTo},
    };
    for (const auto &[name, handler] : commands) {
        // The lambda runs after this method has returned, so it holds its own copies of the editor
        // pointer, the handler and `run`.
        connect(menu.item(QString::fromLatin1(name)), &QAction::triggered, this,
                [editor = m_editor, handler = handler, run] { run([editor, handler] { (editor->*handler)(); }); });
    }
    // The menu is held by reference and must live as long as the editor reports its history. The
    // callback also runs once during this call, which sets both items at the start.
    m_editor->onHistoryChanged([&menu](bool canUndo, bool canRedo) {
        menu.item(QStringLiteral("undo"))->setEnabled(canUndo);
        menu.item(QStringLiteral("redo"))->setEnabled(canRedo);
    });
}

void GridPanel::applyTexts()
{
    m_group->setTitle(Text(TextKey::SBufferGroup));
}

void GridPanel::redrawImage()
{
    // Comes first because it recounts the checksum that showChecksum() reads.
    m_grid->redrawImage();
    refreshSelectedCell();
    showChecksum();
}

void GridPanel::showChecksum()
{
    m_status.setPanelText(StatusPanel::Checksum, Text(TextKey::SChecksum) + upperHex(m_model->Checksum(), 8));
}

void GridPanel::cellSelected(int column, int row)
{
    m_status.setPanelText(StatusPanel::Cell, m_model->selectionText(column, row));
}

void GridPanel::refreshSelectedCell()
{
    // Only a cell the user chose is shown; the redraw's own first cell is not.
    const QModelIndex cell = m_grid->currentIndex();
    // The panel's own text serves as the flag: while it is empty, no chosen cell is being shown.
    if (m_status.panelText(StatusPanel::Cell).isEmpty() || !cell.isValid())
        return;
    // From the model's coordinates to the grid's, which count the header row and column: model
    // cell (0, 0) is column 1, row 1.
    cellSelected(cell.column() + 1, cell.row() + 1);
}
