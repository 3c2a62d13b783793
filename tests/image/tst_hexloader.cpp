// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixture.h"

#include "messages/HexFaultText.h"
#include "image/HexRecords.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>

// Outcomes of a HEX load as the user sees them.
enum class Outcome { Loaded, AddressError, NotHex };
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(HexFault)

// Every field, so that a failed comparison shows what the reader found.
char *toString(const HexFault &f)
{
    return QTest::toString(QStringLiteral("kind %1 line %2 column %3 character 0x%4 length %5 expected %6 "
                                          "checksum 0x%7 sum 0x%8")
                               .arg(int(f.kind))
                               .arg(f.line)
                               .arg(f.column)
                               .arg(f.character, 0, 16)
                               .arg(f.length)
                               .arg(f.expected)
                               .arg(f.checksum, 0, 16)
                               .arg(f.sum, 0, 16));
}

class TestHexLoader : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void hexCharValue_data();
    void hexCharValue();
    void wholeChipImage();
};

namespace {

const QByteArray kRecord = ":0300300002337A1E\r\n"; // 02 33 7A at 0x30
const QByteArray kEnd = ":00000001FF\r\n";
const QByteArray kAt30 = QByteArray::fromHex("02337A");

// The table's rows by outcome. A damaged file carries the fault the
// reader must find in it.
void loaded(const char *name, const QByteArray &content, int bufferSize, int at, const QByteArray &bytes,
            bool checksums = true, const QString &overlap = {})
{
    QTest::newRow(name) << content << bufferSize << checksums << Outcome::Loaded << at << bytes << HexFault{} << overlap;
}

void addressError(const char *name, const QByteArray &content, int bufferSize)
{
    QTest::newRow(name) << content << bufferSize << true << Outcome::AddressError << 0 << QByteArray() << HexFault{}
                        << QString();
}

void damaged(const char *name, const QByteArray &content, const HexFault &fault, bool checksums = true)
{
    QTest::newRow(name) << content << 128 << checksums << Outcome::NotHex << 0 << QByteArray() << fault << QString();
}

HexFault at(HexFault::Kind kind, int line)
{
    HexFault fault;
    fault.kind = kind;
    fault.line = line;
    return fault;
}

// A character that is not where a record wants it: the start code, or a
// hex digit at `column`.
HexFault character(HexFault::Kind kind, int line, int column, char c)
{
    HexFault fault = at(kind, line);
    fault.column = column;
    fault.character = std::uint8_t(c);
    return fault;
}

// A record of `length` characters where its count makes `expected` (0: no
// count read), cut by a line end or the end of the file, or too long.
HexFault length(HexFault::Kind kind, int line, int length, int expected)
{
    HexFault fault = at(kind, line);
    fault.length = length;
    fault.expected = expected;
    return fault;
}

HexFault checksum(int line, int checksum, int sum)
{
    HexFault fault = at(HexFault::Checksum, line);
    fault.checksum = checksum;
    fault.sum = sum;
    return fault;
}

} // namespace

