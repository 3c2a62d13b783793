// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridBench.h"


#include "chips/ChipParams.h"
#include "image/ImageLoader.h"
#include "ui/grid/HexGridModel.h"
#include "ui/grid/HexGridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdlib>
#include <variant>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Times the hex grid's redraw and the loading of an Intel HEX file, each beside a figure to judge
// it by. Both work on the same generated 64 KiB image: the grid shows it, and hexFileOf turns it
// into the file that the loader reads. medianSeconds does the timing, so a single slow run does
// not decide a result.
constexpr double kHexLoadBudgetSeconds = 0.1;

// The median of a few runs, in seconds.
double medianSeconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    // The middle one of the sorted times: index 4 of 9, index 1 of 3. `runs` must be at least 1.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QByteArray hexFileOf(const Image &image)
{
    QByteArray text;
    for (int address = 0; address < kImageSize; address += 16) {
        QByteArray record = QByteArray::number(16, 16).rightJustified(2, '0')
                            + QByteArray::number(address, 16).rightJustified(4, '0') + "00";
        // The checksum brings the sum of all the record's bytes to 0 modulo 256. In the bench's
        // first record the sum is 16 + 1560 = 0x628, so the last byte is 0x100 - 0x28 = 0xD8. The
        // outer mask turns 0x100 into 0 when the low byte is already 0.
        int sum = 16 + (address >> 8) + (address & 0xFF);
        for (int i = 0; i < 16; ++i) {
            const int b = image[static_cast<std::size_t>(address + i)];
            record += QByteArray::number(b, 16).rightJustified(2, '0');
            sum += b;
        }
        record += QByteArray::number((0x100 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0');
        text += ':' + record.toUpper() + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

} // namespace

std::vector<GridBenchRow> gridBench()
{
    std::vector<GridBenchRow> rows;
    auto image = std::make_unique<ImageBuffer>();
    for (int i = 0; i < kImageSize; ++i)
        image->BinCode[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13);
    const std::int32_t bufferSize = kImageSize;

    HexGridModel model(image->BinCode, bufferSize);
    HexGridView view(&model, [](int, int) {});
    view.resize(630, 300);
    view.show();
    QApplication::processEvents(); // the first exposure, so that repaints draw
    // The redraw as the user gets it: model reset, checksum and the painting
    // of the rows in view.
    const double redraw = medianSeconds(9, [&] {
        view.redrawImage();
        // repaint() draws before it returns; update() would only post the painting and leave it
        // out of the time.
        view.viewport()->repaint();
    });

    // The time includes building and destroying the table with its items. It is never shown, so no
    // painting is counted.
    const double filled = medianSeconds(3, [&] {
        QTableWidget table(model.gridRowCount(), HexGridModel::kGridColumns);
        for (int r = 0; r < model.gridRowCount(); ++r)
            for (int c = 0; c < HexGridModel::kGridColumns; ++c)
                table.setItem(r, c, new QTableWidgetItem(model.cellText(c, r)));
    });
    rows.push_back({QStringLiteral("redrawImage 64 KiB (reset, checksum, repaint)"), redraw, filled,
                    QStringLiteral("QTableWidget")});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.hex"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(hexFileOf(image->BinCode));
        // Closed here so that the bytes are written out before the loader opens the same path.
        file.close();
    }
    const double load = medianSeconds(9, [&] {
        if (!std::holds_alternative<LoadedImage>(loadImageFile(path, ImageFormat::IntelHex, kImageSize)))
            std::abort(); // the bench's own file must load
    });
    rows.push_back({QStringLiteral("load a 64 KiB HEX file"), load, kHexLoadBudgetSeconds, QStringLiteral("budget")});
    return rows;
}
