// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of a production run: the --serial FIELD and its formats, the
// state file that hands out numbers, and the run log.

#include "cli/ProductionTexts.h"
#include "production/FileSerialAllocator.h"
#include "production/RunLog.h"
#include "production/SerialField.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// Checks how a serial number is described, counted, handed out and logged. Qt Test pairs each slot
// with the `_data` slot of the same name: the latter builds a table, and the former runs once per
// row, fetching columns by name. The first three pairs work in memory, on what `parseSerialField`
// makes of a text. The last two give each row its own temporary directory, write the file as an
// earlier run might have left it, act on it once and compare the bytes left on disk. Rows
// therefore share no state and can be added or moved freely.
class TestSerial : public QObject {
    Q_OBJECT
private slots:
    void field_data();
    void field();
    void refusedSpec_data();
    void refusedSpec();
    void numbers_data();
    void numbers();
    void allocator_data();
    void allocator();
    void runLog_data();
    void runLog();
};

namespace {
// An absent file reads as the marker `<missing>`, the same text the tables use, so a single
// comparison covers both the content of a file and its absence. A file that cannot be opened gives
// the marker too.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly empties an existing file first. The count check turns a short write into
// a failure, and the file is closed when the function returns, before the code under test opens
// it.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

void TestSerial::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("startBytes"); // in hex, chip order
    QTest::addColumn<QString>("startText");
    QTest::addColumn<qulonglong>("step");
    QTest::addColumn<qulonglong>("largest");
    // The number is stored as ASCII digits padded with zeros to the width: 1000 in eight digits is
    // 00001000, so the chip gets 30 30 30 30 31 30 30 30. The largest value is eight nines.
    QTest::newRow("decimal") << "dec8@0x10:1000" << 16 << QByteArray("3030303031303030") << "00001000" << 1ULL
                             << 99999999ULL;
    QTest::newRow("hex with a step") << "hex4@0x20:0x0A00+2" << 32 << QByteArray("30413030") << "0A00" << 2ULL
                                     << 0xFFFFULL;
    // The base of the start is independent of the format: decimal 255 is written as the two
    // characters FF. The format name is accepted in capitals too.
    QTest::newRow("hex start given in decimal") << "HEX2@0:255" << 0 << QByteArray("4646") << "FF" << 1ULL << 255ULL;
    // For binary formats the text shows the bytes in chip order, not the number as one would write
    // it, so 1 in le4 reads 01000000.
    QTest::newRow("little-endian") << "le4@0:1" << 0 << QByteArray("01000000") << "01000000" << 1ULL
                                   << 0xFFFFFFFFULL;
    QTest::newRow("big-endian") << "be2@0x7E:500" << 126 << QByteArray("01f4") << "01F4" << 1ULL << 0xFFFFULL;
    // A start at the top of the range is accepted even though no further number fits after it;
    // parsing checks the start and the step each against the field, not their sum.
    QTest::newRow("eight bytes, the top number")
        << "be8@8:0xFFFFFFFFFFFFFFFF+0x10" << 8 << QByteArray("ffffffffffffffff") << "FFFFFFFFFFFFFFFF" << 16ULL
        << ~0ULL;
    QTest::newRow("one byte") << "le1@3:0x7f" << 3 << QByteArray("7f") << "7F" << 1ULL << 255ULL;
    // Nineteen digits is the limit because 9999999999999999999 still fits in 64 bits, while twenty
    // nines would not.
    QTest::newRow("widest decimal") << "dec19@0:1" << 0 << QByteArray("30303030303030303030303030303030303031")
                                    << "0000000000000000001" << 1ULL << 9999999999999999999ULL;
    QTest::newRow("MAC with dashes") << "mac@0xFA:00-11-22-AA-bb-0C" << 250 << QByteArray("001122aabb0c")
                                     << "00-11-22-AA-BB-0C" << 1ULL << 0xFFFFFFFFFFFFULL;
    // Colons also separate the address from the start, so the MAC must be split off at the first
    // one only. Either separator is read, but the text always comes out with dashes and capitals.
    QTest::newRow("MAC with colons and a step") << "mac@0:02:00:00:00:00:10+0x10" << 0 << QByteArray("020000000010")
                                                << "02-00-00-00-00-10" << 16ULL << 0xFFFFFFFFFFFFULL;
}