void TestHexLoader::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("checksums");   // false: wrong checksums pass
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("at");           // where the loaded bytes start
    QTest::addColumn<QByteArray>("bytes"); // the loaded bytes; 0xFF elsewhere
    QTest::addColumn<HexFault>("fault");   // what makes a file damaged
    QTest::addColumn<QString>("overlap");  // the line said after the load of records that overwrite each other

    using enum HexFault::Kind;
    const QByteArray none;

    // What files may rely on: any of three line ends, either letter case,
    // records in any order, a later record overwriting an earlier one, and
    // nothing after the end record read.
    loaded("two records, CR LF", kRecord + kEnd, 128, 0x30, kAt30);
    loaded("LF line ends", ":0300300002337A1E\n:00000001FF\n", 128, 0x30, kAt30);
    loaded("CR line ends", ":0300300002337A1E\r:00000001FF\r", 128, 0x30, kAt30);
    loaded("line ends mixed", ":0300300002337A1E\r:01003000448B\n:00000001FF\r\n", 128, 0x30,
           QByteArray::fromHex("44337A"), true,
           "文件中有 1 个地址被后面的记录写入了不同的字节（已按后面的记录载入）：最先是 0030h，第 1 行写入 02，第 2 行写入 44");
    loaded("lower-case digits", ":0300300002337a1e\r\n:00000001ff\r\n", 128, 0x30, kAt30);
    loaded("a later record overwrites", kRecord + ":010031005579\r\n" + kEnd, 128, 0x30,
           QByteArray::fromHex("02557A"), true,
           "文件中有 1 个地址被后面的记录写入了不同的字节（已按后面的记录载入）：最先是 0031h，第 1 行写入 33，第 2 行写入 55");
    loaded("a later record repeats the same bytes", kRecord + ":01003100339B\r\n" + kEnd, 128, 0x30,
           QByteArray::fromHex("02337A"));
    loaded("records in any order", ":010031005579\r\n:01001000559A\r\n" + kEnd, 128, 0x10,
           QByteArray::fromHex("55") + QByteArray(0x20, '\xFF') + QByteArray::fromHex("55"));
    loaded("end record with checksum, no line end", kRecord + ":00000001FF", 128, 0x30, kAt30);
    loaded("anything after the end record", kRecord + kEnd + "garbage\r\n:0300300002337A00\r\n", 128, 0x30, kAt30);
    loaded("0x1A after the end record", kRecord + ":00000001FF\x1A", 128, 0x30, kAt30);

    // The damaged records of the issue: each made the loader store bytes.
    damaged("one address digit missing, CR LF: loaded at 0", ":030000002337A1E\r\n" + kEnd,
            length(TooShort, 1, 16, 17));
    damaged("one data digit missing, LF", ":0300300002337A1\n" + kEnd, length(TooShort, 1, 16, 17));
    damaged("checksum never checked", ":0300300002337A00\r\n" + kEnd, checksum(1, 0x00, 0xE2));
    damaged("a non-hex character counted as 0", ":03003000023G7A1E\r\n" + kEnd, character(NotHexDigit, 1, 13, 'G'));
    damaged("file cut inside a record", ":01001000559A\r\n:03003000023", length(CutByEnd, 2, 12, 17));
    damaged("type G1 is no end record", kRecord + ":000000G1FF\r\n:0100000055AA\r\n",
            character(NotHexDigit, 2, 8, 'G'));
    damaged("type 0G is no data record", ":0200000G1122CB\r\n" + kEnd, character(NotHexDigit, 1, 9, 'G'));
    damaged("a colon inside a record", ":0300300002:37A1E\r\n" + kEnd, character(NotHexDigit, 1, 12, ':'));
    damaged("wrong checksum of the end record", kRecord + ":00000001FE\r\n", checksum(2, 0xFE, 0x01));
    damaged("wrong checksum of an address record", ":020000040000FB\r\n" + kRecord + kEnd,
            checksum(1, 0xFB, 0x06));
    damaged("line end inside the count", ":0\r\n" + kEnd, length(TooShort, 1, 2, 0));
    damaged("a byte more than the count", ":0200300002337A1E\r\n" + kEnd, length(TooLong, 1, 17, 15));

    // A wrong checksum may be let pass; digits and structure may not.
    loaded("wrong checksum, checksums not checked", ":0300300002337A00\r\n:00000001FE\r\n", 128, 0x30, kAt30,
           false);
    damaged("non-hex checksum, checksums not checked", ":0300300002337AXX\r\n" + kEnd,
            character(NotHexDigit, 1, 16, 'X'), false);
    damaged("digit missing, checksums not checked", ":030000002337A1E\r\n" + kEnd, length(TooShort, 1, 16, 17),
            false);

    // Not HEX at all, or not laid out as records.
    damaged("no end record", kRecord, at(NoEndRecord, 2));
    damaged("empty file", QByteArray(), at(NoEndRecord, 1));
    damaged("blank line", kRecord + "\r\n" + kEnd, character(NoColon, 2, 1, '\r'));
    damaged("blank line, LF", ":0300300002337A1E\n\n:00000001FF\n", character(NoColon, 2, 1, '\n'));
    damaged("LF CR is two line ends", ":0300300002337A1E\n\r:00000001FF\n", character(NoColon, 2, 1, '\r'));
    damaged("blank before the colon", " " + kRecord + kEnd, character(NoColon, 1, 1, ' '));
    damaged("blank at the end of a line", ":0300300002337A1E \r\n" + kEnd, length(TooLong, 1, 18, 17));
    damaged("byte-order mark", "\xEF\xBB\xBF" + kRecord + kEnd, character(NoColon, 1, 1, '\xEF'));
    damaged("records without line end", ":0300300002337A1E:00000001FF\r\n", length(TooLong, 1, 28, 17));
    damaged("plain text", "hello\r\n", character(NoColon, 1, 1, 'h'));

    // Address records: a segment record (02) sets the base to its value x 16,
    // a linear one (04) to its value x 65536; each later data record goes to
    // base + offset, checked against the chip. Start-address records are
    // skipped.
    const QByteArray segment1 = ":020000020001FB\r\n"; // base 0x10
    const QByteArray atZero = ":0300000002337A4E\r\n"; // 02 33 7A at offset 0
    loaded("type 04, linear 0", ":020000040000FA\r\n" + kRecord + kEnd, 128, 0x30, kAt30);
    addressError("type 04, linear 1, 128 bytes", ":020000040001F9\r\n" + kRecord + kEnd, 128);
    addressError("type 04, linear 1, 64 KiB", ":020000040001F9\r\n" + kRecord + kEnd, 65536);
    loaded("type 02, segment 0", ":020000020000FC\r\n" + kRecord + kEnd, 128, 0x30, kAt30);
    loaded("type 02, segment 1: offset 0 loads at 0x10", segment1 + atZero + kEnd, 128, 0x10, kAt30);
    loaded("type 02, base holds for later records", segment1 + atZero + ":01002000449B\r\n" + kEnd, 128, 0x10,
           kAt30 + QByteArray(0x30 - 0x13, '\xFF') + "\x44");
    addressError("type 02, base + offset beyond 128 bytes", segment1 + ":01007000117E\r\n" + kEnd, 128);
    loaded("type 02, segment 0x0FFF, last byte of 64 KiB", ":020000020FFFEE\r\n:01000F0011DF\r\n" + kEnd, 65536,
           0xFFFF, QByteArray::fromHex("11"));
    addressError("type 02, segment 0x0FFF, two bytes, 64 KiB", ":020000020FFFEE\r\n:02000F001122BC\r\n" + kEnd,
                 65536);
    addressError("type 02, segment 0x1000", ":020000021000EC\r\n" + kRecord + kEnd, 65536);
    loaded("type 04 after type 02 sets a new base", segment1 + ":020000040000FA\r\n" + kRecord + kEnd, 128, 0x30,
           kAt30);
    loaded("address records with no data after them", segment1 + ":020000021000EC\r\n:020000040001F9\r\n" + kEnd,
           128, 0, none);
    damaged("address record cut short by the end of the file", ":0200000400", length(CutByEnd, 1, 11, 15));
    loaded("type 03 skipped", ":0400000300001234B3\r\n" + kRecord + kEnd, 128, 0x30, kAt30);
    loaded("type 05 skipped", ":04000005000000CD2A\r\n" + kRecord + kEnd, 128, 0x30, kAt30);
    // No record type beyond 05 has a meaning; an end record has no data.
    HexFault type06 = at(UnknownType, 1);
    type06.type = 0x06;
    damaged("type 06 is no Intel HEX record", ":020010061122B5\r\n" + kEnd, type06);
    HexFault typeFF = at(UnknownType, 2);
    typeFF.type = 0xFF;
    damaged("type FF is no Intel HEX record", kRecord + ":000000FF01\r\n" + kEnd, typeFF);
    HexFault endWithData = at(EndWithData, 2);
    endWithData.count = 2;
    damaged("an end record carrying data", kRecord + ":020000011122CA\r\n", endWithData);
    // An address record carries two bytes, a start record four: a record of
    // another length is damaged, however intact its sum.
    const auto valueLength = [](int line, int type, int count, int wanted) {
        HexFault fault = at(ValueLength, line);
        fault.type = type;
        fault.count = count;
        fault.wanted = wanted;
        return fault;
    };
    damaged("type 04 with 3 bytes", ":03000004000001F8\r\n" + kRecord + kEnd, valueLength(1, 0x04, 3, 2));
    damaged("type 04 with none", kRecord + ":00000004FC\r\n" + kEnd, valueLength(2, 0x04, 0, 2));
    damaged("type 02 with 1 byte", ":0100000201FC\r\n" + kRecord + kEnd, valueLength(1, 0x02, 1, 2));
    damaged("type 03 with 2 bytes", kRecord + ":020000031234B5\r\n" + kEnd, valueLength(2, 0x03, 2, 4));
    damaged("type 05 with 8 bytes", kRecord + ":080000050000000000001234AD\r\n" + kEnd,
            valueLength(2, 0x05, 8, 4));

    loaded("last address of 128 bytes", ":01007F00116F\r\n" + kEnd, 128, 0x7F, QByteArray::fromHex("11"));
    addressError("0x007F, two bytes, 128 bytes", ":02007F0011224C\r\n" + kEnd, 128);
    addressError("0x000C on the 12-byte chip", ":01000C00AA49\r\n" + kEnd, 12);
    loaded("0xFFFF, one byte, 64 KiB", ":01FFFF0011F0\r\n" + kEnd, 65536, 0xFFFF, QByteArray::fromHex("11"));
    addressError("0xFFFF, two bytes, 64 KiB", ":02FFFF001122CD\r\n" + kEnd, 65536);

    // Where the file ends: a 0x1A byte ends it where it stands.
    damaged("ends before a data byte", ":030030000233", length(CutByEnd, 1, 13, 17));
    damaged("ends inside the checksum", ":0300300002337A1", length(CutByEnd, 1, 16, 17));
    damaged("ends after CR of the last record", ":0300300002337A1E\r", at(NoEndRecord, 2));
    damaged("0x1A for the colon", "\x1A" + kRecord + kEnd, at(NoEndRecord, 1));
    damaged("0x1A in the count", ":0\x1A" "300300002337A1E\r\n" + kEnd, length(CutByEnd, 1, 2, 0));
    damaged("0x1A in the address", ":0300\x1A" "300002337A1E\r\n" + kEnd, length(CutByEnd, 1, 5, 17));
    damaged("0x1A in the type", ":0300300\x1A" "0002337A1E\r\n" + kEnd, length(CutByEnd, 1, 8, 17));
    damaged("0x1A for a data byte", ":0300300002\x1A" "337A1E\r\n" + kEnd, length(CutByEnd, 1, 11, 17));
    damaged("0x1A for the checksum", ":0300300002337A\x1A" "1E\r\n" + kEnd, length(CutByEnd, 1, 15, 17));
}

