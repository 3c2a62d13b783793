// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/HexGridModel.h"

#include "image/HexText.h"
#include "image/ImageEdits.h"

#include <QColor>

#include <algorithm>

namespace {

// A cell where a check found the chip not as it should be: light red.
constexpr QRgb kMarkedCell = 0xFFFFB4B4;
// A byte the user changed since the image was last saved or programmed: light yellow.
constexpr QRgb kEditedCell = 0xFFFFF0A0;

} // namespace

// Turns the image's bytes into the texts, colours and flags the table view draws, sixteen bytes to
// a row. It refers to the image and the chip size without copying them, so both must outlive the
// model, and after a change redrawImage() or byteChanged() has to run to tell the view and recount
// the checksum. data() and headerData() take their texts from cellText(), which counts in the
// grid's coordinates, one higher than the model's.
HexGridModel::HexGridModel(const Image &BinCode, const std::int32_t &BufferSize, QObject *parent)
    : QAbstractTableModel(parent), m_image(BinCode), m_bufferSize(BufferSize)
{
}

void HexGridModel::redrawImage()
{
    beginResetModel();
    // One row per sixteen bytes; a size below 16 still gets one data row.
    // No chip is larger than the image, and the clamp keeps it so.
    const int size = chipSize();
    m_dataRows = std::max(1, size / 16);
    m_typingAddress = -1;
    m_checksum = imageChecksum(m_image, size);
    endResetModel();
}

QString HexGridModel::cellText(int column, int row) const
{
    // Row 0 is the header, so m_dataRows itself is still a valid row.
    if (row < 0 || row > m_dataRows || column < 0 || column >= kGridColumns)
        return {};
    if (row == 0)
        return (column >= 1 && column <= 16) ? upperHex(unsigned(column - 1), 2) : QString();
    const int start = (row - 1) * 16;
    if (column == 0)
        return upperHex(unsigned(start), 5) + QStringLiteral("h:");
    // Column 3 of row 2, for example, is byte 16 + 3 - 1 = 18, in the row headed 00010h:.
    if (column <= 16)
        return upperHex(m_image[std::size_t(start + column - 1)], 2);
    QString characters;
    characters.reserve(16);
    for (int k = 0; k < 16; ++k) {
        const std::uint8_t b = m_image[std::size_t(start + k)];
        // 0x00..0x14 show as a dot; every other byte as its Latin-1 character.
        characters.append(b <= 20 ? QChar(u'.') : QChar(char16_t(b)));
    }
    return characters;
}

QString HexGridModel::selectionText(int column, int row) const
{
    const bool characters = column == kCharColumn;
    const int address = (row - 1) * 16 + (characters ? 0 : column - 1);
    const int size = std::clamp<int>(m_bufferSize, 0, kImageSize);
    // Tested before the image is read, as row 0 would give a negative address. Column 3, row 2
    // holding 0x41 gives " 0012h : 41 = 65".
    if (row < 1 || column < 1 || column > kCharColumn || address >= size)
        return {};
    QString text = QStringLiteral(" ") + upperHex(unsigned(address), 4) + QStringLiteral("h : ") + cellText(column, row);
    if (!characters)
        text += QStringLiteral(" = ") + QString::number(m_image[std::size_t(address)]);
    return text;
}

// Reads the size anew on each call, so a newly chosen chip counts here before redrawImage() has
// adjusted the number of rows.
int HexGridModel::chipSize() const
{
    return std::clamp<int>(m_bufferSize, 0, kImageSize);
}

bool HexGridModel::insideChip(int address) const
{
    return address >= 0 && address < chipSize();
}

void HexGridModel::byteChanged(int address)
{
    m_checksum = imageChecksum(m_image, chipSize());
    const auto [column, row] = cellOf(address);
    // Reaches from the byte's cell to the character column, because the byte shows in both.
    // Address 18 redraws model row 1, columns 2 to 16.
    if (row - 1 < m_dataRows)
        emit dataChanged(index(row - 1, column - 1), index(row - 1, kCharColumn - 1), {Qt::DisplayRole, Qt::BackgroundRole});
}

void HexGridModel::setTyping(int address, const QString &typed)
{
    const int before = std::exchange(m_typingAddress, address);
    m_typed = typed;
    // The cell left must show its byte again and the cell entered its typed text; -1 stands for no
    // cell and is skipped.
    for (const int changed : {before, address}) {
        if (changed >= 0 && changed / 16 < m_dataRows) {
            const QModelIndex cell = index(changed / 16, changed % 16);
            emit dataChanged(cell, cell, {Qt::DisplayRole});
        }
    }
}

void HexGridModel::setMarked(const std::vector<int> &addresses)
{
    m_marked.clear();
    if (!addresses.empty())
        m_marked.assign(kImageSize, false);
    for (const int address : addresses) {
        if (address >= 0 && address < kImageSize)
            m_marked[std::size_t(address)] = true;
    }
    // Covers all rows, since old marks may have gone anywhere.
    if (m_dataRows > 0)
        emit dataChanged(index(0, 0), index(m_dataRows - 1, kGridColumns - 2), {Qt::BackgroundRole});
}

bool HexGridModel::isMarked(int address) const
{
    return address >= 0 && std::size_t(address) < m_marked.size() && m_marked[std::size_t(address)];
}

int HexGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataRows;
}

int HexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kGridColumns - 1;
}

QVariant HexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole) {
        // The character column must be kept out: its index 16 would compute the address of the
        // next row's first byte, and take that byte's colour.
        const bool byteCell = index.column() + 1 < kCharColumn;
        const int address = index.row() * 16 + index.column();
        // Tested first, so a byte both marked and edited shows as marked.
        if (byteCell && isMarked(address))
            return QColor(kMarkedCell);
        if (byteCell && m_edits && m_edits->isEdited(address) && insideChip(address))
            return QColor(kEditedCell);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // The column test is needed here too: address 32 is row 2, column 0, but row 1, column 16
    // computes the same number.
    if (m_typingAddress >= 0 && index.row() * 16 + index.column() == m_typingAddress && index.column() < 16)
        return m_typed;
    return cellText(index.column() + 1, index.row() + 1);
}

QVariant HexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? cellText(section + 1, 0) : cellText(0, section + 1);
}

Qt::ItemFlags HexGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Bytes past the chip (the last row of a 12-byte chip) cannot be changed.
    const bool byteCell = index.column() + 1 < kCharColumn;
    // Without edits set, the grid is read-only. A character cell stands for sixteen bytes, so it
    // stays editable even in a part-filled row, and GridEditor::change() decides for the single
    // byte.
    if (m_edits && (!byteCell || insideChip(index.row() * 16 + index.column())))
        return flags | Qt::ItemIsEditable;
    return flags;
}
