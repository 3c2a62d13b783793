// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid/CharColumnDelegate.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTest>

#include <memory>

// The grid's texts over an image, in the grid's own coordinates (row 0 and
// column 0 are the fixed header cells).
class TestHexGrid : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsBufferSize_data();
    void layoutFollowsBufferSize();
    void byteTexts_data();
    void byteTexts();
    void checksumCountsWholeRows();
    void selectionShowsAddressTextAndValue();
    void lastCharacterCellOfTheFullImageReadsNothingBeyond();
    void smallerChipDropsRows();
    void typingDoesNotMoveTheSelection();
    void characterColumnFitsAndShowsEveryByte_data();
    void characterColumnFitsAndShowsEveryByte();
};

namespace {

// Declaration order matters: model is initialised from image and BufferSize, so both have to be
// declared above it.
struct Grid {
    std::unique_ptr<Image> image = std::make_unique<Image>();
    std::int32_t BufferSize = 0;
    HexGridModel model{*image, BufferSize};

    explicit Grid(std::uint8_t fill = 0xFF) { image->fill(fill); }
    // redrawImage() takes no size, so the shared BufferSize must be changed before the call for
    // the model to pick it up.
    void view(int size)
    {
        BufferSize = size;
        model.redrawImage();
    }
};

} // namespace

void TestHexGrid::layoutFollowsBufferSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastAddress");

    // The row counts include the header row, and a partly used row counts in full: 12 bytes give 1
    // + 1 = 2, 128 give 128 / 16 + 1 = 9, 65536 give 4097. The last address is the start of the
    // last row, such as 0x10000 - 0x10 = 0FFF0h.
    QTest::newRow("12 bytes: one row of 16") << 12 << 2 << "00000h:";
    QTest::newRow("128 bytes") << 128 << 9 << "00070h:";
    QTest::newRow("64 KiB") << 65536 << 4097 << "0FFF0h:";
}

void TestHexGrid::layoutFollowsBufferSize()
{
    QFETCH(int, size);
    QFETCH(int, rows);
    QFETCH(QString, lastAddress);

    Grid grid;
    grid.view(size);

    QCOMPARE(grid.model.gridRowCount(), rows);
    QCOMPARE(grid.model.rowCount(), rows - 1);
    QCOMPARE(grid.model.columnCount(), 17);
    QCOMPARE(grid.model.cellText(0, 1), QStringLiteral("00000h:"));
    QCOMPARE(grid.model.cellText(0, rows - 1), lastAddress);
    // The corner and the heading above the character column are blank.
    QCOMPARE(grid.model.cellText(0, 0), QString());
    QCOMPARE(grid.model.cellText(17, 0), QString());
    QCOMPARE(grid.model.cellText(1, 0), QStringLiteral("00"));
    QCOMPARE(grid.model.cellText(16, 0), QStringLiteral("0F"));
    // The view's headers are row 0 and column 0.
    QCOMPARE(grid.model.headerData(15, Qt::Horizontal).toString(), QStringLiteral("0F"));
    // Sections count from 0 without the header row, so grid row rows - 1 is section rows - 2; for
    // 128 bytes that is row 8 and section 7.
    QCOMPARE(grid.model.headerData(rows - 2, Qt::Vertical).toString(), lastAddress);
    // The last row is filled up to column 16 even for the 12-byte chip, whose own bytes end at
    // column 12.
    QCOMPARE(grid.model.cellText(16, rows - 1), QStringLiteral("FF"));
    QCOMPARE(grid.model.cellText(17, rows - 1), QString(16, QChar(0xFF)));
    QCOMPARE(grid.model.data(grid.model.index(rows - 2, 16)).toString(), QString(16, QChar(0xFF)));
}

void TestHexGrid::byteTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("character");

    // The first three rows pin the boundary: bytes up to 0x14 show as a dot, 0x15 is the first to
    // keep its own character.
    QTest::newRow("0x00 is a dot") << 0x00 << "00" << ".";
    QTest::newRow("0x14 is a dot") << 0x14 << "14" << ".";
    QTest::newRow("0x15 is itself") << 0x15 << "15" << QString(QChar(0x15));
    QTest::newRow("0x20 is a space") << 0x20 << "20" << " ";
    QTest::newRow("0x41 is A") << 0x41 << "41" << "A";
    QTest::newRow("0x80 is itself, though drawn otherwise") << 0x80 << "80" << QString(QChar(0x80));
    QTest::newRow("0xFF is Latin-1") << 0xFF << "FF" << QString(QChar(0xFF));
}

