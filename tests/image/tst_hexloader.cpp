#include "FileFixture.h"

#include <QElapsedTimer>
#include <QTest>

// Outcomes of a HEX load as the user sees them.
enum class Outcome { Loaded, AddressError, NotHex };
Q_DECLARE_METATYPE(Outcome)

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

} // namespace

void TestHexLoader::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("at");         // where the loaded bytes start
    QTest::addColumn<QByteArray>("bytes"); // the loaded bytes; 0xFF elsewhere

    using enum Outcome;
    const QByteArray none;

    QTest::newRow("two records, CR LF") << kRecord + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("wrong checksum") << QByteArray(":0300300002337A00\r\n") + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("lower-case digits") << QByteArray(":0300300002337a1e\r\n:00000001ff\r\n") << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("LF line ends") << QByteArray(":0300300002337A1E\n:00000001FF\n") << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("CR line ends") << QByteArray(":0300300002337A1E\r:00000001FF\r") << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("end record with checksum, no line end") << kRecord + ":00000001FF" << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("end record cut after its type") << kRecord + ":00000001" << 128 << NotHex << 0 << none;
    QTest::newRow("no end record") << kRecord << 128 << NotHex << 0 << none;
    QTest::newRow("empty file") << QByteArray() << 128 << NotHex << 0 << none;
    QTest::newRow("blank line") << kRecord + "\r\n" + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("blank line, LF") << QByteArray(":0300300002337A1E\n\n:00000001FF\n") << 128 << NotHex << 0 << none;
    QTest::newRow("blank before the colon") << " " + kRecord + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("blank at the end of a line") << QByteArray(":0300300002337A1E \r\n") + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + kRecord + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("records without line end") << QByteArray(":0300300002337A1E:00000001FF\r\n") << 128 << NotHex << 0 << none;
    QTest::newRow("plain text") << QByteArray("hello\r\n") << 128 << NotHex << 0 << none;

    // Address records: a segment record (02) sets the base to its value x 16,
    // a linear one (04) to its value x 65536; each later data record goes to
    // base + offset, checked against the chip. Start-address records are
    // skipped.
    const QByteArray segment1 = ":020000020001FB\r\n"; // base 0x10
    const QByteArray atZero = ":0300000002337A4E\r\n"; // 02 33 7A at offset 0
    QTest::newRow("type 04, linear 0") << ":020000040000FA\r\n" + kRecord + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("type 04, linear 1, 128 bytes") << ":020000040001F9\r\n" + kRecord + kEnd << 128 << AddressError << 0 << none;
    QTest::newRow("type 04, linear 1, 64 KiB") << ":020000040001F9\r\n" + kRecord + kEnd << 65536 << AddressError << 0 << none;
    QTest::newRow("type 02, segment 0") << ":020000020000FC\r\n" + kRecord + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("type 02, segment 1: offset 0 loads at 0x10") << segment1 + atZero + kEnd << 128 << Loaded << 0x10 << kAt30;
    QTest::newRow("type 02, base holds for later records")
        << segment1 + atZero + ":01002000449B\r\n" + kEnd << 128 << Loaded << 0x10
        << kAt30 + QByteArray(0x30 - 0x13, '\xFF') + "\x44";
    QTest::newRow("type 02, base + offset beyond 128 bytes") << segment1 + ":01007000117E\r\n" + kEnd << 128 << AddressError << 0 << none;
    QTest::newRow("type 02, segment 0x0FFF, last byte of 64 KiB")
        << ":020000020FFFEE\r\n:01000F0011DF\r\n" + kEnd << 65536 << Loaded << 0xFFFF << QByteArray::fromHex("11");
    QTest::newRow("type 02, segment 0x0FFF, two bytes, 64 KiB")
        << ":020000020FFFEE\r\n:02000F001122BC\r\n" + kEnd << 65536 << AddressError << 0 << none;
    QTest::newRow("type 02, segment 0x1000") << ":020000021000EC\r\n" + kRecord + kEnd << 65536 << AddressError << 0 << none;
    QTest::newRow("type 04 after type 02 sets a new base")
        << segment1 + ":020000040000FA\r\n" + kRecord + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("address records with no data after them")
        << segment1 + ":020000021000EC\r\n:020000040001F9\r\n" + kEnd << 128 << Loaded << 0 << none;
    QTest::newRow("address record cut short by the end of the file") << QByteArray(":0200000400") << 128 << Loaded << 0 << none;
    QTest::newRow("type 03 skipped") << ":0400000300001234B3\r\n" + kRecord + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("type 05 skipped") << ":04000005000000CD2A\r\n" + kRecord + kEnd << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("type 06 stored as data") << ":020010061122B5\r\n" + kEnd << 128 << Loaded << 0x10 << QByteArray::fromHex("1122");

    // A non-digit counts as 0: G1 is the end record, 0G a data record.
    QTest::newRow("type G1 ends the load") << kRecord + ":000000G1FF\r\n:0100000055AA\r\n" << 128 << Loaded << 0x30 << kAt30;
    QTest::newRow("type 0G is data") << ":0200000G1122CB\r\n" + kEnd << 128 << Loaded << 0 << QByteArray::fromHex("1122");

    QTest::newRow("last address of 128 bytes") << ":01007F00116F\r\n" + kEnd << 128 << Loaded << 0x7F << QByteArray::fromHex("11");
    QTest::newRow("0x007F, two bytes, 128 bytes") << ":02007F001122CC\r\n" + kEnd << 128 << AddressError << 0 << none;
    QTest::newRow("0x000C on the 12-byte chip") << ":01000C00AA49\r\n" + kEnd << 12 << AddressError << 0 << none;
    QTest::newRow("0xFFFF, one byte, 64 KiB") << ":01FFFF0011F0\r\n" + kEnd << 65536 << Loaded << 0xFFFF << QByteArray::fromHex("11");
    QTest::newRow("0xFFFF, two bytes, 64 KiB") << ":02FFFF001122CE\r\n" + kEnd << 65536 << AddressError << 0 << none;

    // Where the file ends decides the outcome.
    QTest::newRow("ends before a data byte") << QByteArray(":030030000233") << 128 << Loaded << 0x30 << QByteArray::fromHex("0233");
    QTest::newRow("ends inside the checksum") << QByteArray(":0300300002337A1") << 128 << NotHex << 0 << none;
    QTest::newRow("ends after CR of the last record") << QByteArray(":0300300002337A1E\r") << 128 << NotHex << 0 << none;
    QTest::newRow("0x1A for the colon") << "\x1A" + kRecord + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("0x1A in the count") << QByteArray(":0\x1A" "300300002337A1E\r\n") + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("0x1A in the address") << QByteArray(":0300\x1A" "300002337A1E\r\n") + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("0x1A in the type") << QByteArray(":0300300\x1A" "0002337A1E\r\n") + kEnd << 128 << NotHex << 0 << none;
    QTest::newRow("0x1A for a data byte") << QByteArray(":0300300002\x1A" "337A1E\r\n") + kEnd << 128 << Loaded << 0x30 << QByteArray::fromHex("02");
    QTest::newRow("0x1A for the checksum") << QByteArray(":0300300002337A\x1A" "1E\r\n") + kEnd << 128 << NotHex << 0 << none;
}

void TestHexLoader::load()
{
    QFETCH(QByteArray, content);
    QFETCH(int, bufferSize);
    QFETCH(Outcome, outcome);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);

    // A file that is not HEX is tried with both answers to the question.
    const QList<bool> answers = outcome == Outcome::NotHex ? QList<bool>{false, true} : QList<bool>{false};
    for (const bool yes : answers) {
        FileFixture f(bufferSize);
        const QString path = f.write("data.hex", content);
        f.windows.answers = {yes};
        f.files.LoadHexFile(path);

        const QString question = "ask " + path + "\r" + Text(TextKey::SAskOpenAsBin);
        switch (outcome) {
        case Outcome::Loaded:
            QCOMPARE(f.windows.log, loadedLog(path));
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
    f.files.LoadHexFile(path);
    qInfo("64 KiB HEX image (%lld bytes of text) loaded in %lld ms", qlonglong(text.size()), qlonglong(timer.elapsed()));
    QCOMPARE(f.windows.log, loadedLog(path));
    QVERIFY(f.image->BinCode == expected);
}

QTEST_GUILESS_MAIN(TestHexLoader)
#include "tst_hexloader.moc"
