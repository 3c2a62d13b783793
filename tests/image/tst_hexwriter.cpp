// SPDX-License-Identifier: GPL-3.0-or-later
// The Intel HEX writer, the CRC-32 and the byte comparisons used to report
// on chip data.

#include "image/ByteDifferences.h"
#include "image/Crc32.h"
#include "image/ImageFiles.h"
#include "ui/presenter/FileCommands.h"
#include "image/HexWriter.h"
#include "support/RecordingWindows.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks the Intel HEX writer against fixed text and against the program's own loader, the CRC-32
// against known check values, and the two byte comparisons. Qt Test calls a test slot once for
// each row added by the slot of the same name ending in _data. The round trip goes from memory
// through saveChipData to a file and back through FileCommands into an ImageBuffer, so writer and
// reader must agree.
class TestHexWriter : public QObject {
    Q_OBJECT
private slots:
    void crcCheckValues_data();
    void crcCheckValues();
    void records_data();
    void records();
    void loadsBackToTheSameImage_data();
    void loadsBackToTheSameImage();
    void unwritableFile();
    void differences_data();
    void differences();
};

using Bytes = std::vector<std::uint8_t>;
// Lets Qt Test store Bytes in a data column; it has to stand before the first addColumn<Bytes>.
Q_DECLARE_METATYPE(Bytes)

namespace {
// The i >> 8 term keeps 256-byte pages from being equal: byte 0 is 0x00, but byte 256 is 1792 + 1,
// cut to 0x01. Data loaded one page off would therefore show.
Bytes counting(int size)
{
    Bytes bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    return bytes;
}
} // namespace

void TestHexWriter::crcCheckValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("crc");
    QTest::newRow("nothing") << QByteArray() << quint32(0);
    QTest::newRow("a") << QByteArray("a") << quint32(0xE8B7BE43);
    QTest::newRow("check string") << QByteArray("123456789") << quint32(0xCBF43926);
    QTest::newRow("sentence") << QByteArray("The quick brown fox jumps over the lazy dog") << quint32(0x414FA339);
}

void TestHexWriter::crcCheckValues()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, crc);
    QCOMPARE(crc32(reinterpret_cast<const std::uint8_t *>(data.constData()), static_cast<std::size_t>(data.size())), crc);
}

void TestHexWriter::records_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<QByteArray>("text");
    // Count 3 plus the data 1 + 2 + 3 sums to 9, and the checksum is its negative in one byte:
    // 0xF7.
    QTest::newRow("three bytes") << Bytes{1, 2, 3} << QByteArray(":03000000010203F7\n:00000001FF\n");
    // Seventeen bytes force a second record at offset 0x10. The full record sums to 16 + 16 * 255
    // = 0x1000, so its checksum is 00; the short one sums to 0x01 + 0x10 + 0x5A = 0x6B, giving 95.
    Bytes seventeen(17, 0xFF);
    seventeen[16] = 0x5A;
    QTest::newRow("a second, short record")
        << seventeen
        << QByteArray(":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n:010010005A95\n:00000001FF\n");
    QTest::newRow("nothing") << Bytes{} << QByteArray(":00000001FF\n");
}

void TestHexWriter::records()
{
    QFETCH(Bytes, data);
    QFETCH(QByteArray, text);
    QCOMPARE(intelHexText(data.data(), static_cast<int>(data.size())), text);
}

void TestHexWriter::loadsBackToTheSameImage_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("93C06, 12 bytes") << 12 << "chip.hex";
    QTest::newRow("24C02, upper-case extension") << 256 << "chip.HEX";
    QTest::newRow("24C512, the whole image") << 65536 << "chip.hex";
}

void TestHexWriter::loadsBackToTheSameImage()
{
    QFETCH(int, size);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const Bytes data = counting(size);
    saveChipData(path, data.data(), size); // a .hex or .ihx name: Intel HEX
    // Colons count records: 12 bytes need 1 and 65536 need 4096, each plus the end record. An
    // extra address record would fail this.
    QCOMPARE(intelHexText(data.data(), size).count(':'), (size + 15) / 16 + 1);

    auto image = std::make_unique<ImageBuffer>();
    ChipParams chip;
    chip.BufferSize = size;
    RecordingWindows windows;
    FileCommands files(*image, chip, windows);
    files.openFile(path);
    QVERIFY(windows.errors.empty());
    QVERIFY(windows.questions.empty());
    QVERIFY(std::equal(data.begin(), data.end(), image->BinCode.begin()));
    // Bytes past the chip's size must read 0xFF; the comparison above stops at that size.
    QVERIFY(std::all_of(image->BinCode.begin() + size, image->BinCode.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

void TestHexWriter::unwritableFile()
{
    QTemporaryDir dir;
    const Bytes data = counting(16);
    try {
        saveChipData(dir.filePath("no-folder/chip.hex"), data.data(), 16);
        QFAIL("a file in a missing folder was written");
    } catch (const SaveError &failure) {
        QVERIFY(!failure.description().isEmpty());
    }
}

void TestHexWriter::differences_data()
{
    QTest::addColumn<Bytes>("expected");
    QTest::addColumn<Bytes>("actual");
    QTest::addColumn<QString>("found"); // address:expected:actual, space-separated
    QTest::newRow("equal") << Bytes{1, 2, 3} << Bytes{1, 2, 3} << "";
    QTest::newRow("first and last") << Bytes{1, 2, 3} << Bytes{9, 2, 8} << "0:1:9 2:3:8";
    // Only the common length is compared: expected address 2 has no partner in the chip data and
    // is not reported.
    QTest::newRow("shorter chip data") << Bytes{1, 2, 3} << Bytes{1, 7} << "1:2:7";
}

void TestHexWriter::differences()
{
    QFETCH(Bytes, expected);
    QFETCH(Bytes, actual);
    QFETCH(QString, found);
    QStringList list;
    for (const ByteDifference &d : byteDifferences(expected, actual))
        list << QStringLiteral("%1:%2:%3").arg(d.address).arg(d.expected).arg(d.actual);
    QCOMPARE(list.join(u' '), found);

    // The second comparison reuses the actual column with 2 as the fill byte: {9, 2, 8} must
    // report addresses 0 and 2.
    QStringList notBlank;
    for (const ByteDifference &d : bytesNotFilled(actual, 2))
        notBlank << QString::number(d.address);
    QStringList expectedNotBlank;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != 2)
            expectedNotBlank << QString::number(i);
    }
    QCOMPARE(notBlank, expectedNotBlank);
}

QTEST_GUILESS_MAIN(TestHexWriter)
#include "tst_hexwriter.moc"