void TestSerial::field()
{
    QFETCH(QString, text);
    QFETCH(int, address);
    QFETCH(QByteArray, startBytes);
    QFETCH(QString, startText);
    QFETCH(qulonglong, step);
    QFETCH(qulonglong, largest);
    ProductionProblem error;
    const std::optional<SerialField> field = parseSerialField(text, &error);
    // A failed check leaves the function at once, so the dereferences below are reached only with
    // a parsed field.
    QVERIFY2(field, qPrintable(productionText(error)));
    QCOMPARE(field->address, address);
    QCOMPARE(field->bytes(field->start).toHex(), startBytes);
    // The expected bytes are written in hex, two characters per byte, hence the half.
    QCOMPARE(field->size(), int(startBytes.size() / 2));
    QCOMPARE(field->text(field->start), startText);
    // QCOMPARE needs the same type on both sides, and a 64-bit integer type need not be the same
    // as qulonglong on every platform; the cast settles it.
    QCOMPARE(qulonglong(field->step), step);
    QCOMPARE(qulonglong(field->largest()), largest);
}

// Each row breaks one rule and names a fragment of the message that belongs to that rule, so a
// text refused for the wrong reason fails as well. Rewording the messages means changing these
// fragments.
void TestSerial::refusedSpec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says"); // a part of the refusal
    QTest::newRow("no address") << "dec8:1000" << "not a serial number's place";
    QTest::newRow("no start") << "dec8@0x10" << "not a serial number's place";
    QTest::newRow("unknown format") << "oct4@0:1" << "unknown format \"oct\"";
    QTest::newRow("no width") << "dec@0:1" << "width from 1 to 19";
    QTest::newRow("width 0") << "hex0@0:1" << "width from 1 to 16";
    QTest::newRow("decimal too wide") << "dec20@0:1" << "width from 1 to 19";
    QTest::newRow("binary too wide") << "le9@0:1" << "width from 1 to 8";
    QTest::newRow("mac with a width") << "mac6@0:00-11-22-00-00-00" << "takes no width";
    QTest::newRow("start beyond the digits") << "dec3@0:1000" << "from 0 to 999";
    QTest::newRow("start beyond the hex digits") << "hex2@0:0x100" << "from 0 to 255";
    QTest::newRow("start beyond the bytes") << "be2@0:65536" << "from 0 to 65535";
    QTest::newRow("negative start") << "dec8@0:-1" << "the start \"-1\"";
    QTest::newRow("start with a space") << "dec8@0: 1" << "the start \" 1\"";
    // Twenty nines exceed 64 bits, so the start must be refused rather than wrapped round to a
    // smaller number that would fit.
    QTest::newRow("beyond 64 bits") << "dec19@0:99999999999999999999" << "the start";
    QTest::newRow("short MAC") << "mac@0:00-11-22-00-00" << "a MAC address";
    QTest::newRow("mixed separators") << "mac@0:00-11:22-00-00-00" << "a MAC address";
    QTest::newRow("MAC as a number") << "mac@0:1000" << "a MAC address";
    QTest::newRow("step 0") << "dec8@0:1+0" << "the step \"0\"";
    // With nothing after the plus sign the whole text counts as misshapen, unlike a step of 0,
    // which is read and then refused by value.
    QTest::newRow("empty step") << "dec8@0:1+" << "not a serial number's place";
    // The step is bounded by the largest value of the field: one byte holds up to 255, so 256 is
    // refused although the start itself fits.
    QTest::newRow("step beyond the field") << "le1@0:1+256" << "from 1 to 255";
    QTest::newRow("address not a number") << "dec8@ten:1" << "the address \"ten\"";
}

void TestSerial::refusedSpec()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    ProductionProblem error;
    QVERIFY(!parseSerialField(text, &error));
    QVERIFY2(productionText(error).contains(says), qPrintable(productionText(error)));
}

void TestSerial::numbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("index");       // the index-th number from the start
    QTest::addColumn<QByteArray>("bytes"); // in hex, chip order
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal carries into a new digit") << "dec4@0:0999" << 1 << QByteArray("31303030") << "1000";
    // The index counts steps, not numbers: 100 + 4 * 25 = 200, padded to 000200.
    QTest::newRow("decimal step") << "dec6@0:100+25" << 4 << QByteArray("303030323030") << "000200";
    QTest::newRow("hex carries") << "hex4@0:0x0AFF" << 1 << QByteArray("30423030") << "0B00";
    // 0xFF + 1 is 0x100, whose low byte comes first: 00 01 00 00. The big-endian row below ends in
    // the same bytes from a different number, 0x10000.
    QTest::newRow("little-endian carries upward") << "le4@0:0x000000FF" << 1 << QByteArray("00010000")
                                                  << "00010000";
    QTest::newRow("big-endian carries upward") << "be4@0:0x0000FFFF" << 1 << QByteArray("00010000") << "00010000";
    QTest::newRow("little-endian order") << "le3@0:0x123456" << 0 << QByteArray("563412") << "563412";
    QTest::newRow("big-endian order") << "be3@0:0x123456" << 0 << QByteArray("123456") << "123456";
    QTest::newRow("MAC carries across bytes") << "mac@0:00-11-22-00-00-FF" << 1 << QByteArray("001122000100")
                                              << "00-11-22-00-01-00";
    // 0xFFFFFE + 2 overflows the lower three bytes and raises the third from 22 to 23; the carry
    // is not confined to the lower half of the address.
    QTest::newRow("MAC carries across three bytes") << "mac@0:00-11-22-FF-FF-FE+2" << 1
                                                    << QByteArray("001123000000") << "00-11-23-00-00-00";
}

