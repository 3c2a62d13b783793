// SPDX-License-Identifier: GPL-3.0-or-later
// Small things a user of the command line meets: the register value under
// -q, the way to erase a chip without an erase command, the box's code in
// the text report, a station of one chip, and the documentation of where
// progress goes.

#include "CliProcess.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

class TestCliFrictions : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void quietRegisterReadPrintsTheValue_data();
    void quietRegisterReadPrintsTheValue();
    void eraseRefusalShowsTheWay_data();
    void eraseRefusalShowsTheWay();
    void boxErrorShowsTheBoxCode();
    void stationCountsChipsInWords_data();
    void stationCountsChipsInWords();
    void progressDocumentedAlike();
};

void TestCliFrictions::init()
{
    renewFolder();
}

void TestCliFrictions::quietRegisterReadPrintsTheValue_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out"); // standard output of reg-read; %1: the port
    QTest::newRow("quiet") << QStringList{"-q"} << "0x8C\n";
    QTest::newRow("quiet, long option") << QStringList{"--quiet"} << "0x8C\n";
    QTest::newRow("two boxes, quiet") << QStringList{"-q", "--port", "@second"} << "%1 0x8C\n%2 0x8C\n";
}

// The value is the result of reg-read: -q keeps it, alone, for a script.
void TestCliFrictions::quietRegisterReadPrintsTheValue()
{
    QFETCH(QStringList, options);
    QFETCH(QString, out);
    SimProcess first;
    SimProcess second;
    QVERIFY(first.start(path("box")));
    QVERIFY(second.start(path("second")));
    for (const QString &link : {first.link, second.link})
        QCOMPARE(runCli({"--chip", "25040", "--port", link, "-q", "reg-write", "0x8C"}, config()).status, 0);

    const CliResult run = runCli(QStringList{"--chip", "25040", "--port", first.link} + inFolder(options) + QStringList{"reg-read"},
                                 config());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.text(), out.arg(first.link, second.link));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

void TestCliFrictions::eraseRefusalShowsTheWay_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("size");
    QTest::newRow("I2C") << "24C02" << 256;
    QTest::newRow("SPI") << "25040" << 512;
}

// erase on a chip without an erase command is refused with the command that
// erases it all the same; that command, run as said, leaves the chip blank.
void TestCliFrictions::eraseRefusalShowsTheWay()
{
    QFETCH(QString, chip);
    QFETCH(int, size);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(size, 4))));
    const CliResult refused = runCli({"--sim", "--sim-memory", path("chip.bin"), "-c", chip, "erase"}, config());
    QCOMPARE(refused.status, 2);
    const QRegularExpression way(QStringLiteral("all-0xFF image .*: (zazovod-cli -c (\\S+) -p PORT (.*))$"));
    const QRegularExpressionMatch said = way.match(refused.err.split(u'\n').first());
    QVERIFY2(said.hasMatch(), qPrintable(refused.err));
    QCOMPARE(said.captured(2), chip);
    QCOMPARE(readFile(path("chip.bin")).left(size), pattern(size, 4));

    // Follow the advice, with the simulated box for PORT.
    const QStringList advice = said.captured(3).split(u' ');
    const CliResult erased =
        runCli(QStringList{"--sim", "--sim-memory", path("chip.bin"), "-c", chip} + advice, config());
    QCOMPARE(erased.status, 0);
    QCOMPARE(readFile(path("chip.bin")).left(size), QByteArray(size, char(0xFF)));
    QCOMPARE(runCli({"--sim", "--sim-memory", path("chip.bin"), "-c", chip, "blank"}, config()).status, 0);
}

// A box that answers with an error code: the text report shows the code, as
// JSON does.
void TestCliFrictions::boxErrorShowsTheBoxCode()
{
    // The fault is the box's first answer: a box for each run.
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--fault", "error-code", "--fault-at", "1"}));
    const CliResult json = runCli({"--port", sim.link, "--chip", "24C02", "-j", "read", path("x.bin")}, config());
    QCOMPARE(json.status, 4);
    QVERIFY(json.onlyBox()["code"].isDouble());
    const int code = json.onlyBox()["code"].toInt();

    SimProcess again;
    QVERIFY(again.start(path("again"), {"--fault", "error-code", "--fault-at", "1"}));
    const CliResult text = runCli({"--port", again.link, "--chip", "24C02", "read", path("x.bin")}, config());
    QCOMPARE(text.status, 4);
    QVERIFY2(text.text().contains(QStringLiteral("  box code %1  ").arg(code)), qPrintable(text.text()));
}

void TestCliFrictions::stationCountsChipsInWords_data()
{
    QTest::addColumn<int>("chips");
    QTest::addColumn<QString>("said");
    QTest::newRow("one") << 1 << "station ended after 1 chip: ";
    QTest::newRow("two") << 2 << "station ended after 2 chips: ";
}

void TestCliFrictions::stationCountsChipsInWords()
{
    QFETCH(int, chips);
    QFETCH(QString, said);
    const CliResult run =
        runCli({"--sim", "--chip", "24C02", "--repeat-count", QString::number(chips), "blank"}, config());
    QCOMPARE(run.status, 0);
    const QStringList lines = run.err.split(u'\n').filter(QStringLiteral("station ended"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("zazovod-cli: ") + said), qPrintable(lines[0]));
}

// --help, the man page and the README say alike where progress goes: bars
// when standard error is a terminal, plain lines with --progress otherwise
// (the behaviour itself: TestCliConventions::progressBarsOnATerminal and
// progressElsewhere).
void TestCliFrictions::progressDocumentedAlike()
{
    const CliResult help = runCli({"--help"}, config());
    QCOMPARE(help.status, 0);
    const QString helpText = help.text().simplified();
    const QString manPage = QString::fromUtf8(readFile(QStringLiteral(ZAZOVOD_SOURCE_DIR "/packaging/man/zazovod-cli.1")))
                                .remove(QStringLiteral("\\fB"))
                                .remove(QStringLiteral("\\fR"))
                                .remove(QStringLiteral("\\fI"))
                                .remove(QStringLiteral("\\-"))
                                .simplified();
    const QString readme = QString::fromUtf8(readFile(QStringLiteral(ZAZOVOD_SOURCE_DIR "/README.md"))).simplified();
    const QString rule = QStringLiteral("a progress bar per box when standard error is a terminal, plain lines "
                                        "with progress otherwise");
    QVERIFY2(helpText.contains(rule), qPrintable(helpText));
    QVERIFY2(manPage.contains(rule), "the man page");
    QVERIFY2(readme.contains(rule), "the README");
    // Nothing says that standard output decides.
    for (const QString &text : {helpText, manPage, readme})
        QVERIFY(!text.contains(QStringLiteral("when standard output is not a terminal")));
}

QTEST_GUILESS_MAIN(TestCliFrictions)
#include "tst_clifrictions.moc"