void TestHexGrid::byteTexts()
{
    QFETCH(int, value);
    QFETCH(QString, hex);
    QFETCH(QString, character);

    Grid grid(0x41);
    (*grid.image)[16 + 5] = std::uint8_t(value);
    grid.view(128);

    // Offset 21 is in grid row 21 / 16 + 1 = 2 and column 21 % 16 + 1 = 6. In the character column
    // it follows five letters and has ten behind it.
    QCOMPARE(grid.model.cellText(6, 2), hex);
    QCOMPARE(grid.model.cellText(17, 2), QString(5, u'A') + character + QString(10, u'A'));
}

void TestHexGrid::checksumCountsWholeRows()
{
    Grid grid(0);
    Image &image = *grid.image;
    // Each value is a different power of two, so the sum tells which bytes were counted: 1 + 2 + 4
    // + 8 = 15, and 31 if the next row slipped in.
    image[0] = 1;
    image[11] = 2;
    image[12] = 4;  // beyond the 12-byte chip, still in its row
    image[15] = 8;
    image[16] = 16; // the next row: not shown
    grid.view(12);
    QCOMPARE(grid.model.Checksum(), std::uint32_t(15));

    image.fill(0xFF);
    grid.view(65536);
    // 65536 * 255 is 00FF0000h, so the sum needs more than 16 bits.
    QCOMPARE(grid.model.Checksum(), std::uint32_t(65536u * 255u));
}

void TestHexGrid::selectionShowsAddressTextAndValue()
{
    Grid grid(0);
    (*grid.image)[0x12] = 0xAB;
    (*grid.image)[0x20] = 7;
    grid.view(128);

    // Column 3 of row 2 is offset 16 + 2 = 12h. The text gives the address, then the value in hex
    // and in decimal: AB = 171.
    QCOMPARE(grid.model.selectionText(3, 2), QStringLiteral(" 0012h : AB = 171"));
    QCOMPARE(grid.model.selectionText(1, 1), QStringLiteral(" 0000h : 00 = 0"));
    // The character column names its own row's first address and shows
    // the row's characters.
    QCOMPARE(grid.model.selectionText(17, 2),
             QStringLiteral(" 0010h : ") + QString(2, u'.') + QString(QChar(0xAB)) + QString(13, u'.'));
    // Past the chip (the last row of a 12-byte chip) nothing is named.
    grid.view(12);
    // Column 12 is offset 11, the chip's last byte. Column 13 is offset 12, equal to the buffer
    // size, and already gives an empty text although the row goes on.
    QCOMPARE(grid.model.selectionText(12, 1), QStringLiteral(" 000Bh : 00 = 0"));
    QCOMPARE(grid.model.selectionText(13, 1), QString());
    QCOMPARE(grid.model.selectionText(16, 1), QString());
}

void TestHexGrid::lastCharacterCellOfTheFullImageReadsNothingBeyond()
{
    // The image sits in front of other memory here: a read of byte 0x10000
    // would find the 0x99 of the shadow image and show " = 153".
    auto buffer = std::make_unique<ImageBuffer>();
    buffer->BinCode.fill(0x41);
    buffer->ShadowCode.fill(0x99);
    std::int32_t size = 65536;
    HexGridModel model(buffer->BinCode, size);
    model.redrawImage();

    // Row 4096 starts at 4095 * 16 = FFF0h. Column 17 counted as one more byte would be FFF0h + 16
    // = 10000h, just past the image.
    QCOMPARE(model.selectionText(17, 4096), QStringLiteral(" FFF0h : ") + QString(16, u'A'));
    QCOMPARE(model.selectionText(16, 4096), QStringLiteral(" FFFFh : 41 = 65"));
}

void TestHexGrid::smallerChipDropsRows()
{
    Grid grid;
    grid.view(65536);
    QCOMPARE(grid.model.rowCount(), 4096);
    (*grid.image)[200] = 0;
    grid.view(128);
    QCOMPARE(grid.model.rowCount(), 8);
    // Row 9 existed in the 64 KiB view; after the change it has to read as empty, not as its
    // former address.
    QCOMPARE(grid.model.cellText(0, 9), QString());
    // The zero at offset 200 lies past the 128 bytes, so it must not lower the sum.
    QCOMPARE(grid.model.Checksum(), std::uint32_t(128 * 255));
}

