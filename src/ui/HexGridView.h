#pragma once

#include <QTableView>

#include <functional>

class HexGridModel;

// The grid StringGrid: fixed header row and column, column widths 60 / 24 /
// 140, rows 18 pixels high, read-only, one cell selected at a time, SimSun
// 13 pixels bold on white.
class HexGridView : public QTableView {
    Q_OBJECT
public:
    // onSelectCell(column, row) runs whenever the user selects a cell, in the
    // grid's own coordinates (column 1..17, row 1..N).
    HexGridView(HexGridModel *model, std::function<void(int, int)> onSelectCell, QWidget *parent = nullptr);

    // Redraws from the image and keeps the selected cell where it still exists.
    void ViewBinCode();

    HexGridModel *gridModel() const { return m_model; }

    // Selects the cell as a user would (the grid's coordinates).
    void selectCell(int column, int row);

    // Typing does not move the selection; only the mouse and the arrow keys do.
    void keyboardSearch(const QString &) override {}

private:
    void applyColumnWidths();

    HexGridModel *m_model;
    std::function<void(int, int)> m_onSelectCell;
    bool m_restoring = false;
};
