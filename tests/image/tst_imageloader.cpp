// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/FileFormatRule.h"
#include "image/ImageLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Checks how image files are recognised and loaded, as Intel HEX or plain binary, by content, by
// name or by a forced format. Helper functions build HEX text record by record, so a row can state
// its input as offsets and data bytes and have the checksum worked out. A load gives a LoadResult
// holding either a LoadedImage or a LoadRefusal, and describe turns both into one line that tests
// compare or print. The tests then go through overlapping records, refusals, unreadable files, the
// map of defined addresses and binary input.
Q_DECLARE_METATYPE(ImageFormat)
Q_DECLARE_METATYPE(LoadRefusal::Kind)
Q_DECLARE_METATYPE(HexFault::Kind)

class TestImageLoader : public QObject {
    Q_OBJECT
private slots:
    void detectsByContent_data();
    void detectsByContent();
    void formatForName_data();
    void formatForName();
    void formatToLoad_data();
    void formatToLoad();
    void overlapsReported_data();
    void overlapsReported();
    void refusals_data();
    void refusals();
    void unreadable_data();
    void unreadable();
    void definedAddresses_data();
    void definedAddresses();
    void binary_data();
    void binary();
};

namespace {

const QByteArray kEnd = ":00000001FF\r\n";

// One record with its checksum; `checksumError` is added to the right one.
QByteArray record(int type, int offset, const QByteArray &data, int checksumError = 0)
{
    // Byte order is count, offset high and low, type, data, checksum. The count and each offset
    // half take one byte, so data must stay within 255 bytes and the offset within 0xFFFF.
    QByteArray bytes;
    bytes += char(data.size());
    bytes += char(offset >> 8);
    bytes += char(offset & 0xFF);
    bytes += char(type);
    bytes += data;
    int sum = 0;
    for (const char c : bytes)
        sum += std::uint8_t(c);
    // The checksum brings the sum of the record's bytes to 0 modulo 256. For one byte 0x55 at
    // offset 0 the sum is 0x56, so it is 0xAA; an error of 1 makes it 0xAB.
    bytes += char((-sum + checksumError) & 0xFF);
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

// A string literal passed as bytes ends at its first zero byte, so data containing 0x00 needs a
// QByteArray of given length.
QByteArray data(int offset, const QByteArray &bytes, int checksumError = 0)
{
    return record(0x00, offset, bytes, checksumError);
}

// A linear (04) or segment (02) address record setting the base.
QByteArray linear(int value)
{
    // Padded to four digits so that the data is two bytes, high byte first: 1 becomes 0001. A
    // linear base counts in units of 0x10000, so linear(1) means 0x10000.
    return record(0x04, 0, QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')));
}

// A segment base counts in units of 16: segment(8) puts offset 0 at address 0x80.
QByteArray segment(int value)
{
    return record(0x02, 0, QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')));
}

// A HEX file giving every address from `from` up to `to` (not included)
// the low byte of its address, 16 bytes to a record.
QByteArray ramp(int from, int to)
{
    QByteArray text;
    for (int at = from; at < to; at += 16) {
        QByteArray bytes;
        // The last record is cut short at `to`: ramp(0, 255) ends with 15 bytes at 0xF0.
        for (int i = at; i < std::min(at + 16, to); ++i)
            bytes += char(i & 0xFF);
        text += data(at, bytes);
    }
    return text + kEnd;
}

// What a load came to, in a form that shows what differs when a
// comparison fails.
QString describe(const LoadResult &result)
{
    if (const auto *loaded = std::get_if<LoadedImage>(&result))
        return QStringLiteral("loaded, %1 addresses defined").arg(loaded->definedCount());
    const LoadRefusal &refused = std::get<LoadRefusal>(result);
    // No default branch, so a compiler can point out a kind added later; the empty string below is
    // reached only by a value outside those listed.
    switch (refused.kind) {
    case LoadRefusal::Damaged:
        return QStringLiteral("damaged: line %1, fault %2").arg(refused.fault.line).arg(int(refused.fault.kind));
    case LoadRefusal::BeyondChip:
        return QStringLiteral("beyond the chip at 0x%1").arg(refused.address, 0, 16);
    case LoadRefusal::Unreadable:
        return QStringLiteral("unreadable: %1").arg(refused.reason);
    }
    return {};
}

// Must keep the wording of describe, since the refusal rows compare the two as strings. The same
// holds for beyond.
QString damaged(int line, HexFault::Kind kind)
{
    return QStringLiteral("damaged: line %1, fault %2").arg(line).arg(int(kind));
}

// The address is 64 bits wide because linear bases reach 0xFFFF0000, past a signed 32-bit int.
QString beyond(qint64 address)
{
    return QStringLiteral("beyond the chip at 0x%1").arg(address, 0, 16);
}


QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // The QFile closes as it goes out of scope here, so the bytes are written out before a loader
    // opens the path.
    return path;
}

} // namespace

void TestImageLoader::detectsByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<int>("firstByte"); // at address 0: tells which loader ran

    // Byte 0 tells the loaders apart: read as HEX it is 0x55, read as binary the same text would
    // start with the colon, 0x3A.
    const QByteArray hex = data(0, "\x55") + kEnd;
    const QByteArray raw = QByteArray::fromHex("0255AA");
    QTest::newRow("HEX named .bin") << "a.bin" << hex << ImageFormat::IntelHex << 0x55;
    QTest::newRow("HEX named .ihx") << "a.ihx" << hex << ImageFormat::IntelHex << 0x55;
    QTest::newRow("HEX without extension") << "data" << hex << ImageFormat::IntelHex << 0x55;
    QTest::newRow("HEX named .hex") << "a.hex" << hex << ImageFormat::IntelHex << 0x55;
    QTest::newRow("binary named .hex") << "a.hex" << raw << ImageFormat::Binary << 0x02;
    QTest::newRow("binary named .ihx") << "a.ihx" << raw << ImageFormat::Binary << 0x02;
    // An empty file counts as binary despite its name, and address 0 shows the fill byte 0xFF.
    QTest::newRow("empty file named .hex") << "a.hex" << QByteArray() << ImageFormat::Binary << 0xFF;
    QTest::newRow("blank before the colon") << "a.hex" << " " + hex << ImageFormat::Binary << int(' ');
}

// With no format given, loadImageFile goes by content alone, so HEX in a .bin file loads as HEX
// here; formatToLoad, which also weighs the name, answers binary for it.
void TestImageLoader::detectsByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(ImageFormat, format);
    QFETCH(int, firstByte);