void TestSerial::numbers()
{
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    ProductionProblem error;
    const std::optional<SerialField> parsed = parseSerialField(field, &error);
    QVERIFY2(parsed, qPrintable(productionText(error)));
    // A range of index + 1 numbers makes the wanted one its last, so the index stays inside the
    // range.
    const SerialRange range{parsed->start, parsed->step, index + 1};
    QCOMPARE(parsed->bytes(range.value(index)).toHex(), bytes);
    QCOMPARE(parsed->text(range.value(index)), text);
}

// The state file holds the next number to hand out, as decimal text. `last` is inclusive, and a
// refusal must leave the file byte for byte as it was, a missing final newline included. On
// refused rows `first` is a filler that is not compared.
void TestSerial::allocator_data()
{
    QTest::addColumn<QByteArray>("state");  // "<missing>": no file
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("step");
    QTest::addColumn<qulonglong>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<qulonglong>("first");   // the first number taken
    QTest::addColumn<QString>("reason");     // empty: taken
    QTest::addColumn<QByteArray>("after");   // the state file afterwards
    // Three numbers from 1000 are 1000, 1001 and 1002, so 1003 is left as the next.
    QTest::newRow("a new file starts at the start") << QByteArray("<missing>") << 1000ULL << 1ULL << 9999ULL << 3
                                                    << 1000ULL << "" << QByteArray("1003\n");
    QTest::newRow("an empty file starts at the start") << QByteArray("") << 1000ULL << 1ULL << 9999ULL << 1
                                                       << 1000ULL << "" << QByteArray("1001\n");
    QTest::newRow("the state goes on") << QByteArray("1042\n") << 1000ULL << 2ULL << 9999ULL << 2 << 1042ULL << ""
                                       << QByteArray("1046\n");
    // The larger of the state and the start wins, so raising the start skips ahead, while a start
    // below the state cannot bring back numbers already used.
    QTest::newRow("a higher start skips ahead") << QByteArray("1042") << 5000ULL << 1ULL << 9999ULL << 1 << 5000ULL
                                                << "" << QByteArray("5001\n");
    // Taking 9998 and 9999 leaves 10000, which lies past the last number; that is a valid state
    // and means used up, as a later row shows.
    QTest::newRow("the last number can be taken") << QByteArray("9998") << 1000ULL << 1ULL << 9999ULL << 2 << 9998ULL
                                                  << "" << QByteArray("10000\n");
    // A request is met whole or not at all: 9998 and 9999 are free, but three numbers are wanted,
    // so neither is taken.
    QTest::newRow("past the last: none taken") << QByteArray("9998") << 1000ULL << 1ULL << 9999ULL << 3 << 0ULL
                                               << "serial-used-up" << QByteArray("9998");
    // The second number would be 9990 + 10 = 10000, past 9999, though the first one fits.
    QTest::newRow("a step past the last") << QByteArray("9990") << 1000ULL << 10ULL << 9999ULL << 2 << 0ULL
                                          << "serial-used-up" << QByteArray("9990");
    QTest::newRow("used up") << QByteArray("10000\n") << 1000ULL << 1ULL << 9999ULL << 1 << 0ULL << "serial-used-up"
                             << QByteArray("10000\n");
    QTest::newRow("the top of 64 bits") << QByteArray("18446744073709551614") << 0ULL << 1ULL << ~0ULL << 1
                                        << 18446744073709551614ULL << "" << QByteArray("18446744073709551615\n");
    // The top value itself is not handed out, although `last` would allow it: the next number
    // after it could not be written in 64 bits.
    QTest::newRow("no number after the top") << QByteArray("18446744073709551615") << 0ULL << 1ULL << ~0ULL << 1
                                             << 0ULL << "serial-used-up" << QByteArray("18446744073709551615");
    // Unreadable state is refused instead of being treated as empty; starting over from the start
    // could hand out numbers a second time.
    QTest::newRow("not a number: left as it is") << QByteArray("next=12\n") << 0ULL << 1ULL << 99ULL << 1 << 0ULL
                                                 << "serial-state" << QByteArray("next=12\n");
    QTest::newRow("a negative number") << QByteArray("-5") << 0ULL << 1ULL << 99ULL << 1 << 0ULL << "serial-state"
                                       << QByteArray("-5");
}

