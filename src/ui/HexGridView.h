#pragma once

#include <QTableView>

#include <functional>
#include <vector>

class HexGridModel;

// The grid StringGrid: fixed header row and column, column widths 60 / 24 /
// 140, rows 18 pixels high, read-only, one cell selected at a time, SimSun
// 13 pixels bold on white (or a monospaced CJK font where SimSun is missing).
class HexGridView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kCharWidth = 140;

    // onSelectCell(column, row) runs whenever the user selects a cell, in the
    // grid's own coordinates (column 1..17, row 1..N): also when a click or
    // an arrow key lands on the cell that is already selected.
    HexGridView(HexGridModel *model, std::function<void(int, int)> onSelectCell, QWidget *parent = nullptr);

    // Redraws from the image and keeps the selected cell where it still
    // exists, and the rows in view where they were as far as the new size
    // allows.
    void redrawImage();

    HexGridModel *gridModel() const { return m_model; }

    // Selects the cell as a user would (the grid's coordinates).
    void selectCell(int column, int row);

    // Marks the byte cells of the addresses and selects the first, scrolled
    // into view; an empty list takes the marks away and selects nothing.
    void markDifferences(const std::vector<int> &addresses);

    // Typing does not move the selection; only the mouse and the arrow keys do.
    void keyboardSearch(const QString &) override {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void applyColumnWidths();
    void reportSelection(const QModelIndex &cell);
    // Runs a press through the table; when it left `landed` as the current
    // cell without moving there, reports that cell as selected all the same.
    void selectUnmoved(const std::function<void()> &press, const QModelIndex &landed);

    HexGridModel *m_model;
    std::function<void(int, int)> m_onSelectCell;
    bool m_restoring = false;
    bool m_reported = false;
};