    QCOMPARE(detectImageFormat(content), format);
    QTemporaryDir dir;
    const LoadResult result = loadImageFile(writeFile(dir, name, content), std::nullopt, 128);
    const auto *loaded = std::get_if<LoadedImage>(&result);
    QVERIFY2(loaded, qPrintable(describe(result)));
    QCOMPARE(loaded->format, format);
    QCOMPARE(int((*loaded->bytes)[0]), firstByte);
    QCOMPARE(loaded->fileBytes, content.size());
}

// Only the last extension of the file's own name counts, in either case, and it must match whole:
// .hexx is binary, and so is a file without extension in a folder named .hex. The backslash row
// expects the same for a Windows path.
void TestImageLoader::formatForName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ImageFormat>("format");
    QTest::newRow(".hex") << "a.hex" << ImageFormat::IntelHex;
    QTest::newRow(".HEX") << "a.HEX" << ImageFormat::IntelHex;
    QTest::newRow(".ihx") << "a.ihx" << ImageFormat::IntelHex;
    QTest::newRow(".IHX") << "a.IHX" << ImageFormat::IntelHex;
    QTest::newRow(".ihex") << "a.ihex" << ImageFormat::IntelHex;
    QTest::newRow(".IHEX") << "a.IHEX" << ImageFormat::IntelHex;
    QTest::newRow(".eep") << "a.eep" << ImageFormat::IntelHex;
    QTest::newRow(".txt") << "a.txt" << ImageFormat::Binary;
    QTest::newRow(".bin.hex") << "a.bin.hex" << ImageFormat::IntelHex;
    QTest::newRow("dotted folder, .ihx file") << "d.bin/a.ihx" << ImageFormat::IntelHex;
    QTest::newRow(".bin") << "a.bin" << ImageFormat::Binary;
    QTest::newRow(".hex.bin") << "a.hex.bin" << ImageFormat::Binary;
    QTest::newRow(".hexx") << "a.hexx" << ImageFormat::Binary;
    QTest::newRow("no extension") << "data" << ImageFormat::Binary;
    QTest::newRow("folder named .hex") << "d.hex/data" << ImageFormat::Binary;
    QTest::newRow("folder named .ihx, backslash") << "C:\\d.ihx\\data" << ImageFormat::Binary;
}