void TestSerial::allocator()
{
    QFETCH(QByteArray, state);
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, step);
    QFETCH(qulonglong, last);
    QFETCH(int, count);
    QFETCH(qulonglong, first);
    QFETCH(QString, reason);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state"));
    // Rows marked missing skip the write, so the allocator meets a path with no file.
    if (state != "<missing>")
        QVERIFY(writeAll(path, state));
    FileSerialAllocator allocator(path, SerialNumbering{start, step, last});

    SerialRefusal refusal;
    const std::optional<std::uint64_t> peeked = allocator.peek(count, &refusal);
    // For a missing state this also proves that peeking does not create the file.
    QCOMPARE(readAll(path), state); // a look takes nothing
    const std::optional<SerialRange> range = allocator.take(count, &refusal);
    QCOMPARE(bool(range), reason.isEmpty());
    // Peek and take must agree, both on whether the numbers can be had and, below, on the first of
    // them.
    QCOMPARE(bool(peeked), reason.isEmpty());
    if (range) {
        QCOMPARE(qulonglong(range->first), first);
        QCOMPARE(qulonglong(*peeked), first);
        QCOMPARE(range->count, count);
    } else {
        QCOMPARE(refusal.reason, reason);
        QVERIFY(!productionText(refusal.problem).isEmpty());
    }
    QCOMPARE(readAll(path), after);
    // No file with the .new suffix may stay beside the state, after a refusal as after a success.
    QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
}

// What decides the fate of a last line without a newline is whether it is complete JSON: a
// complete one is kept and ended, a cut one goes to a file of its own, so the new entry always
// starts on a fresh line.
void TestSerial::runLog_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QByteArray>("after");  // once "{\"n\":2}" is appended
    QTest::addColumn<QByteArray>("moved");  // what FILE.torn-<time> holds; empty: no such file
    QTest::newRow("a new log") << QByteArray("<missing>") << QByteArray("{\"n\":2}\n") << QByteArray();
    QTest::newRow("lines stay") << QByteArray("{\"n\":1}\n") << QByteArray("{\"n\":1}\n{\"n\":2}\n") << QByteArray();
    // {"n":3} lacks its newline but is complete, so it stays in the log and gains the newline
    // before the new entry follows.
    QTest::newRow("a whole last line is ended") << QByteArray("{\"n\":1}\n{\"n\":3}")
                                                << QByteArray("{\"n\":1}\n{\"n\":3}\n{\"n\":2}\n") << QByteArray();
    QTest::newRow("a torn last line is moved aside") << QByteArray("{\"n\":1}\n{\"n\":1")
                                                     << QByteArray("{\"n\":1}\n{\"n\":2}\n") << QByteArray("{\"n\":1");
    QTest::newRow("a torn only line is moved aside") << QByteArray("{\"n\"") << QByteArray("{\"n\":2}\n")
                                                     << QByteArray("{\"n\"");
    // The start of the torn line lies 9000 bytes before the end of the file, so the search for it
    // must reach that far back, and the whole stretch must be moved, not just its tail.
    QTest::newRow("a long torn line is moved aside") << QByteArray("{\"n\":1}\n") + QByteArray(9000, 'x')
                                                     << QByteArray("{\"n\":1}\n{\"n\":2}\n") << QByteArray(9000, 'x');
}

void TestSerial::runLog()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, moved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.log"));
    if (before != "<missing>")
        QVERIFY(writeAll(path, before));
    ProductionProblem error;
    {
        // The inner scope destroys the log before the file is read back, so the comparison sees
        // what is on disk once the log is gone.
        RunLog log;
        QVERIFY2(log.open(path, &error), qPrintable(productionText(error)));
        QVERIFY2(log.append("{\"n\":2}", &error), qPrintable(productionText(error)));
    }
    QCOMPARE(readAll(path), after);
    // The end of the name depends on the time, so the file is found by pattern.
    const QStringList torn = QDir(dir.path()).entryList({QStringLiteral("run.log.torn-*")}, QDir::Files);
    // This count also guards the index below: when something should have been moved, exactly one
    // file exists.
    QCOMPARE(torn.size(), moved.isEmpty() ? 0 : 1);
    if (!moved.isEmpty())
        QCOMPARE(readAll(dir.filePath(torn[0])), moved);
}

// Supplies a main with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestSerial)
#include "tst_serial.moc"
