// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli takes chips by the names printed on them and says what is
// wrong with a name that fits no chip; `chips PATTERN` lists a part of the
// catalogue; `ports --port X` checks the ports asked for and fails when one
// cannot be used.

#include "CliProcess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// Checks how chip names and port paths given on the command line are understood, by running
// zazovod-cli and reading its exit status, text and JSON. Most tests are tables: a _data function
// lists inputs with the expected answer, and an empty expected name marks an input that must be
// refused. Names go through --chip and through the chips listing, and the two are compared where
// they have to agree. Port checks run against a simulated box and against things in the test
// folder that are no serial device. init renews that folder before each row.
class TestCliNames : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void readByAMakersName();
    void refusedChipNames_data();
    void refusedChipNames();
    void namesPrintedOnChips_data();
    void namesPrintedOnChips();
    void chipListing_data();
    void chipListing();
    void portsAskedFor_data();
    void portsAskedFor();
};

void TestCliNames::init()
{
    renewFolder();
}

void TestCliNames::readByAMakersName()
{
    // 256 bytes fill a 24C02 completely, so the file read back can be compared whole; a chip taken
    // for a smaller or larger one would give another length.
    const QByteArray chipData = pattern(256, 7);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(chipData)));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {QStringLiteral("--memory"), path("chip.bin")}));
    const CliResult run =
        runCli({"--chip", "AT24C02", "--port", sim.link, "--json", "read", path("out.bin")}, config());
    QCOMPARE(run.status, 0);
    // The report gives the catalogue's name, not the maker's name that was typed.
    QCOMPARE(run.onlyBox()["chip"].toString(), QStringLiteral("24C02"));
    QCOMPARE(readFile(path("out.bin")), chipData);
}

void TestCliNames::refusedChipNames_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("message");
    // Case does not matter for the search, but the message repeats the name as it was typed.
    QTest::newRow("misspelt") << "24c020" << "unknown chip \"24c020\": did you mean 24C02 or 24C02B?";
    QTest::newRow("a maker's 24xx01") << "24LC01" << "unknown chip \"24LC01\": did you mean 24C01A or 24C01B?";
    // A name can be known and still be refused: 93LC46 does not say whether the chip is organised
    // in 8 or 16 bits, and the message offers both instead of picking one.
    QTest::newRow("organisation missing") << "93LC46" << "chip \"93LC46\" comes in more than one organisation: "
                                                        "93C46x8, 93C46x16";
    QTest::newRow("nothing near") << "LM358" << "unknown chip \"LM358\" (`zazovod-cli chips` lists them)";
}

void TestCliNames::refusedChipNames()
{
    QFETCH(QString, chip);
    QFETCH(QString, message);
    // The port does not exist either. A missing port ends with status 3, so status 2 shows that
    // the name is refused before the port is tried.
    const CliResult run = runCli({"--chip", chip, "--port", path("no-such-port"), "blank"}, config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Refusals go to standard error alone; a script reading standard output gets nothing it could
    // take for a result.
    QVERIFY(run.out.isEmpty());
}

void TestCliNames::namesPrintedOnChips_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("found"); // the catalogue's chip the report names; empty: refused
    QTest::addColumn<QString>("said");  // refused: a part of standard error

    // Revision, package, temperature, voltage and tape letters.
    QTest::newRow("Atmel revision C") << "AT24C02C" << "24C02" << "";
    QTest::newRow("Atmel revision C, 256K") << "AT24C256C" << "24C256" << "";
    QTest::newRow("Atmel with package and tape") << "AT24C02C-SSHM-T" << "24C02" << "";
    QTest::newRow("Microchip package") << "24LC256-I/P" << "24C256" << "";
    // The T for tape stands before the dash here, so cutting the name at the dash is not enough:
    // 24LC256T has to lose its last letter too.
    QTest::newRow("Microchip tape and reel") << "24LC256T-I/SN" << "24C256" << "";
    QTest::newRow("ST voltage and package") << "M24C02-WMN6TP" << "24C02" << "";
    QTest::newRow("Catalyst package and temperature") << "CAT24C16WI" << "24C16" << "";
    // The catalogue writes this family as 25640, without the letters: 25LC640A loses both its LC
    // and its revision A.
    QTest::newRow("Microchip SPI revision A") << "25LC640A" << "25640" << "";
    QTest::newRow("Microchip SPI AA revision A") << "25AA040A" << "25040" << "";
    QTest::newRow("ST SPI") << "M95040" << "25040" << "";
    QTest::newRow("ST SPI with package") << "M95256-WMN6P" << "25256" << "";
    // MicroWire: A is 8-bit, B 16-bit, C chosen by a pin.
    QTest::newRow("MicroWire A") << "93LC46A" << "93C46x8" << "";
    QTest::newRow("MicroWire B") << "93LC46B" << "93C46x16" << "";
    QTest::newRow("MicroWire B, package") << "93LC46BT-I/SN" << "93C46x16" << "";
    QTest::newRow("MicroWire C") << "93AA66C" << ""
                                 << "chip \"93AA66C\" comes in more than one organisation: 93C66x8, 93C66x16";
    // A later AT24C01 is addressed as the 24C01A, not as the first one.
    QTest::newRow("a later AT24C01") << "AT24C01C" << "" << "did you mean 24C01A or 24C01B?";
    // Larger than any chip of the family here.
    QTest::newRow("24LC1025") << "24LC1025" << ""
                              << "unknown chip \"24LC1025\": it is larger than any chip here; the largest "
                                 "supported of its family is 24C512";
    // This text has no colon, so the test's section call hands it on whole when it looks at the
    // listing's message.
    QTest::newRow("25LC1024") << "25LC1024" << "" << "the largest supported of its family is 25256";
    QTest::newRow("25LC512") << "25LC512" << "" << "the largest supported of its family is 25256";
}