void TestImageLoader::formatForName()
{
    QFETCH(QString, name);
    QFETCH(ImageFormat, format);
    QCOMPARE(imageFormatForName(name), format);
}

// The rows expect this order: a forced format wins, then .bin means binary whatever it holds, then
// a HEX extension means HEX even for damaged or empty content. Other names and standard input are
// judged by content, which must be whole HEX records up to an end record.
void TestImageLoader::formatToLoad_data()
{
    QTest::addColumn<QString>("name"); // empty: standard input
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("forced");   // -1 none, else an ImageFormat
    QTest::addColumn<ImageFormat>("format");

    const QByteArray hex = data(0, "\x55") + kEnd;
    const QByteArray wrongSum = ":0100000055AB\r\n" + kEnd;
    const QByteArray cut = ":010000005\r\n" + kEnd;       // a digit lost
    const QByteArray lfOnly = ":0100000055AA\n:00000001FF\n";  // LF line ends are whole records too
    const QByteArray noEnd = data(0, "\x55");
    const QByteArray raw = QByteArray::fromHex("3A0255AA");   // begins with the colon, is no record
    const int none = -1;
    const int bin = int(ImageFormat::Binary);
    const int ihex = int(ImageFormat::IntelHex);
    const ImageFormat H = ImageFormat::IntelHex;
    const ImageFormat B = ImageFormat::Binary;

    QTest::newRow("HEX in .hex") << "a.hex" << hex << none << H;
    QTest::newRow("HEX in .ihx") << "a.ihx" << hex << none << H;
    QTest::newRow("HEX in .ihex") << "a.ihex" << hex << none << H;
    QTest::newRow("HEX in .eep") << "a.eep" << hex << none << H;
    QTest::newRow("HEX in .txt") << "a.txt" << hex << none << H;
    QTest::newRow("HEX, no extension") << "data" << hex << none << H;
    QTest::newRow("HEX, LF line ends, in .dat") << "a.dat" << lfOnly << none << H;
    QTest::newRow("HEX on standard input") << "" << hex << none << H;
    QTest::newRow("HEX in .bin") << "a.bin" << hex << none << B;
    QTest::newRow("HEX in .BIN") << "a.BIN" << hex << none << B;
    QTest::newRow("HEX in .bin, forced HEX") << "a.bin" << hex << ihex << H;
    QTest::newRow("HEX in .hex, forced binary") << "a.hex" << hex << bin << B;
    // A wrong checksum leaves the file HEX: the loader names the record.
    QTest::newRow("wrong checksum in .dat") << "a.dat" << wrongSum << none << H;
    QTest::newRow("damaged in .hex") << "a.hex" << cut << none << H;
    QTest::newRow("damaged in .IHX") << "a.IHX" << cut << none << H;
    QTest::newRow("damaged in .eep") << "a.eep" << cut << none << H;
    // The same damaged text that stays HEX under a HEX extension becomes binary here, as the name
    // does not speak for HEX.
    QTest::newRow("damaged in .txt") << "a.txt" << cut << none << B;
    QTest::newRow("damaged on standard input") << "" << cut << none << B;
    QTest::newRow("no end record, no extension") << "data" << noEnd << none << B;
    QTest::newRow("colon then bytes in .dat") << "a.dat" << raw << none << B;
    QTest::newRow("binary in .hex") << "a.hex" << raw << none << H;
    QTest::newRow("empty .hex") << "a.hex" << QByteArray() << none << H;
    QTest::newRow("empty, no extension") << "data" << QByteArray() << none << B;
    QTest::newRow("blank before the colon in .txt") << "a.txt" << " " + hex << none << B;
}

