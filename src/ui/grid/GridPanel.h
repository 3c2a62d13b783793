// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/Image.h"

#include <QFrame>

#include <cstdint>
#include <functional>

class GridEditor;
class HexGridModel;
class HexGridView;
class MainMenu;
class QGroupBox;
class StatusPanels;

// Panel2 of the main window: the group box GroupBox1 around the hex grid
// StringGrid, the grid's model and its editor, and what the grid shows in
// the status bar: the selected cell, the checksum and the editor's messages.
class GridPanel : public QFrame {
    Q_OBJECT
public:
    // The grid shows `image` up to `chipSize`; the editor's dialogs belong
    // to `window`.
    GridPanel(Image &image, const std::int32_t &chipSize, StatusPanels &status, QWidget *window, QWidget *parent);

    HexGridView *grid() const { return m_grid; }
    GridEditor *editor() const { return m_editor; }

    // The 编辑 menu's commands, each run through `run`; undo and redo are
    // offered while there is something to undo or redo.
    void connectEditCommands(const MainMenu &menu, const std::function<void(const std::function<void()> &)> &run);
    // The group box's caption in the shown language.
    void applyTexts();

    // The grid drawn again from the image, with its checksum and the
    // selected cell's panel.
    void redrawImage();

private:
    void showChecksum();
    void cellSelected(int column, int row);
    // The selected-cell panel again after the image or the chip changed.
    void refreshSelectedCell();

    StatusPanels &m_status;
    QGroupBox *m_group = nullptr;
    HexGridModel *m_model = nullptr;
    HexGridView *m_grid = nullptr;
    GridEditor *m_editor = nullptr;
};
