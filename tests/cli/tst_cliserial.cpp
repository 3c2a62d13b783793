// SPDX-License-Identifier: GPL-3.0-or-later
// The options that go with a production run: --serial and its kin, --log,
// --operator, --repeat and --repeat-count.

#include "cli/ParseCliOptions.h"

#include <QCommandLineParser>
#include <QTest>

// Feeds command lines to parseCliOptions() and checks whether each is accepted, what the refusal
// says and which reason word comes with it. Qt Test runs options() once for each row that
// options_data() adds, so a new case needs only a new row. Rows share no state: each run has its
// own parser and strings. The chip is a 24C02, whose 256 bytes (0x00 to 0xFF) set the limits the
// field rows probe.
class TestCliSerial : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
};

void TestCliSerial::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");   // a part of the refusal; empty: accepted
    // Compared whole, unlike the refusal's text; accepted rows expect "usage" here.
    QTest::addColumn<QString>("reason");
    const QStringList program{"--chip", "24C02", "program", "f.bin"};
    // The last start that fits: eight digits from 0xF8 fill 0xF8..0xFF, the chip's final byte.
    QTest::newRow("a serial with its state") << program + QStringList{"--serial", "dec8@0xF8:1", "--serial-state", "s"}
                                             << "" << "usage";
    QTest::newRow("the field ends past the chip")
        << program + QStringList{"--serial", "dec8@0xF9:1", "--serial-state", "s"} << "0xF9..0x100 does not fit"
        << "serial-refused";
    // 256 is 0x100, one past the last address, so not even the field's first byte is on the chip.
    QTest::newRow("the field starts past the chip")
        << program + QStringList{"--serial", "le2@256:1", "--serial-state", "s"} << "does not fit" << "serial-refused";
    QTest::newRow("a FIELD that does not parse") << program + QStringList{"--serial", "dec8", "--serial-state", "s"}
                                                << "not a serial number's place" << "serial-refused";
    QTest::newRow("no state file") << program + QStringList{"--serial", "dec8@0:1"} << "needs --serial-state"
                                   << "option-conflict";
    QTest::newRow("serial with verify") << QStringList{"--chip", "24C02", "verify", "f.bin", "--serial", "dec8@0:1",
                                                       "--serial-state", "s"}
                                        << "--serial goes with program only" << "option-conflict";
    QTest::newRow("a state without a serial") << program + QStringList{"--serial-state", "s"}
                                              << "--serial-state goes with --serial only" << "option-conflict";
    // Both 100 and 99 fit in eight digits, so only their order can cause the refusal.
    QTest::newRow("an end below the start")
        << program + QStringList{"--serial", "dec8@0:100", "--serial-state", "s", "--serial-end", "99"}
        << "below the start" << "serial-refused";
    // 100 is above the start of 10 but needs three digits, and a dec2 field ends at 99.
    QTest::newRow("an end the field does not hold")
        << program + QStringList{"--serial", "dec2@0:10", "--serial-state", "s", "--serial-end", "100"}
        << "not a number the field holds" << "serial-refused";
    QTest::newRow("a MAC end") << program + QStringList{"--serial", "mac@0:00-11-22-00-00-00", "--serial-state", "s",
                                                        "--serial-end", "00-11-22-00-00-FF"}
                               << "" << "usage";
    QTest::newRow("log to standard output") << program + QStringList{"--log", "-"} << "--log needs a FILE" << "missing-argument";
    QTest::newRow("an operator without a name") << program + QStringList{"--operator", " "} << "--operator needs a name"
                                                << "missing-argument";
    // Both options name "s"; each would be accepted with a file of its own.
    QTest::newRow("log and state one file")
        << program + QStringList{"--serial", "dec8@0:1", "--serial-state", "s", "--log", "s"} << "cannot be one file"
        << "option-conflict";
    QTest::newRow("repeat a read") << QStringList{"--chip", "24C02", "read", "f.bin", "--repeat"}
                                   << "does not go with read" << "option-conflict";
    QTest::newRow("repeat with a backup") << program + QStringList{"--repeat-count", "2", "--backup", "b.bin"}
                                          << "does not go with --backup" << "option-conflict";
    QTest::newRow("both repeats") << program + QStringList{"--repeat", "--repeat-count", "2"}
                                  << "give one of them" << "option-conflict";
    QTest::newRow("no chips") << program + QStringList{"--repeat-count", "0"} << "1 or more" << "bad-value";
    QTest::newRow("repeat a listing") << QStringList{"chips", "--repeat"} << "run on a chip" << "option-conflict";
}

void TestCliSerial::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QFETCH(QString, reason);
    QCommandLineParser parser;
    QString error;
    QString why;
    // The list starts with the program's name because QCommandLineParser skips the first entry, as
    // with argv.
    const std::optional<CliOptions> options =
        parseCliOptions(parser, QStringList{"zazovod-cli", "--port", "/dev/null"} + arguments, &error, &why);
    // An empty text in the row stands for acceptance; the cast gives QCOMPARE the same type on
    // both sides.
    QCOMPARE(bool(options), says.isEmpty());
    // Every string contains the empty one, so this line holds for accepted rows too.
    QVERIFY2(error.contains(says), qPrintable(error));
    QCOMPARE(why, reason);
}

QTEST_GUILESS_MAIN(TestCliSerial)
#include "tst_cliserial.moc"