// Rows that end as binary skip the second check: their first byte may still look like HEX, as the
// colon in the damaged rows does.
void TestImageLoader::formatToLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, forced);
    QFETCH(ImageFormat, format);
    const std::optional<ImageFormat> given = forced < 0 ? std::nullopt : std::optional(ImageFormat(forced));
    // The leading :: is needed because this slot has the same name and would hide the free
    // function.
    QCOMPARE(::formatToLoad(name, content, given), format);
    // Read from its first byte, an input that can turn out HEX is read to
    // HEX's larger limit.
    if (format == ImageFormat::IntelHex)
        QCOMPARE(formatToReadAs(name, content.left(1), given), ImageFormat::IntelHex);
}

// Writing an address twice does not refuse the file: the later byte stays, and an overlap is
// reported only where the bytes differ.
void TestImageLoader::overlapsReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("address"); // -1: no overlap reported
    QTest::addColumn<int>("earlier");
    QTest::addColumn<int>("later");
    QTest::addColumn<int>("earlierLine");
    QTest::addColumn<int>("laterLine");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("loaded"); // the byte at `address` (or 0x10) after the load

    QTest::newRow("apart") << data(0x10, "\x01\x02") + data(0x12, "\x03") + kEnd << -1 << 0 << 0 << 0 << 0 << 0 << 0x01;
    QTest::newRow("same byte again") << data(0x10, "\x01\x02") + data(0x11, "\x02") + kEnd << -1 << 0 << 0 << 0 << 0 << 0
                                     << 0x01;
    QTest::newRow("one byte over another") << data(0x10, "\x01\x02") + data(0x11, "\x07") + kEnd << 0x11 << 0x02
                                           << 0x07 << 1 << 2 << 1 << 0x07;
    // Address 0x3FFD gets 0x22 twice and does not count. 0x3FFE goes from 0x33 to 0xAA and 0x3FFF
    // from 0x44 to 0xBB, so two addresses are reported, with the first one's values.
    QTest::newRow("three of four over") << data(0x3FFC, "\x11\x22\x33\x44") + data(0x3FFD, "\x22\xAA\xBB") + kEnd
                                        << 0x3FFE << 0x33 << 0xAA << 1 << 2 << 2 << 0xAA;
    QTest::newRow("third record over the first")
        << data(0x20, "\x01") + data(0x30, "\x02") + data(0x20, "\x09") + kEnd << 0x20 << 0x01 << 0x09 << 1 << 3 << 1
        << 0x09;
    // The report keeps the first conflict, 01 against 02, while the image holds the last byte
    // written, 03.
    QTest::newRow("written three times, counted once")
        << data(0x20, "\x01") + data(0x20, "\x02") + data(0x20, "\x03") + kEnd << 0x20 << 0x01 << 0x02 << 1 << 2 << 1
        << 0x03;
    QTest::newRow("through a linear address record")
        << linear(0) + data(0x40, "\x05") + linear(0) + data(0x40, "\x06") + kEnd << 0x40 << 0x05 << 0x06 << 2 << 4 << 1
        << 0x06;
}

void TestImageLoader::overlapsReported()
{
    QFETCH(QByteArray, content);
    QFETCH(int, address);
    QFETCH(int, earlier);
    QFETCH(int, later);
    QFETCH(int, earlierLine);
    QFETCH(int, laterLine);
    QFETCH(int, addresses);
    QFETCH(int, loaded);

    const LoadResult result = loadImage(content, ImageFormat::IntelHex, kImageSize);
    const auto *image = std::get_if<LoadedImage>(&result);
    QVERIFY2(image, qPrintable(describe(result)));
    QCOMPARE(int((*image->bytes)[std::size_t(address < 0 ? 0x10 : address)]), loaded);
    if (address < 0) {
        QVERIFY(!image->overlap);
        return;
    }
    // Checked first because the dereference below needs a value; QVERIFY returns from the slot on
    // failure.
    QVERIFY(image->overlap);
    HexOverlap expected;
    expected.address = address;
    expected.earlier = std::uint8_t(earlier);
    expected.later = std::uint8_t(later);
    expected.earlierLine = earlierLine;
    expected.laterLine = laterLine;
    expected.addresses = addresses;
    QCOMPARE(*image->overlap, expected);
}

