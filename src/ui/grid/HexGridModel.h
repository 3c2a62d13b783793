// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/ImageBuffer.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <utility>
#include <vector>

class ImageEdits;

// The hex grid over BinCode. The grid, as the user sees it, has 18 columns
// and 1 + N rows: row 0 and column 0 are its fixed header cells, columns 1..16
// hold one byte each and column 17 the row's bytes as characters. Qt's table
// view draws row 0 and column 0 as its headers, so the model's rows and
// columns are the grid's minus one. Cell texts are made from BinCode when
// they are drawn; the number of rows changes only when the grid is redrawn.
class HexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kGridColumns = 18;
    static constexpr int kCharColumn = 17;

    HexGridModel(const Image &BinCode, const std::int32_t &BufferSize, QObject *parent = nullptr);

    // Lays the grid out again for BufferSize and recomputes the checksum.
    void redrawImage();
    std::uint32_t Checksum() const { return m_checksum; }

    // The grid in its own coordinates.
    int gridRowCount() const { return m_dataRows + 1; }
    QString cellText(int column, int row) const;
    // The status text for a selected cell (column 1..17, row 1..N): the
    // byte's address, text and value; for the character column the row's
    // first address and its characters. Empty for a cell past the chip (the
    // last row of a 12-byte chip).
    QString selectionText(int column, int row) const;

    // The addresses whose byte cells are drawn marked (where a check found
    // the chip not as it should be); empty takes the marks away.
    void setMarked(const std::vector<int> &addresses);
    bool isMarked(int address) const;
    // The edits whose bytes are drawn as edited (none: nothing is).
    void setEdits(const ImageEdits *edits) { m_edits = edits; }
    // The byte at `address` changed in place: its cells are drawn again and
    // the checksum is counted again, without laying the grid out anew.
    void byteChanged(int address);
    // A byte cell typed into but not finished shows `typed` instead of its
    // byte; -1 for none.
    void setTyping(int address, const QString &typed);
    int typingAddress() const { return m_typingAddress; }
    // Whether the address is one of the chip's bytes.
    bool insideChip(int address) const;
    // The chip's bytes, at most the image's.
    int chipSize() const;

    // The grid cell (column, row) of an address.
    static std::pair<int, int> cellOf(int address) { return {address % 16 + 1, address / 16 + 1}; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const Image &m_image;
    const std::int32_t &m_bufferSize;
    int m_dataRows = 1; // the grid starts with two rows
    std::uint32_t m_checksum = 0;
    std::vector<bool> m_marked; // by address; empty when nothing is marked
    const ImageEdits *m_edits = nullptr;
    int m_typingAddress = -1;
    QString m_typed;
};
