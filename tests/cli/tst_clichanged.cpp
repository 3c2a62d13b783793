// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli program --only-changed and --backup as a user runs them: the
// program in its own process against zazovod-sim on a pseudo-terminal.

#include "CliProcess.h"

#include "texts/Texts.h"
#include "image/HexWriter.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTest>

// Exercises partial programming, backups and doubtful-content warnings by running the command line
// against a simulated box and checking both ends. Each test prepares a chip memory file and, for
// most, an image in its own folder, starts the box on that memory, runs one command and reads its
// JSON or text report. The tests that check the chip itself stop the box first and then read the
// memory file back. Requests are counted from the start of the box, so a fault position picks out
// one exact step of a run. The data methods supply rows that their namesakes fetch by column name.
class TestCliChanged : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void identicalChipWritesNothing();
    void writesOnlyTheChangedPages_data();
    void writesOnlyTheChangedPages();
    void faultDuringThePartialWrite();
    void backupHoldsTheChipBeforeTheWrite_data();
    void backupHoldsTheChipBeforeTheWrite();
    void sizeWarning_data();
    void sizeWarning();

};

namespace {
constexpr int k24C512 = 65536;
// Number of requests a full read of this chip takes at 8 bytes each: 65536 / 8 = 8192. The fault
// positions below are counted from it, so a change of the read block size must be followed here.
constexpr int kBlockReads = k24C512 / 8;

// Inverting a byte guarantees that it differs from the original, whatever the pattern holds there.
// Offsets must lie inside the array and be distinct, since a repeated one would turn the byte
// back.
QByteArray flipped(QByteArray bytes, const QList<int> &offsets)
{
    for (int at : offsets)
        bytes[at] = char(~bytes[at]);
    return bytes;
}
} // namespace

// QtTest calls this before each test function and again before each data row, so the rows can
// reuse the same file names.
void TestCliChanged::init()
{
    renewFolder();
}

// One read and not a single write: the box is told to fail the first request
// after the read, so any page request would end the run with an error.
void TestCliChanged::identicalChipWritesNothing()
{
    const QByteArray data = pattern(k24C512, 2);
    QVERIFY(writeFile(path("chip.bin"), data));
    QVERIFY(writeFile(path("image.bin"), data));
    SimProcess sim;
    // The read takes requests 1 to 8192, so the fault waits at 8193. Exit status 0 below therefore
    // shows that no further request was sent, not even to verify.
    QVERIFY(sim.start(path("box"), {"--memory", path("chip.bin"), "--fault", "error-code", "--fault-at",
                                    QString::number(kBlockReads + 1)}));
    const CliResult run = runCli({"--chip", "24C512", "--port", sim.link, "--json", "program", path("image.bin"),
                                  "--only-changed", "--verify"},
                                 config());
    QCOMPARE(run.status, 0);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(box["pages_written"].toInt(), 0);
    // 65536 bytes in 512 pages means 128 bytes a page, the figure the changed offsets in the other
    // tests are chosen by.
    QCOMPARE(box["pages_total"].toInt(), 512);
    // Although --verify was given, the message names the read alone, as nothing was written that
    // could be verified.
    QCOMPARE(box["message"].toString(), Text(TextKey::SReadDone, Language::English));
    QCOMPARE(box["mismatches"]["listed"].toArray().size(), 0);
    QCOMPARE(box["warnings"].toArray().size(), 0);
}

void TestCliChanged::writesOnlyTheChangedPages_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<int>("pages");
    QTest::newRow("one byte") << "24C512" << k24C512 << QList<int>{300} << 1;
    // Offsets 0 and 65535 fall in pages 0 and 511, so both ends of the chip are covered and a page
    // lost at either edge shows up.
    QTest::newRow("first and last page") << "24C512" << k24C512 << QList<int>{0, 65535} << 2;
    // Three differences must count as one page: 256 and 383 are the first and last bytes of the
    // same 128-byte stretch, 256 / 128 = 383 / 128 = 2.
    QTest::newRow("three bytes in one page of a 25040") << "25040" << 512 << QList<int>{256, 300, 383} << 1;
    QTest::newRow("93C46x16, its only page") << "93C46x16" << 128 << QList<int>{127} << 1;
}

