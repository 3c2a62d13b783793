// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

#include <cstdint>
#include <functional>
#include <vector>

class HexGridModel;

// The grid StringGrid: fixed header row and column, column widths 60 / 24 /
// 140, rows 18 pixels high, one cell selected at a time, SimSun 13 pixels
// bold on white (or a monospaced CJK font where SimSun is missing). Bytes are
// typed over in place once an editor is set.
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

    // Lets the user change bytes by typing: hex digits in a byte cell (two
    // make a byte; Enter, Tab or an arrow key finish one digit, Escape
    // takes it back), a character in the character column. `edit(address,
    // value)` makes each change and says whether it was made;
    // `noByte(character)` hears of a character that has no byte. A grid
    // without them is read-only.
    void setEditor(std::function<bool(int, std::uint8_t)> edit, std::function<void(QChar)> noByte)
    {
        m_edit = std::move(edit);
        m_noByte = std::move(noByte);
    }
    // A half-typed byte is written, as Enter would.
    void finishTyping() { finishTyping(true); }

    // The byte the selected cell stands for: in the character column the
    // character typed at next; -1 without a selected cell.
    int currentAddress() const;
    // Selects the byte cell of the address, scrolled into view, as a user's
    // choice of it.
    void selectAddress(int address);
    // Selects the byte cells of `count` bytes from `address` (a match
    // found), the first one current.
    void selectBytes(int address, int count);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // A key that changes bytes; false when it is no such key here.
    bool typeKey(QKeyEvent *event);
    void typeDigit(int address, int digit);
    void typeCharacter(int address, QChar c);
    // The half-typed byte is written (true) or dropped.
    void finishTyping(bool keep);
    void moveCharOffset(int offset);
    void applyColumnWidths();
    void reportSelection(const QModelIndex &cell);
    // Runs a press through the table; when it left `landed` as the current
    // cell without moving there, reports that cell as selected all the same.
    void selectUnmoved(const std::function<void()> &press, const QModelIndex &landed);

    HexGridModel *m_model;
    std::function<void(int, int)> m_onSelectCell;
    bool m_restoring = false;
    bool m_reported = false;
    std::function<bool(int, std::uint8_t)> m_edit;
    std::function<void(QChar)> m_noByte;
    int m_charOffset = 0;
    int m_typedDigit = -1; // the first digit of a byte being typed
};