// Qt's item views take typed characters as a search and jump to a matching cell. Every byte cell
// here reads "45", so typing "4" would find a match in the next row if that search were active.
void TestHexGrid::typingDoesNotMoveTheSelection()
{
    Grid grid(0x45);
    grid.view(256);
    QList<QPair<int, int>> selected;
    HexGridView view(&grid.model, [&selected](int c, int r) { selected.append({c, r}); });
    view.show();
    view.selectCell(6, 1);
    // Drops anything selectCell() reported, so that the list holds only what the keys cause.
    selected.clear();
    QTest::keyClicks(&view, QStringLiteral("4E"));
    QVERIFY(selected.isEmpty());
    // Grid cell (6, 1) is row 0, column 5 for Qt.
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(view.currentIndex().column(), 5);
    // The arrow key still moves one row down and is reported once, which also shows that the empty
    // list above was not due to a dead callback.
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(selected, (QList<QPair<int, int>>{{6, 2}}));
}

void TestHexGrid::characterColumnFitsAndShowsEveryByte_data()
{
    QTest::addColumn<int>("value");
    // Wide letters, wide Latin-1 letters, and bytes without a glyph.
    for (const int value : {0x40, 0x4D, 0x57, 0x6D, 0xA9, 0xBE, 0xC6, 0xD0, 0xE6, 0xFF, 0x15, 0x1F, 0x7F, 0x80, 0x9F, 0xAD})
        QTest::addRow("0x%02X", value) << value;
    // Which byte is widest depends on the font, so -1 tells the test to find it at run time.
    QTest::newRow("the widest byte") << -1;
}

// A row of sixteen equal bytes, as the grid draws it: it fits the 140-pixel
// column with the cell's margins, and every character drawn has a glyph.
void TestHexGrid::characterColumnFitsAndShowsEveryByte()
{
    QFETCH(int, value);
    Grid grid(0x20);
    HexGridView view(&grid.model, {});
    const QFontMetrics metrics(view.font());
    const auto drawn = [&](int byte) {
        // Widths are taken from the text after substitution, since that is what gets painted.
        return CharColumnDelegate::drawableText(QString(16, QChar(char16_t(byte))), view.font());
    };
    if (value < 0) {
        value = 0x15;
        for (int byte = 0x15; byte <= 0xFF; ++byte) {
            if (metrics.horizontalAdvance(drawn(byte)) > metrics.horizontalAdvance(drawn(value)))
                value = byte;
        }
    }
    // Offsets 16 to 31 are exactly grid row 2; the other rows stay blanks.
    std::fill(grid.image->begin() + 16, grid.image->begin() + 32, std::uint8_t(value));
    grid.view(256);
    view.resize(700, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QString text = grid.model.cellText(17, 2);
    // The model hands out the byte's own character even when the font cannot draw it; the
    // substitute comes in only through drawableText().
    QCOMPARE(text, QString(16, QChar(char16_t(value))));
    const QString shown = CharColumnDelegate::drawableText(text, view.font());
    for (const QChar c : shown) {
        // A control character is refused even if the font claims to have it.
        QVERIFY2(metrics.inFont(c) && c.category() != QChar::Other_Control, qPrintable(QString::number(c.unicode(), 16)));
        QVERIFY(c == QChar(char16_t(value)) || c == CharColumnDelegate::kSubstitute);
    }

    // Measured: the text and the margins on both sides within the column.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    QCOMPARE(view.columnWidth(16), 140);
    const int width = metrics.horizontalAdvance(shown);
    QVERIFY2(width + 2 * margin <= 140, qPrintable(QStringLiteral("%1 pixels wide").arg(width)));

    // Rendered: ink in the cell, none in its right margin, where a cut-off
    // row would run into the edge.
    const QRect cell = view.visualRect(grid.model.index(1, 16));
    const QImage image = view.viewport()->grab().toImage();
    // Stays -1 when no dark pixel is found, so a blank cell fails the first check below.
    int rightmostInk = -1;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                rightmostInk = std::max(rightmostInk, x);
        }
    }
    QVERIFY(rightmostInk > cell.left());
    QVERIFY2(rightmostInk < cell.right() - margin, qPrintable(QStringLiteral("ink at %1 in %2..%3")
                                                                 .arg(rightmostInk).arg(cell.left()).arg(cell.right())));
}

// The test class is declared in this source file, so moc's output has to be included here, after
// the class.
QTEST_MAIN(TestHexGrid)
#include "tst_hexgrid.moc"