void TestCliChanged::writesOnlyTheChangedPages()
{
    QFETCH(QString, chip);
    QFETCH(int, size);
    QFETCH(QList<int>, changed);
    QFETCH(int, pages);
    const QByteArray before = pattern(size, 7);
    const QByteArray file = flipped(before, changed);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(before)));
    QVERIFY(writeFile(path("image.bin"), file));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--memory", path("chip.bin")}));
    const CliResult run = runCli(
        {"--chip", chip, "--port", sim.link, "--json", "program", path("image.bin"), "--only-changed", "--verify"},
        config());
    QCOMPARE(run.status, 0);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(box["pages_written"].toInt(), pages);
    // The byte count stays that of the whole image, 65536 for the first row, even though a single
    // page was written.
    QCOMPARE(box["bytes"].toInt(), size);
    // The message lists the stages in the order they ran: the comparing read, the write, then the
    // verification.
    QCOMPARE(box["message"].toString(), Text(TextKey::SReadDone, Language::English) + " / " + Text(TextKey::SWriteDone, Language::English) + " / "
                                            + Text(TextKey::SVerifyOk, Language::English));
    QCOMPARE(box["sha256"].toString(),
             QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex()));
    sim.stop();
    // Comparing the whole memory also catches a write that strayed into a page the image left
    // alike.
    QCOMPARE(readFile(path("chip.bin")), chipMemory(file));
}

// The box refuses the first data pack of the only page that differs.
void TestCliChanged::faultDuringThePartialWrite()
{
    const QByteArray before = pattern(k24C512, 4);
    QVERIFY(writeFile(path("chip.bin"), before));
    // Offset 40000 lies in page 312, which covers 39936 to 40063, so the plan has exactly one page
    // to write.
    QVERIFY(writeFile(path("image.bin"), flipped(before, {40000})));
    SimProcess sim;
    // Request 8193 opens the page write and is let through; 8194 carries the first data and is
    // refused.
    QVERIFY(sim.start(path("box"), {"--memory", path("chip.bin"), "--fault", "error-code", "--fault-at",
                                    QString::number(kBlockReads + 2), "--error-code", "15"}));
    const CliResult run = runCli({"--chip", "24C512", "--port", sim.link, "--json", "program", path("image.bin"),
                                  "--only-changed", "--verify"},
                                 config());
    QCOMPARE(run.status, 4);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("error"));
    // The page was refused: no page was written, whatever the plan was.
    QCOMPARE(box["pages_written"].toInt(), 0);
    QCOMPARE(box["message"].toString(), Text(TextKey::SReadDone, Language::English) + " / " + Text(TextKey::SErrIcWrite, Language::English));
    sim.stop();
    QCOMPARE(readFile(path("chip.bin")), before);
}

void TestCliChanged::backupHoldsTheChipBeforeTheWrite_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QByteArray>("after"); // the chip afterwards, past the file's own bytes
    const QByteArray image = pattern(2048, 11);
    QTest::newRow("only changed, raw") << QStringList{"program", "image.bin", "--only-changed"} << "24C16" << 2048
                                       << "backup.bin" << image;
    QTest::newRow("program, Intel HEX") << QStringList{"program", "image.bin", "--verify"} << "24C16" << 2048
                                        << "backup.HEX" << image;
    QTest::newRow("erase, Intel HEX") << QStringList{"erase"} << "93C46x8" << 128 << "backup.hex"
                                      << QByteArray(128, char(0xFF));
}