// Through --chip and through `chips PATTERN`, which read names alike.
void TestCliNames::namesPrintedOnChips()
{
    QFETCH(QString, chip);
    QFETCH(QString, found);
    QFETCH(QString, said);
    // --sim lets the command run to its end without a port, so a status of 0 means that the name
    // was accepted.
    const CliResult run = runCli({"--sim", "--chip", chip, "--json", "blank"}, config());
    const CliResult listed = runCli({"chips", chip}, config());
    if (found.isEmpty()) {
        QCOMPARE(run.status, 2);
        const QString error = run.error()["message"].toString();
        QVERIFY2(error.contains(said), qPrintable(error));
        // Only names of chips that are too large are refused in both places. Others part ways:
        // 93AA66C is refused by --chip but listed with its two organisations, as chipListing
        // checks.
        if (said.contains("largest")) {
            QCOMPARE(listed.status, 2);
            // The two messages may begin differently, so only the part after the last colon is
            // compared. For 24LC1025 that is " it is larger than any chip here; the largest
            // supported of its family is 24C512".
            QVERIFY2(listed.err.contains(said.section(u':', -1)), qPrintable(listed.err));
        }
        return;
    }
    QCOMPARE(run.status, 0);
    QCOMPARE(run.onlyBox()["chip"].toString(), found);
    QCOMPARE(listed.status, 0);
    const QStringList lines = listed.text().split(u'\n', Qt::SkipEmptyParts);
    // A maker's full name has to lead to one chip; a second line would mean that the listing reads
    // it more loosely than --chip does.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].section(u' ', 0, 0), found);
}

void TestCliNames::chipListing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("names"); // the first column, comma-separated; empty: refused
    // The names have to be given in the order in which the listing prints them, as the test
    // compares one joined string.
    QTest::newRow("a family as the documentation names it")
        << "spi" << "25010,25020,25040,25080,25160,25320,25640,25128,25256,x5043,x5045";
    // Lower case finds upper case, and the match may lie in the middle of a name.
    QTest::newRow("a part of a name") << "cs" << "93CS46,93CS56,93CS66";
    // The question mark stands for one character and the pattern covers the whole name: 24C02
    // matches, 24C02B with its extra letter does not.
    QTest::newRow("a wildcard pattern") << "24C0?" << "24C01,24C02,24C04,24C08";
    QTest::newRow("a maker's name") << "24LC256" << "24C256";
    QTest::newRow("a maker's name without the organisation") << "93LC56" << "93C56x8,93C56x16";
    QTest::newRow("ST's SPI name") << "M95040" << "25040";
    QTest::newRow("a MicroWire B part") << "93LC46B" << "93C46x16";
    QTest::newRow("a MicroWire C part") << "93AA66C" << "93C66x8,93C66x16";
    // No chip name holds this text; it is found in the caption beside the name.
    QTest::newRow("a part of a caption") << "1kx16" << "93C86x16";
    QTest::newRow("nothing") << "zz" << "";
}