void TestImageLoader::refusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("chipSize");
    QTest::addColumn<bool>("checksums"); // false: wrong checksums pass
    QTest::addColumn<QString>("outcome");

    using enum HexFault::Kind;
    const QByteArray line1 = data(0x10, "\x11\x22");

    QTest::newRow("bad checksum on line 2")
        << line1 + data(0x20, "\x33", 1) + kEnd << 128 << true << damaged(2, Checksum);
    QTest::newRow("bad checksum of the end record")
        << line1 + ":00000001FE\r\n" << 128 << true << damaged(2, Checksum);
    QTest::newRow("no end record") << line1 + data(0x20, "\x33") << 128 << true << damaged(3, NoEndRecord);
    // 0x1A stops the reading, so the valid end record behind it does not count.
    QTest::newRow("0x1A ends the file before the end record")
        << line1 + "\x1A" + kEnd << 128 << true << damaged(2, NoEndRecord);
    QTest::newRow("file cut inside a record") << line1 + ":0100" << 128 << true << damaged(2, CutByEnd);
    // The record stops after its data byte 0x11. Letting wrong checksums pass does not excuse an
    // absent one, nor, in the next row, one that is not hex.
    QTest::newRow("a digit missing, checksums let pass")
        << ":0100100011\r\n" + kEnd << 128 << false << damaged(1, TooShort);
    QTest::newRow("a non-hex checksum, checksums let pass")
        << ":0100100011XX\r\n" + kEnd << 128 << false << damaged(1, NotHexDigit);

    // The first data byte at or past the chip's size, wherever its base
    // came from.
    QTest::newRow("a byte at the chip's size") << data(0x80, "\x11") + kEnd << 128 << true << beyond(0x80);
    // Bytes go to 0x7E, 0x7F and 0x80; the refusal names the first one outside, not the record's
    // offset.
    QTest::newRow("a record running past the chip")
        << data(0x7E, "\x11\x22\x33") + kEnd << 128 << true << beyond(0x80);
    QTest::newRow("the 12-byte chip") << data(0x0C, "\xAA") + kEnd << 12 << true << beyond(0x0C);
    QTest::newRow("a chip of no bytes") << data(0, "\xAA") + kEnd << 0 << true << beyond(0);
    // 0x10000 + 0x30 must stay 0x10030; cut to 16 bits it would land inside the chip at 0x30.
    QTest::newRow("linear base 1 on 64 KiB") << linear(1) + data(0x30, "\x11") + kEnd << kImageSize << true
                                             << beyond(0x10030);
    QTest::newRow("linear base 0xFFFF") << linear(0xFFFF) + data(0x30, "\x11") + kEnd << kImageSize << true
                                        << beyond(0xFFFF0030LL);
    QTest::newRow("segment base past 128 bytes") << segment(0x0008) + data(0, "\x11") + kEnd << 128 << true
                                                 << beyond(0x80);
    // The second byte must not wrap round to address 0.
    QTest::newRow("last byte of 64 KiB, then one more")
        << data(0xFFFF, "\x11\x22") + kEnd << kImageSize << true << beyond(0x10000);

    // Records are judged in order: whichever comes first refuses the file.
    QTest::newRow("beyond the chip before a damaged record")
        << data(0x80, "\x11") + data(0, "\x22", 1) + kEnd << 128 << true << beyond(0x80);
    QTest::newRow("a damaged record before one beyond the chip")
        << data(0, "\x22", 1) + data(0x80, "\x11") + kEnd << 128 << true << damaged(1, Checksum);
}

// One string comparison covers the kind of refusal together with its line and fault or its
// address; a load that succeeds shows up as the count of defined addresses.
void TestImageLoader::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(int, chipSize);
    QFETCH(bool, checksums);
    QFETCH(QString, outcome);
    QCOMPARE(describe(loadImage(content, std::nullopt, chipSize, checksums)), outcome);
}

void TestImageLoader::unreadable_data()
{
    QTest::addColumn<QString>("name"); // in a temporary folder, or absolute
    QTest::addColumn<bool>("isFolder");
    QTest::newRow("missing file") << "missing.hex" << false;
    QTest::newRow("folder") << "folder.bin" << true;
    // Opens, but fails at the first read: this process's memory at address 0.
    QTest::newRow("read fails") << QStringLiteral("/proc/%1/mem").arg(getpid()) << false;
    // Endless: refused once it holds more than any image file would.
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << false;
}