void TestCliChanged::backupHoldsTheChipBeforeTheWrite()
{
    QFETCH(QStringList, command);
    QFETCH(QString, chip);
    QFETCH(int, size);
    QFETCH(QString, backup);
    QFETCH(QByteArray, after);
    // The chip differs from the image at byte 5 and at its last byte, so a backup taken after the
    // write would not match.
    const QByteArray before = flipped(pattern(size, 11), {5, size - 1});
    QVERIFY(writeFile(path("chip.bin"), chipMemory(before)));
    QVERIFY(writeFile(path("image.bin"), pattern(size, 11)));
    // An existing file under the backup's name must be replaced entirely, as the comparison below
    // covers its full content.
    QVERIFY(writeFile(path(backup), "an earlier backup"));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--memory", path("chip.bin")}));
    // The rows are built without knowing the test folder, so the bare image name is turned into a
    // full path here. The erase row has no such argument and passes unchanged.
    for (QString &argument : command)
        argument.replace("image.bin", path("image.bin"));
    const CliResult run = runCli(QStringList{"--chip", chip, "--port", sim.link, "--backup", path(backup)} + command,
                                 config());
    QVERIFY2(run.status == 0, qPrintable(run.text() + run.err));
    const QByteArray saved = readFile(path(backup));
    // Ignoring case matters for the row named backup.HEX, which must also come out as Intel HEX
    // text.
    if (backup.endsWith("hex", Qt::CaseInsensitive))
        QCOMPARE(saved, intelHexText(reinterpret_cast<const std::uint8_t *>(before.constData()), size));
    else
        QCOMPARE(saved, before);
    sim.stop();
    QCOMPARE(readFile(path("chip.bin")).left(size), after);
}

void TestCliChanged::sizeWarning_data()
{
    QTest::addColumn<QByteArray>("chip");
    QTest::addColumn<QString>("warning"); // a part of the one warning; empty: none
    QTest::addColumn<QString>("key");     // its key
    QTest::addColumn<QString>("note");    // the key of the one note; empty: none
    const QByteArray half = pattern(32768, 3);
    QByteArray random(k24C512, '\0');
    quint32 x = 99;
    for (char &c : random) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator have short periods: the
        // lowest byte repeats after 256 steps, which would make both halves equal and bring on the
        // very warning this row must not get. The fixed seed gives the same data in each run.
        c = char(x >> 24);
    }
    QTest::newRow("24C256 read as a 24C512") << half + half << "second half" << "chip-repeats-half" << "";
    QTest::newRow("random data") << random << "" << "" << "";
    // The two halves are equal here too, yet one warning is expected: the all-zero finding takes
    // the place of the repeated half.
    QTest::newRow("nothing but zeros") << QByteArray(k24C512, '\0') << "0x00" << "chip-all-zero" << "";
    // A blank chip is no doubt about the chip: a note says it is blank.
    QTest::newRow("blank") << QByteArray(k24C512, char(0xFF)) << "" << "" << "chip-blank";
}

void TestCliChanged::sizeWarning()
{
    QFETCH(QByteArray, chip);
    QFETCH(QString, warning);
    QFETCH(QString, key);
    QFETCH(QString, note);
    QVERIFY(writeFile(path("chip.bin"), chip));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--memory", path("chip.bin")}));
    const CliResult json = runCli({"--chip", "24C512", "--port", sim.link, "--json", "read", path("out.bin")}, config());
    QCOMPARE(json.status, 0);
    const QJsonArray warnings = json.onlyBox()["warnings"].toArray();
    QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
    const QJsonArray notes = json.onlyBox()["notes"].toArray();
    QCOMPARE(notes.size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty()) {
        QCOMPARE(notes[0]["key"].toString(), note);
        // A second read without --json checks the wording a person sees, from the same box and
        // into the same output file.
        const CliResult text = runCli({"--chip", "24C512", "--port", sim.link, "read", path("out.bin")}, config());
        QVERIFY2(text.text().contains("\n    note: the chip is blank"), qPrintable(text.text()));
        QVERIFY2(!text.text().contains("warning") && !text.err.contains("warning"), qPrintable(text.text() + text.err));
    }
    if (!warning.isEmpty()) {
        const QString message = warnings[0]["message"].toString();
        QVERIFY2(message.contains(warning), qPrintable(message));
        QCOMPARE(warnings[0]["key"].toString(), key);
        const CliResult text = runCli({"--chip", "24C512", "--port", sim.link, "read", path("out.bin")}, config());
        // The text report must carry the message word for word as JSON gave it.
        QVERIFY2(text.text().contains("    warning: " + message), qPrintable(text.text()));
    }
    // A warning or note must not alter the result: the file still holds the chip's bytes exactly.
    QCOMPARE(readFile(path("out.bin")), chip);
}

// The test needs no display, so it runs with a core application. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCliChanged)
#include "tst_clichanged.moc"