void TestCliNames::chipListing()
{
    QFETCH(QString, pattern);
    QFETCH(QString, names);
    const CliResult run = runCli({"chips", pattern}, config());
    if (names.isEmpty()) {
        QCOMPARE(run.status, 2);
        // The pattern is repeated in the message, and finding nothing counts as an error with
        // status 2, not as an empty list.
        QVERIFY2(run.err.contains(QStringLiteral("no chip matches \"%1\"").arg(pattern)), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        return;
    }
    QCOMPARE(run.status, 0);
    QStringList listed;
    // The name is the text up to the first blank; the caption after it is not compared.
    for (const QString &line : run.text().split(u'\n', Qt::SkipEmptyParts))
        listed << line.section(u' ', 0, 0);
    QCOMPARE(listed.join(u','), names);
}

void TestCliNames::portsAskedFor_data()
{
    QTest::addColumn<QStringList>("ports"); // "@x": x in the test folder; "@box": the simulator's link
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("states"); // a part of each port's state line
    QTest::addColumn<QStringList>("problems"); // each port's problem key in JSON; "-": none
    QTest::newRow("a regular file") << QStringList{"@file"} << 3 << QStringList{"is a regular file, not a serial device"}
                                    << QStringList{"not-serial"};
    QTest::newRow("a folder") << QStringList{"@folder"} << 3 << QStringList{"is a directory, not a serial device"}
                              << QStringList{"not-serial"};
    QTest::newRow("nothing there") << QStringList{"@nothing"} << 3 << QStringList{"does not exist"}
                                   << QStringList{"missing"};
    QTest::newRow("the simulated box") << QStringList{"@box"} << 0 << QStringList{"can be opened"}
                                       << QStringList{"-"};
    // One port that cannot be used makes the whole run end with 3, yet the good one is still
    // reported as usable.
    QTest::newRow("one good, one not") << QStringList{"@box", "@file"} << 3
                                       << QStringList{"can be opened", "not a serial device"}
                                       << QStringList{"-", "not-serial"};
}

void TestCliNames::portsAskedFor()
{
    QFETCH(QStringList, ports);
    QFETCH(int, status);
    QFETCH(QStringList, states);
    QFETCH(QStringList, problems);
    QVERIFY(writeFile(path("file"), "not a port"));
    // mkdir fails if the folder is already there, so this relies on init having renewed the test
    // folder for the row.
    QVERIFY(QDir(folder()).mkdir("folder"));
    SimProcess sim;
    // The box runs in the rows that do not ask for it too; the list lengths checked below show
    // that a port nobody asked for is not reported.
    QVERIFY(sim.start(path("box")));
    QStringList arguments{"ports"};
    for (const QString &port : ports)
        arguments << "--port" << path(port.mid(1));

    const CliResult text = runCli(arguments, config());
    QCOMPARE(text.status, status);
    // Indented lines add detail to the port above them. Keeping those that start with a non-blank
    // leaves one state line per port.
    const QStringList lines = text.text().split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^\\S"));
    // Checked before the loop, which indexes the lines by port; a shorter list would be read past
    // its end.
    QCOMPARE(lines.size(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        // Ports are reported in the order in which they were asked for. mid(1) drops the @, so
        // "@box" stands for the path of box in the test folder.
        QVERIFY2(lines[i].startsWith(path(ports[i].mid(1))), qPrintable(lines[i]));
        QVERIFY2(lines[i].contains(states[i]), qPrintable(lines[i]));
    }

    const CliResult json = runCli(QStringList{"--json"} + arguments, config());
    QCOMPARE(json.status, status);
    const QJsonArray list = json.output()["ports"].toArray();
    QCOMPARE(list.size(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        const QJsonObject port = list[i].toObject();
        QCOMPARE(port["device"].toString(), path(ports[i].mid(1)));
        QCOMPARE(port["usable"].toBool(), problems[i] == "-");
        // toString returns its default when the key is absent, so "-" demands that a usable port
        // carries no problem text: @box passes without the key, @file needs "not-serial".
        QCOMPARE(port["problem"].toString("-"), problems[i]);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliNames)
#include "tst_clinames.moc"