void TestHexLoader::load()
{
    QFETCH(QByteArray, content);
    QFETCH(int, bufferSize);
    QFETCH(bool, checksums);
    QFETCH(Outcome, outcome);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QFETCH(HexFault, fault);
    QFETCH(QString, overlap);

    // What the reader finds in the file, for the command line's message.
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const std::optional<HexFault> found = findHexFault(buffer, checksums);
    QCOMPARE(found.has_value(), outcome == Outcome::NotHex);
    if (found)
        QCOMPARE(*found, fault);

    // A file that is not HEX is tried with both answers to the question.
    const QList<bool> answers = outcome == Outcome::NotHex ? QList<bool>{false, true} : QList<bool>{false};
    for (const bool yes : answers) {
        FileFixture f(bufferSize);
        const QString path = f.write("data.hex", content);
        f.windows.answers = {yes};
        f.files.setHexChecksumsChecked(checksums);
        f.files.loadHexFile(path);

        // The question names the damaged line and what is wrong there.
        const QString question =
            "ask " + path + "\r" + Text(TextKey::SAskOpenAsBin) + "\r" + hexFaultLine(fault, Language::Chinese);
        switch (outcome) {
        case Outcome::Loaded:
            QCOMPARE(f.windows.log, loadedLog(path)
                                        + (overlap.isEmpty() ? QStringList()
                                                             : QStringList{"message 信　息|" + path + "\r" + overlap}));
            QVERIFY(f.image->BinCode == filledImage(at, bytes));
            break;
        case Outcome::AddressError:
            QCOMPARE(f.windows.log, QStringList({"error " + path + "\r" + Text(TextKey::SHexAddressBeyondChip), "redraw"}));
            QVERIFY(f.image->BinCode == f.before);
            break;
        case Outcome::NotHex:
            if (yes) {
                // Taken as raw bytes by the binary loader.
                QCOMPARE(f.windows.log, QStringList{question} + loadedLog(path));
                QVERIFY(f.image->BinCode == filledImage(0, content.left(bufferSize)));
            } else {
                QCOMPARE(f.windows.log, QStringList({question, "redraw"}));
                QVERIFY(f.image->BinCode == f.before);
            }
            break;
        }
        // Every load leaves the image from before it in the shadow.
        QVERIFY(f.image->ShadowCode == f.before);
    }
}