void TestImageLoader::unreadable()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    QTemporaryDir dir;
    // QDir::filePath returns an absolute name unchanged, which the /proc and /dev rows need;
    // QTemporaryDir::filePath does not accept one.
    const QString path = QDir(dir.path()).filePath(name);
    if (isFolder)
        QVERIFY(QDir().mkdir(path));
    // The refusal must be of the same kind with the format left open and with either one forced.
    for (const auto format : {std::optional<ImageFormat>(), std::optional(ImageFormat::IntelHex),
                              std::optional(ImageFormat::Binary)}) {
        const LoadResult result = loadImageFile(path, format, 128);
        const auto *refused = std::get_if<LoadRefusal>(&result);
        QVERIFY2(refused && refused->kind == LoadRefusal::Unreadable, qPrintable(describe(result)));
        QVERIFY(!refused->reason.isEmpty());
    }
    qInfo("%s", qPrintable(describe(loadImageFile(path, std::nullopt, 128))));
}

void TestImageLoader::definedAddresses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("chipSize");
    QTest::addColumn<bool>("checksums");
    QTest::addColumn<QList<int>>("addresses"); // the defined addresses, in order
    QTest::addColumn<QByteArray>("values");    // the byte at each of them

    const QByteArray four = QByteArray::fromHex("DEADBEEF");
    QTest::newRow("sparse: 4 bytes at 0x100")
        << data(0x100, four) + kEnd << 1024 << true << QList<int>{0x100, 0x101, 0x102, 0x103} << four;
    // 0x100 to 0x103 get DE AD BE EF, then 11 22 replaces BE EF, then 0x0FF gets 33: five
    // addresses defined by seven bytes.
    QTest::newRow("overlapping records: the later byte stays, counted once")
        << data(0x100, four) + data(0x102, QByteArray::fromHex("1122")) + data(0x0FF, "\x33") + kEnd << 1024 << true
        << QList<int>{0x0FF, 0x100, 0x101, 0x102, 0x103} << QByteArray::fromHex("33DEAD1122");
    // Defined means given by a record, not different from the fill byte 0xFF.
    QTest::newRow("0xFF bytes given are defined")
        << data(0x10, "\xFF\xFF") + kEnd << 128 << true << QList<int>{0x10, 0x11} << QByteArray("\xFF\xFF");
    QTest::newRow("segment base 0x10") << segment(1) + data(0, "\x44") + kEnd << 128 << true << QList<int>{0x10}
                                       << QByteArray("\x44");
    // Record types 03 and 05 carry start addresses and no image data, so their bytes must define
    // nothing.
    QTest::newRow("start addresses skipped")
        << record(0x03, 0, QByteArray::fromHex("00001234")) + record(0x05, 0, QByteArray::fromHex("00001234"))
               + data(0x20, "\x55") + kEnd
        << 128 << true
        << QList<int>{0x20} << QByteArray("\x55");
    QTest::newRow("address records only") << linear(0) + segment(0) + kEnd << 128 << true << QList<int>{}
                                          << QByteArray();
    QTest::newRow("end record only") << kEnd << 128 << true << QList<int>{} << QByteArray();
    // Both checksums are wrong here, the data record's by 0x5A and the end record's with FE for
    // FF.
    QTest::newRow("wrong checksum let pass")
        << data(0x30, "\x66", 0x5A) + ":00000001FE\r\n" << 128 << false << QList<int>{0x30} << QByteArray("\x66");
    QTest::newRow("nothing read after the end record")
        << data(0x30, "\x66") + kEnd + data(0x31, "\x77") + "garbage" << 128 << true << QList<int>{0x30}
        << QByteArray("\x66");

    // The whole chip, and all of it but its last address.
    QList<int> all;
    QByteArray ramped;
    for (int at = 0; at < 256; ++at) {
        all << at;
        ramped += char(at);
    }
    QTest::newRow("the whole 256-byte chip") << ramp(0, 256) << 256 << true << all << ramped;
    QTest::newRow("all but the last address")
        << ramp(0, 255) << 256 << true << all.first(255) << ramped.first(255);
    QList<int> whole;
    for (int at = 0; at < kImageSize; ++at)
        whole << at;
    QByteArray wholeValues;
    for (int at = 0; at < kImageSize; ++at)
        wholeValues += char(at & 0xFF);
    QTest::newRow("the whole 64 KiB chip") << ramp(0, kImageSize) << kImageSize << true << whole << wholeValues;
}

