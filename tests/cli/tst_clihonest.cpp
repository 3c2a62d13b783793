// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli reports only what happened: against zazovod-sim failing at a
// chosen request, the report's counts, digests, mismatches and messages are
// those of the data really read or acknowledged, and no failure passes for
// success or goes without a message.

#include "CliProcess.h"

#include "texts/Texts.h"

#include <QJsonObject>
#include <QTest>

class TestCliHonest : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void reportOfAFailingBox_data();
    void reportOfAFailingBox();

};

namespace {
constexpr int k24C02 = 256;

struct Expected {
    int status;
    const char *result;
    const char *reason; // nullptr: none in the report
    int code;           // -1: none
    int bytes;
    int pagesWritten;   // -1: not a program
    int bytesCompared;  // -1: not in the report
    QList<int> mismatchAddresses;
};
} // namespace

Q_DECLARE_METATYPE(Expected)

void TestCliHonest::init()
{
    renewFolder();
}

void TestCliHonest::reportOfAFailingBox_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("faultAt");   // the request (from 1) the box answers with the code
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<Expected>("expected");
    QTest::addColumn<QString>("message");

    // The chip holds a pattern; the file differs from it at 0x00 and 0xC8.
    // A 24C02 program: page 0 is request 1, its data packs 2..17, page 1 is
    // request 18.
    QTest::newRow("program: a data pack answered 11")
        << "program" << 2 << 11 << Expected{4, "error", "box-error", 11, 0, 0, -1, {}}
        << Text(TextKey::SErrProgrammerUnavailable, Language::English);
    QTest::newRow("program: the second page refused")
        << "program" << 19 << 15 << Expected{4, "error", "box-error", 15, 128, 1, -1, {}} << Text(TextKey::SErrIcWrite, Language::English);
    // Only the difference in the four blocks read is listed.
    QTest::newRow("verify: fails on the line after four blocks")
        << "verify" << 5 << 14 << Expected{4, "error", "box-error", 14, 32, -1, 32, {0}} << Text(TextKey::SErrComm, Language::English);
    QTest::newRow("verify: the whole chip compared")
        << "verify" << 0 << 0 << Expected{1, "mismatch", "mismatch", -1, k24C02, -1, -1, {0, 0xC8}}
        << Text(TextKey::SVerifyErrorCountPrefix, Language::English) + "2" + Text(TextKey::SVerifyErrorCountSuffix, Language::English);
    // The window shows no message for 11 where block data is due; the
    // report still says what happened.
    QTest::newRow("read: a block read answered 11")
        << "read" << 3 << 11 << Expected{4, "error", "box-error", 11, 16, -1, -1, {}}
        << "the box answered 11 where block data was due";
}

void TestCliHonest::reportOfAFailingBox()
{
    QFETCH(QString, command);
    QFETCH(int, faultAt);
    QFETCH(int, errorCode);
    QFETCH(Expected, expected);
    QFETCH(QString, message);

    const QByteArray chip = pattern(k24C02, 3);
    QByteArray file = chip;
    file[0] = char(~file[0]);
    file[0xC8] = char(~file[0xC8]);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(chip)));
    QVERIFY(writeFile(path("image.bin"), file));
    QStringList simOptions{"--memory", path("chip.bin")};
    if (faultAt > 0)
        simOptions << "--fault" << "error-code" << "--fault-at" << QString::number(faultAt) << "--error-code"
                   << QString::number(errorCode);
    SimProcess sim;
    QVERIFY(sim.start(path("box"), simOptions));
    const QString target = command == "read" ? path("dump.bin") : path("image.bin");
    const CliResult run = runCli({"--chip", "24C02", "--port", sim.link, "--json", command, target},
                                 path("config"));
    sim.stop();

    QCOMPARE(run.status, expected.status);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QString::fromLatin1(expected.result));
    QCOMPARE(box["reason"].toString(), QString::fromLatin1(expected.reason));
    QCOMPARE(box["code"].isNull() ? -1 : box["code"].toInt(), expected.code);
    QCOMPARE(box["message"].toString(), message);
    QCOMPARE(box["bytes"].toInt(), expected.bytes);
    if (expected.pagesWritten >= 0)
        QCOMPARE(box["pages_written"].toInt(), expected.pagesWritten);
    QCOMPARE(box["bytes_compared"].isNull() ? -1 : box["bytes_compared"].toInt(), expected.bytesCompared);
    QList<int> addresses;
    for (const QJsonValue &m : box["mismatches"]["listed"].toArray())
        addresses << m.toObject()["address"].toInt();
    QCOMPARE(addresses, expected.mismatchAddresses);

    // Digests only of data the box really gave or took whole.
    const bool whole = expected.status < 2;
    QCOMPARE(box["crc32"].isNull(), !whole);
    QCOMPARE(box["sha256"].isNull(), !whole);
    if (command == "read")
        QCOMPARE(QFile::exists(target), whole);
    if (command == "program" && expected.pagesWritten == 0)
        QCOMPARE(readFile(path("chip.bin")), chipMemory(chip)); // the refused pack left the chip as it was
}

QTEST_GUILESS_MAIN(TestCliHonest)
#include "tst_clihonest.moc"
