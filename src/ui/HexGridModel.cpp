/*
 * Turns the image bytes into the texts, headers and mark colours a Qt table view asks for.
 * redrawImage settles the row count and checksum; between redraws the cell texts still read the
 * image as it is. Qt's indexes are shifted by one into grid coordinates, so cells and headers
 * alike get their text from cellText. Marks are kept by address, apart from the layout, and
 * outlast a redraw.
 */
#include "ui/HexGridModel.h"

#include "image/HexText.h"

#include <QColor>

#include <algorithm>

namespace {

// A cell where a check found the chip not as it should be: light red.
constexpr QRgb kMarkedCell = 0xFFFFB4B4;

} // namespace

// Both arguments are kept as references, so they must outlive the model.
HexGridModel::HexGridModel(const Image &BinCode, const std::int32_t &BufferSize, QObject *parent)
    : QAbstractTableModel(parent), m_image(BinCode), m_bufferSize(BufferSize)
{
}

void HexGridModel::redrawImage()
{
    // The reset makes the view drop its current cell, which is why HexGridView::redrawImage notes
    // that cell beforehand.
    beginResetModel();
    // One row per sixteen bytes; a size below 16 still gets one data row.
    // No chip is larger than the image, and the clamp keeps it so.
    const int size = std::clamp<int>(m_bufferSize, 0, kImageSize);
    m_dataRows = std::max(1, size / 16);
    m_checksum = imageChecksum(m_image, size);
    endResetModel();
}

QString HexGridModel::cellText(int column, int row) const
{
    // Row m_dataRows is still valid, because row 0 is the header.
    if (row < 0 || row > m_dataRows || column < 0 || column >= kGridColumns)
        return {};
    if (row == 0)
        return (column >= 1 && column <= 16) ? upperHex(unsigned(column - 1), 2) : QString();
    // Row 3 starts at byte 32, so its column 5 shows byte 36.
    const int start = (row - 1) * 16;
    if (column == 0)
        return upperHex(unsigned(start), 5) + QStringLiteral("h:");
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
    // Row 0 or column 0 can make the address negative; these tests return before it is used.
    if (row < 1 || column < 1 || column > kCharColumn || address >= size)
        return {};
    QString text = QStringLiteral(" ") + upperHex(unsigned(address), 4) + QStringLiteral("h : ") + cellText(column, row);
    if (!characters)
        text += QStringLiteral(" = ") + QString::number(m_image[std::size_t(address)]);
    return text;
}

void HexGridModel::setMarked(const std::vector<int> &addresses)
{
    m_marked.clear();
    // With no addresses the vector stays empty, and the size test in isMarked then answers false.
    if (!addresses.empty())
        m_marked.assign(kImageSize, false);
    for (const int address : addresses) {
        if (address >= 0 && address < kImageSize)
            m_marked[std::size_t(address)] = true;
    }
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
        // The character column must be left out: its address would come to row * 16 + 16, the
        // first byte of the next row.
        const bool byteCell = index.column() + 1 < kCharColumn;
        if (byteCell && isMarked(index.row() * 16 + index.column()))
            return QColor(kMarkedCell);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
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
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