void TestImageLoader::definedAddresses()
{
    QFETCH(QByteArray, content);
    QFETCH(int, chipSize);
    QFETCH(bool, checksums);
    QFETCH(QList<int>, addresses);
    QFETCH(QByteArray, values);

    const LoadResult result = loadImage(content, std::nullopt, chipSize, checksums);
    const auto *loaded = std::get_if<LoadedImage>(&result);
    QVERIFY2(loaded, qPrintable(describe(result)));
    QCOMPARE(loaded->format, ImageFormat::IntelHex);
    QCOMPARE(loaded->fileBytes, content.size());
    // The map has one entry per chip address, not per image address.
    QCOMPARE(loaded->defined.size(), std::size_t(chipSize));
    // The equal count together with the loop below shows that no address outside the list is
    // defined, as the lists hold no duplicates.
    QCOMPARE(loaded->definedCount(), addresses.size());
    QCOMPARE(loaded->definesWholeChip(), addresses.size() == chipSize);
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const auto at = std::size_t(addresses[i]);
        QVERIFY2(loaded->defined[at], qPrintable(QString::number(at, 16)));
        QCOMPARE((*loaded->bytes)[at], std::uint8_t(values[i]));
    }
    QVERIFY(loaded->fillsTheRest());
}

void TestImageLoader::binary_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("chipSize");
    QTest::addColumn<bool>("forced"); // loaded as binary because asked to

    // Values run from 0 to 250, so none equals the fill byte 0xFF, and the first is 5, not a
    // colon, so detection gives binary. The period of 251 makes data shifted by 256 bytes differ.
    QByteArray pattern;
    for (int i = 0; i < 300; ++i)
        pattern += char((i * 37 + 5) % 251);
    QTest::newRow("shorter than the chip") << pattern.first(100) << 256 << false;
    QTest::newRow("as long as the chip") << pattern.first(256) << 256 << false;
    QTest::newRow("longer than the chip: cut") << pattern << 256 << false;
    QTest::newRow("empty") << QByteArray() << 256 << false;
    QTest::newRow("12-byte chip") << pattern.first(20) << 12 << false;
    // The length is given because the literal holds a zero byte. In a binary file 0x1A is data,
    // while in HEX text it ends the file.
    QTest::newRow("CR LF 0x1A 0x00 0xFF kept") << QByteArray("\r\n\x1A\x00\xFF", 5) << 256 << false;
    QTest::newRow("HEX text asked to load as binary") << data(0, "\x55") + kEnd << 128 << true;
    // The chip asks for one byte more than an image holds, so the size counts as kImageSize.
    QTest::newRow("a chip larger than the image is held to it") << pattern << kImageSize + 1 << false;
}

void TestImageLoader::binary()
{
    QFETCH(QByteArray, content);
    QFETCH(int, chipSize);
    QFETCH(bool, forced);

    const int held = std::min(chipSize, kImageSize);
    const LoadResult result =
        loadImage(content, forced ? std::optional(ImageFormat::Binary) : std::nullopt, chipSize);
    const auto *loaded = std::get_if<LoadedImage>(&result);
    QVERIFY2(loaded, qPrintable(describe(result)));
    QCOMPARE(loaded->format, ImageFormat::Binary);
    QCOMPARE(loaded->fileBytes, content.size());
    QCOMPARE(loaded->defined.size(), std::size_t(held));
    // Unlike HEX, a binary file defines the whole chip however short it is, even when empty.
    QVERIFY(loaded->definesWholeChip());
    QCOMPARE(loaded->definedCount(), held);
    const QByteArray kept = content.left(held);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(loaded->bytes->data()), kept.size()), kept);
    // After the last kept byte the image holds only fill up to its end: for 20 bytes on the
    // 12-byte chip, bytes 12 to 19 are dropped.
    QVERIFY(std::all_of(loaded->bytes->begin() + kept.size(), loaded->bytes->end(),
                        [](std::uint8_t b) { return b == kFillValue; }));
}

QTEST_GUILESS_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