void TestHexLoader::hexCharValue_data()
{
    QTest::addColumn<char>("c");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << '0' << 0;
    QTest::newRow("9") << '9' << 9;
    QTest::newRow("A") << 'A' << 10;
    QTest::newRow("F") << 'F' << 15;
    QTest::newRow("a") << 'a' << 10;
    QTest::newRow("f") << 'f' << 15;
    QTest::newRow("G") << 'G' << 0;
    QTest::newRow("g") << 'g' << 0;
    QTest::newRow("/ before 0") << '/' << 0;
    QTest::newRow(": after 9") << ':' << 0;
    QTest::newRow("@ before A") << '@' << 0;
    QTest::newRow("blank") << ' ' << 0;
    QTest::newRow("0x1A") << '\x1A' << 0;
    QTest::newRow("0xB0") << char(0xB0) << 0;
}

void TestHexLoader::hexCharValue()
{
    QFETCH(char, c);
    QFETCH(int, value);
    QCOMPARE(int(HexCharValue(c)), value);
}

// A full 64 KiB chip written as 4096 records of 16 bytes with real
// checksums loads byte for byte, and quickly.
void TestHexLoader::wholeChipImage()
{
    const Image expected = filePattern(7);
    QByteArray text;
    for (int address = 0; address < kImageSize; address += 16) {
        QByteArray record(1, char(16));
        record += char(address >> 8);
        record += char(address & 0xFF);
        record += char(0);
        record += QByteArray(reinterpret_cast<const char *>(expected.data()) + address, 16);
        int sum = 0;
        for (char c : record)
            sum += std::uint8_t(c);
        record += char(-sum & 0xFF);
        text += ':' + record.toHex().toUpper() + "\r\n";
    }
    text += kEnd;

    FileFixture f(kImageSize);
    const QString path = f.write("whole.hex", text);
    QElapsedTimer timer;
    timer.start();
    f.files.loadHexFile(path);
    qInfo("64 KiB HEX image (%lld bytes of text) loaded in %lld ms", qlonglong(text.size()), qlonglong(timer.elapsed()));
    QCOMPARE(f.windows.log, loadedLog(path));
    QVERIFY(f.image->BinCode == expected);
}

QTEST_GUILESS_MAIN(TestHexLoader)
#include "tst_hexloader.moc"
