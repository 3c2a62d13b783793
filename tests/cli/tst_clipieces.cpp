// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own pieces: chip names, the options, the port
// doctor's verdicts, the words of the checks of files made before a run,
// the signal catcher and the reports.

#include "boxes/InputFile.h"
#include "chips/ChipNames.h"
#include "cli/CliOptions.h"
#include "cli/ParseCliOptions.h"
#include "cli/CliRun.h"
#include "cli/FileTexts.h"
#include "cli/LoadRefusalText.h"
#include "cli/Reports.h"
#include "cli/SignalCatcher.h"
#include "messages/PortDoctorText.h"
#include "serial/PortDoctor.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// Checks the parts of the command line one by one with Qt Test, without a box or a real port:
// facts, arguments and file contents go in, and the verdict, step list or wording that comes out
// is compared. Qt Test runs the private slots in order and, before a check, calls the slot of the
// same name ending in _data, whose rows the check then reads with QFETCH. In the tables an empty
// expected text means that nothing of the kind may come out, so a check tests it for emptiness and
// not as a substring. The slots share no fixture; what a check needs it builds itself, and the
// checks that change permissions or signal handlers put them back at their end.
class TestCliPieces : public QObject {
    Q_OBJECT
private slots:
    void chipNames_data();
    void chipNames();
    void everyChipHasItsOwnName();
    void options_data();
    void options();
    void portVerdicts_data();
    void portVerdicts();
    void outputProblem_data();
    void outputProblem();
    void fileSize_data();
    void fileSize();
    void hexRefusal_data();
    void hexRefusal();
    void signalCatcher_data();
    void signalCatcher();
    void reports();
    void programReport();
};

// Rows for the lookup by typed name. The expected item is spelled as the catalogue spells it, so
// 24c01a must come back as A24C01A. A row with both item and candidates empty stands for a name
// that finds nothing and gets no suggestion either.
void TestCliPieces::chipNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("item");       // the catalogue row found; empty: none
    QTest::addColumn<QString>("candidates"); // offered instead, comma-separated
    QTest::newRow("I2C") << "24C16" << "A24C16" << "";
    QTest::newRow("any letter case") << "24c01a" << "A24C01A" << "";
    // The suffix picks the row: 93C46x8 finds the item ending in A, 93C46x16 the one ending in B.
    QTest::newRow("8-bit MicroWire") << "93C46x8" << "B93C46A" << "";
    QTest::newRow("16-bit MicroWire, capital X") << "93C46X16" << "B93C46B" << "";
    QTest::newRow("smallest MicroWire") << "93C06x16" << "B93C06B" << "";
    // No suffix is typed here and the lookup still succeeds, since a single row answers to the
    // name; compare 93C86 below, where two do.
    QTest::newRow("one organisation only") << "93CS56" << "B93CS56C" << "";
    QTest::newRow("SPI") << "25040" << "C25040" << "";
    QTest::newRow("supervisor") << "X5045" << "Cx5045" << "";
    // Two rows fit, so the lookup must not pick one: it finds no row and offers both full names,
    // in this order.
    QTest::newRow("organisation missing") << "93C86" << "" << "93C86x8,93C86x16";
    QTest::newRow("unknown") << "24C03" << "" << "";
    QTest::newRow("caption with dashes") << "24C16----2K" << "" << "";
}

void TestCliPieces::chipNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, item);
    QFETCH(QString, candidates);
    // The row is a pointer that is null when no chip was found. It is turned into an empty text so
    // that one comparison covers both outcomes.
    const ChipLookup found = findChipByName(typed);
    QCOMPARE(found.row ? QString::fromLatin1(found.row->item) : QString(), item);
    QCOMPARE(found.candidates.join(u','), candidates);
}

// Takes each chip's printed name back through the lookup, which ties chipName and findChipByName
// together: a name shown to the user must be one that can be typed.
void TestCliPieces::everyChipHasItsOwnName()
{
    QStringList names;
    for (const ChipRow &row : chipCatalogue()) {
        // Separator rows stand between the chips and are no chips, so they have no name to look
        // up.
        if (row.isSeparator())
            continue;
        names << chipName(row);
        // Compares addresses, not contents: the lookup has to return this very row of the
        // catalogue, and not another one that looks alike.
        QCOMPARE(findChipByName(names.back()).row, &row);
    }
    // Counted before and after the duplicates are removed. The first count notices a chip added or
    // lost, the second two chips under one name, so both numbers change together with the
    // catalogue.
    QCOMPARE(names.size(), 41);
    names.removeDuplicates();
    QCOMPARE(names.size(), 41);
}

// Rows for the argument parser. Accepted rows give the steps in the order a box runs them, and the
// ports. Refused rows leave both empty, because options() returns before it looks at them.
void TestCliPieces::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");  // a part of the refusal; empty: accepted
    QTest::addColumn<QString>("steps");  // the steps a box runs
    QTest::addColumn<QStringList>("ports");
    QTest::newRow("program and verify on two boxes")
        << QStringList{"--chip", "24C02", "--port", "COM2", "--port", "/dev/ttyUSB3", "program", "a.bin", "--verify"}
        << "" << "program,verify" << QStringList{"COM2", "/dev/ttyUSB3"};
    QTest::newRow("sim defaults to COM1") << QStringList{"--sim", "--chip", "24C02", "blank"} << "" << "blank"
                                          << QStringList{"COM1"};
    // 0xff is 255, the largest value a byte holds, and is accepted; 0x100 in the next row is 256,
    // one too many, and is refused.
    QTest::newRow("register value in hex") << QStringList{"--sim", "--chip", "25080", "reg-write", "0xff"} << ""
                                           << "reg-write" << QStringList{"COM1"};
    QTest::newRow("register value beyond a byte") << QStringList{"--sim", "--chip", "25080", "reg-write", "0x100"}
                                             << "not a register value" << "" << QStringList{};
    QTest::newRow("file missing") << QStringList{"--sim", "--chip", "24C02", "read"} << "read needs a FILE" << ""
                                  << QStringList{};
    QTest::newRow("extra argument") << QStringList{"--sim", "--chip", "24C02", "blank", "x"} << "unexpected \"x\""
                                    << "" << QStringList{};
    QTest::newRow("same port twice") << QStringList{"--chip", "24C02", "--port", "COM1", "--port", "COM1", "blank"}
                                     << "a port is given twice" << "" << QStringList{};
    // Each port stands for a box, so two ports with one memory file would have two simulated boxes
    // on the same contents.
    QTest::newRow("one memory for two boxes")
        << QStringList{"--sim", "--sim-memory", "m", "--port", "COM1", "--port", "COM2", "--chip", "24C02", "blank"}
        << "one --port" << "" << QStringList{};
    // The chips command runs on no box: it is accepted without a chip, and its steps and ports are
    // both empty.
    QTest::newRow("chips needs no chip") << QStringList{"chips"} << "" << "" << QStringList{};
    QTest::newRow("chips with a pattern") << QStringList{"chips", "24LC*"} << "" << "" << QStringList{};
    QTest::newRow("chips with two patterns") << QStringList{"chips", "24C", "93C"} << "unexpected \"93C\"" << ""
                                             << QStringList{};
    // The ports command takes port names but no chip and has no steps; the names come back in the
    // order given.
    QTest::newRow("ports asked for") << QStringList{"ports", "--port", "COM3", "--port", "/tmp/box"} << "" << ""
                                     << QStringList{"COM3", "/tmp/box"};
    // Writing only what differs needs the present contents first, hence read-before. The steps
    // after it are the narrower program-changed and verify-written in place of program and verify.
    QTest::newRow("only changed, verified")
        << QStringList{"--sim", "--chip", "24C512", "program", "a.hex", "--only-changed", "--verify"} << ""
        << "read-before,program-changed,verify-written" << QStringList{"COM1"};
    // The backup needs the same read as the comparison, so read-before stands in the list once and
    // not twice. Verifying is on here without --verify.
    QTest::newRow("only changed with a backup")
        << QStringList{"--sim", "--chip", "24C512", "program", "a.hex", "--only-changed", "--backup", "b.bin"} << ""
        << "read-before,program-changed,verify-written" << QStringList{"COM1"};
    QTest::newRow("only changed, not verified")
        << QStringList{"--sim", "--chip", "24C512", "program", "a.hex", "--only-changed", "--no-verify"} << ""
        << "read-before,program-changed" << QStringList{"COM1"};
    // Verifying is the default: these steps are the same as those of the first row, which asks for
    // --verify. Leaving it out takes --no-verify.
    QTest::newRow("program verifies unless told not to") << QStringList{"--sim", "--chip", "24C02", "program", "a.bin"}
                                                         << "" << "program,verify" << QStringList{"COM1"};
    QTest::newRow("program, not verified")
        << QStringList{"--sim", "--chip", "24C02", "program", "a.bin", "--no-verify"} << "" << "program"
        << QStringList{"COM1"};
    QTest::newRow("verify and no-verify") << QStringList{"--sim", "--chip", "24C02", "program", "a.bin", "--verify",
                                                         "--no-verify"}
                                          << "contradict" << "" << QStringList{};
    QTest::newRow("no-verify is for program") << QStringList{"--sim", "--chip", "24C02", "read", "a.bin", "--no-verify"}
                                              << "--no-verify goes with program" << "" << QStringList{};
    QTest::newRow("format hex") << QStringList{"--sim", "--chip", "24C02", "read", "a.bin", "--format", "hex"} << ""
                                << "read" << QStringList{"COM1"};
    QTest::newRow("format of another kind") << QStringList{"--sim", "--chip", "24C02", "read", "a.bin", "--format", "srec"}
                                            << "--format takes hex or bin" << "" << QStringList{};
    QTest::newRow("quiet and verbose") << QStringList{"--sim", "--chip", "24C02", "-q", "-v", "blank"} << "contradict"
                                       << "" << QStringList{};
    // The backup puts read-before in front of the programming; after the chip has been written,
    // its old contents could no longer be saved.
    QTest::newRow("program with a backup")
        << QStringList{"--sim", "--chip", "24C02", "--backup", "b.hex", "program", "a.bin", "--verify"} << ""
        << "read-before,program,verify" << QStringList{"COM1"};
    QTest::newRow("erase with a backup") << QStringList{"--sim", "--chip", "93C46x8", "--backup", "b.bin", "erase"}
                                         << "" << "read-before,erase" << QStringList{"COM1"};
    QTest::newRow("only changed is for program")
        << QStringList{"--sim", "--chip", "24C02", "verify", "a.bin", "--only-changed"} << "--only-changed goes with"
        << "" << QStringList{};
    QTest::newRow("program from standard input") << QStringList{"--sim", "--chip", "24C02", "program", "-"} << ""
                                                 << "program,verify" << QStringList{"COM1"};
    // Two boxes would put two images into one stream, with nothing to tell them apart. With files
    // there is no such clash.
    QTest::newRow("read to standard output from two boxes")
        << QStringList{"--sim", "--chip", "24C02", "--port", "COM1", "--port", "COM2", "read", "-"}
        << "standard output, which holds one chip" << "" << QStringList{};
    QTest::newRow("backup to standard output")
        << QStringList{"--sim", "--chip", "24C02", "--backup", "-", "program", "a.bin"} << "--backup needs a file"
        << "" << QStringList{};
    QTest::newRow("larger file allowed for verify")
        << QStringList{"--sim", "--chip", "24C02", "verify", "a.bin", "--allow-larger-file"} << "" << "verify"
        << QStringList{"COM1"};
    QTest::newRow("larger file is for program and verify")
        << QStringList{"--sim", "--chip", "24C02", "read", "a.bin", "--allow-larger-file"}
        << "--allow-larger-file goes with" << "" << QStringList{};
    QTest::newRow("checksums ignored for program")
        << QStringList{"--sim", "--chip", "24C02", "program", "a.hex", "--ignore-checksums"} << "" << "program,verify"
        << QStringList{"COM1"};
    QTest::newRow("ignoring checksums is for program and verify")
        << QStringList{"--sim", "--chip", "24C02", "read", "a.hex", "--ignore-checksums"}
        << "--ignore-checksums goes with" << "" << QStringList{};
    QTest::newRow("backup is for program and erase")
        << QStringList{"--sim", "--chip", "24C02", "--backup", "b.bin", "read", "a.bin"} << "--backup goes with"
        << "" << QStringList{};
    QTest::newRow("pad for program") << QStringList{"--sim", "--chip", "24C02", "program", "a.hex", "--pad"} << ""
                                     << "program,verify" << QStringList{"COM1"};
    QTest::newRow("pad for verify") << QStringList{"--sim", "--chip", "24C02", "verify", "a.hex", "--pad"} << ""
                                    << "verify" << QStringList{"COM1"};
    // --pad changes no step: the list is the same as for --only-changed alone. That the option
    // arrived is checked through the pad field in options().
    QTest::newRow("pad with only changed")
        << QStringList{"--sim", "--chip", "24C02", "program", "a.hex", "--pad", "--only-changed"} << ""
        << "read-before,program-changed,verify-written" << QStringList{"COM1"};
    QTest::newRow("pad is not for read") << QStringList{"--sim", "--chip", "24C02", "read", "a.hex", "--pad"}
                                         << "--pad goes with program or verify only" << "" << QStringList{};
    QTest::newRow("pad is not for blank") << QStringList{"--sim", "--chip", "24C02", "blank", "--pad"}
                                          << "--pad goes with program or verify only" << "" << QStringList{};
    QTest::newRow("pad and merge")
        << QStringList{"--sim", "--chip", "24C02", "program", "a.hex", "--pad", "--merge"}
        << "--pad and --merge contradict each other" << "" << QStringList{};
}

// Parses one row's arguments with a fresh parser, then checks either the refusal or the parsed
// steps, ports and pad flag.
void TestCliPieces::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, steps);
    QFETCH(QStringList, ports);
    QCommandLineParser parser;
    QString refusal;
    // The parser takes the first entry for the program's name and skips it. Without it, the first
    // real argument would be lost.
    const auto parsed = parseCliOptions(parser, QStringList{"zazovod-cli"} + arguments, &refusal);
    // For a refused row the result must be empty and the message must contain the expected part;
    // the full message is shown if it does not. There are no steps to look at after that, hence
    // the return.
    if (!error.isEmpty()) {
        QVERIFY(!parsed);
        QVERIFY2(refusal.contains(error), qPrintable(refusal));
        return;
    }
    QVERIFY2(parsed, qPrintable(refusal));
    QStringList names;
    for (BoxStep step : parsed->steps()) {
        // Indexed by the number of the BoxStep, so the order here must be the order of the enum. A
        // step inserted in the middle of the enum shifts the names after it, and a step added at
        // its end without a name here would be read past the end of the array.
        const char *name[] = {"program", "verify", "read", "blank", "erase", "reg-read", "reg-write",
                              "read-before", "read-touched", "program-changed", "verify-written",
                              "verify-defined"};
        names << QLatin1String(name[static_cast<int>(step)]);
    }
    QCOMPARE(names.join(u','), steps);
    QCOMPARE(parsed->ports, ports);
    // Holds for accepted rows with and without the option, so a pad flag that is set unasked is
    // noticed as well.
    QCOMPARE(parsed->pad, arguments.contains(QStringLiteral("--pad")));
}

// Rows for the port doctor. Each starts as a copy of a port that is in order or of another faulty
// one, and changes only the facts its case is about, so the expected verdict hangs on those.
void TestCliPieces::portVerdicts_data()
{
    QTest::addColumn<PortFacts>("facts");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("state"); // a part of the state line
    QTest::addColumn<QString>("fix");   // a part of the fix; empty: no fix

    PortFacts ready;
    ready.port = "COM1";
    ready.device = "/dev/ttyUSB0";
    ready.exists = ready.accessible = true;
    ready.group = "dialout";
    ready.user = "ann";
    ready.settingsFile = "/home/ann/.config/Rodozu读写器.ini";
    QTest::newRow("ready") << ready << true << "/dev/ttyUSB0 can be opened" << "";

    PortFacts none = ready;
    // With no device set, the fix shows the line to write into the settings file and names that
    // file. The device path in the expected text therefore does not come from the facts.
    none.device.clear();
    QTest::newRow("no device") << none << false << "no device" << "COM1=/dev/ttyUSB0 under [Ports] in /home/ann";

    PortFacts gone = ready;
    gone.exists = gone.accessible = false;
    QTest::newRow("device missing") << gone << false << "/dev/ttyUSB0 does not exist" << "check the adapter";

    PortFacts denied = ready;
    denied.accessible = false;
    QTest::newRow("not in the group") << denied << false << "permission denied for ann (the device's group is dialout)"
                                      << "sudo usermod -aG dialout ann";

    PortFacts notYet = denied;
    // The user is listed in the group now, but a running session keeps the groups it got at login.
    // Joining again would not help, so the fix is a new login in place of usermod.
    notYet.inGroupListed = true;
    QTest::newRow("in the group since the last login") << notYet << false << "permission denied"
                                                       << "log out and in again";

    PortFacts closedToGroup = denied;
    closedToGroup.group = "root";
    // Here the group itself has no access to the device, so becoming a member would change
    // nothing; the fix has to alter the device's permissions by a udev rule.
    closedToGroup.groupMayUse = false;
    QTest::newRow("group may not use it") << closedToGroup << false << "the device's group is root"
                                          << "udev rule";

    PortFacts held = ready;
    // The port still counts as existing and accessible; busy alone makes it unusable. Without
    // busy, as in the next case, a holder leaves the port usable and only brings advice.
    held.busy = true;
    held.holders = {"4242 (minicom)"};
    QTest::newRow("held exclusively") << held << false << "held by another process: 4242 (minicom)"
                                      << "close the program";

    PortFacts shared = ready;
    shared.holders = {"4242 (cat)"};
    QTest::newRow("open elsewhere too") << shared << true << "also open in 4242 (cat)" << "close the other program";

    PortFacts simulated = ready;
    simulated.device = "/home/ann/.local/state/zazovod/simulated-box";
    // A pseudo-terminal has a program at its other end, so a holder is expected here: the state
    // names it as the server and there is no fix to offer.
    simulated.pseudoTerminal = true;
    simulated.holders = {"77 (zazovod-sim)"};
    QTest::newRow("simulator's pseudo-terminal") << simulated << true << "a pseudo-terminal, served by 77 (zazovod-sim)"
                                                 << "";
}

void TestCliPieces::portVerdicts()
{
    QFETCH(PortFacts, facts);
    QFETCH(bool, usable);
    QFETCH(QString, state);
    QFETCH(QString, fix);
    // The verdict is worked out from the facts alone, and the words from facts and verdict
    // together. No device is touched, so the result does not depend on the machine the test runs
    // on.
    const PortVerdict verdict = diagnosePort(facts);
    const PortVerdictText words = portVerdictText(facts, verdict);
    QCOMPARE(verdict.usable(), usable);
    QVERIFY2(words.state.contains(state), qPrintable(words.state));
    // A row without a fix demands an empty one. A plain contains() would pass with any text, since
    // every text contains the empty one.
    QVERIFY2(fix.isEmpty() ? words.fix.isEmpty() : words.fix.contains(fix), qPrintable(words.fix));
}

// What a save would meet, in a folder of the test's: the check says so and
// creates, opens and changes nothing.
void TestCliPieces::outputProblem_data()
{
    QTest::addColumn<QString>("target"); // in the test folder; "/dev/null" as it is
    QTest::addColumn<QString>("problem"); // a part of it; empty: none
    QTest::addColumn<bool>("asRootToo"); // root may write anywhere: skipped for root when false
    QTest::newRow("new file") << "new.bin" << "" << true;
    QTest::newRow("existing file") << "file.bin" << "" << true;
    QTest::newRow("missing folder") << "missing/new.bin" << "missing does not exist" << true;
    QTest::newRow("a folder") << "folder" << "it is a folder" << true;
    // The part before the slash is a regular file, so the path cannot be walked; the expected
    // words are the system's own for that error.
    QTest::newRow("below a file") << "file.bin/new.bin" << "Not a directory" << true;
    QTest::newRow("a link to a file") << "link.bin" << "" << true;
    // The link is followed: the folder named as missing is the one in the link's target, not the
    // one that holds the link.
    QTest::newRow("a link into a missing folder") << "dangling.bin" << "gone does not exist" << true;
    QTest::newRow("a character device") << "/dev/null" << "" << true;
    QTest::newRow("a pipe") << "pipe" << "" << true;
    QTest::newRow("a folder without write permission") << "locked/new.bin" << "Permission denied" << false;
    // The file itself is writable, and yet the answer is a refusal: the permission of the folder
    // counts even when the file is already there.
    QTest::newRow("a file in a folder without write permission") << "locked/file.bin" << "Permission denied"
                                                                  << false;
    QTest::newRow("a file without write permission") << "readonly.bin" << "Permission denied" << false;
}

void TestCliPieces::outputProblem()
{
    QFETCH(QString, target);
    QFETCH(QString, problem);
    QFETCH(bool, asRootToo);
    // Root passes over permission bits, so the three rows that expect a refusal because of them
    // cannot come true for root.
    if (!asRootToo && ::geteuid() == 0)
        QSKIP("root may write regardless of the permissions");
    QTemporaryDir dir;
    // Turns a plain name into a path in the temporary folder, so that the rows can stay free of
    // real paths.
    const auto at = [&](const QString &name) { return dir.filePath(name); };
    QVERIFY(QDir().mkpath(at("folder")) && QDir().mkpath(at("locked")));
    // Each file is closed at the end of its turn, which puts the four bytes on disk before the
    // permissions change. The file in the locked folder has to be made now, while the folder can
    // still be written.
    for (const char *name : {"file.bin", "locked/file.bin", "readonly.bin"}) {
        QFile file(at(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    }
    QVERIFY(QFile::link(at("file.bin"), at("link.bin")));
    QVERIFY(QFile::link(at("gone/file.bin"), at("dangling.bin")));
    // Opening a pipe for writing waits until someone reads from it. No one does here, so a check
    // that opened its target that way would hang the test.
    QVERIFY(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600) == 0);
    QVERIFY(QFile::setPermissions(at("readonly.bin"), QFile::ReadOwner));
    // The folder can still be listed and entered, only not written. Without the execute bit the
    // file inside could not even be reached, and the rows would test something else.
    QVERIFY(QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::ExeOwner));
    // The System flag is needed for the pipe and for the link whose target is missing; without it
    // they would not be in the list, and their disappearance would go unnoticed.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const QString path = target.startsWith(u'/') ? target : at(target);
    // The leading :: is needed because the test method of the same name hides the function under
    // test.
    const QString found = ::outputProblem(path);
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    // The list above names only what lies directly in the test folder, so the locked folder is
    // looked into separately. Its one file must still be the only one.
    QCOMPARE(QDir(at("locked")).entryList(QDir::Files), QStringList{"file.bin"});
    QFile kept(at("file.bin"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // An existing target could have been truncated without any change in the listings, so its
    // contents are compared too. The row with the link reaches this same file.
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    // Write permission comes back so that the temporary folder can remove what is in here when it
    // goes out of scope.
    QVERIFY(QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestCliPieces::fileSize_data()
{
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<bool>("allowLarger");
    QTest::addColumn<bool>("programs");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("warning");
    // The casts are needed: Qt Test compares the type of each value with that of its column, and a
    // plain int does not match qint64.
    QTest::newRow("as large as the chip") << qint64(512) << false << true << "" << "";
    // An unknown size, given as -1, must bring neither refusal nor warning; it must not be taken
    // for a very short file.
    QTest::newRow("size unknown") << qint64(-1) << false << true << "" << "";
    QTest::newRow("one byte more") << qint64(513) << false << true
                                   << "a.bin holds 513 bytes, more than the chip's 512 (--allow-larger-file uses "
                                      "its first 512 bytes)"
                                   << "";
    // The ranges include both ends: of 1000 bytes, 0..511 fit the chip and 512..999 are left out.
    QTest::newRow("larger, allowed") << qint64(1000) << true << false << ""
                                     << "the file holds 1000 bytes, the chip 512: bytes 512..999 of the file are "
                                        "left out";
    // The range has both ends even when it is a single byte: 511 bytes fill 0..510, so only byte
    // 511 is missing, written 511..511.
    QTest::newRow("one byte less, program") << qint64(511) << false << true << ""
                                            << "the file holds 511 bytes, the chip 512: bytes 511..511 are "
                                               "programmed as 0xFF";
    QTest::newRow("shorter, verify") << qint64(16) << true << false << ""
                                     << "the file holds 16 bytes, the chip 512: bytes 16..511 are compared with 0xFF";
}

void TestCliPieces::fileSize()
{
    QFETCH(qint64, fileBytes);
    QFETCH(bool, allowLarger);
    QFETCH(bool, programs);
    QFETCH(QString, refusal);
    QFETCH(QString, warning);
    // Two steps: fitFileSize compares the sizes for a chip of 512 bytes, and fileSizeVerdict puts
    // the outcome into words with the file's name. The texts are compared whole, so the byte
    // ranges must be exact.
    const FileSizeVerdict verdict =
        fileSizeVerdict(QStringLiteral("a.bin"), fitFileSize(fileBytes, 512, allowLarger, programs, false));
    QCOMPARE(verdict.refusal, refusal);
    QCOMPARE(verdict.warning.message, warning);
    // A warning has a key exactly when it has a message, so neither can be set without the other.
    QCOMPARE(verdict.warning.key.isEmpty(), warning.isEmpty());
}

// A damaged HEX file is refused with its line and a reason a person can act
// on; a sound one, or one the loader reports itself, is not.
void TestCliPieces::hexRefusal_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("checksums");
    QTest::addColumn<QString>("refusal"); // after "firmware.hex:"; empty: none
    const QByteArray end = ":00000001FF\r\n";
    // A sound record: 03 + 00 + 30 + 00 + 02 + 33 + 7A sums to E2, and the checksum 1E brings the
    // sum to 100, whose low byte is zero. The damaged rows are mostly this record with one thing
    // changed.
    const QByteArray record = ":0300300002337A1E\r\n";
    QTest::newRow("sound") << record + end << true << "";
    QTest::newRow("checksum") << record + ":0300300002337A00\r\n" + end << true
                              << "2: checksum is 00, the record sums to E2 and needs 1E";
    QTest::newRow("checksum, not checked") << record + ":0300300002337A00\r\n" + end << false << "";
    // Checksums are off here and the file is still refused: ignoring checksums does not let
    // unreadable digits through. The column counts from 1 with the colon included, which makes G
    // the 13th character.
    QTest::newRow("not a hex digit") << ":03003000023G7A1E\r\n" + end << false
                                     << "1: column 13 holds 'G', which is not a hex digit";
    // The literal is split because a hex escape takes in every hex digit that follows it; written
    // in one piece, 7A1E would become part of the escape.
    QTest::newRow("not a hex digit, not printable") << ":03003000023\x01" "7A1E\r\n" + end << true
                                                    << "1: column 13 holds 0x01, which is not a hex digit";
    // A record has 11 characters plus two for each data byte. Count 03 makes 11 + 6 = 17, and with
    // one digit missing there are 16. The CR is not counted.
    QTest::newRow("digit missing, CR LF") << ":030000002337A1E\r\n" + end << true
                                          << "1: the record is 16 characters long, its byte count 03 makes it 17 "
                                             "(the line ends inside the record)";
    QTest::newRow("line ends before the count") << ":0\n" + end << true
                                                << "1: the record is 2 characters long, a record has at least 11 "
                                                   "(the line ends inside the record)";
    // The count is too small for the digits present: 02 allows 11 + 4 = 15 characters, and the
    // line has 17.
    QTest::newRow("too long") << ":0200300002337A1E\n" + end << true
                              << "1: the record is 17 characters long, its byte count 02 makes it 15";
    QTest::newRow("cut by the end of the file") << record + record + ":03003000023" << true
                                                << "3: the file ends inside the record, after 12 of its 17 characters";
    // The file stops before the byte count is complete, so the message cannot say how long the
    // record should have been, as the row above does.
    QTest::newRow("cut inside the count") << QByteArray(":0") << true
                                          << "1: the file ends inside a record, after 2 characters";
    QTest::newRow("no end record") << record + record << true << "3: the file ends without an end record (:00000001FF)";
    QTest::newRow("blank line") << record + "\n" + end << true << "2: an empty line where a record should start with ':'";
    QTest::newRow("no colon") << "S1130000" + end << true << "1: the line starts with 'S', not with the ':' of a record";
}

void TestCliPieces::hexRefusal()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, checksums);
    QFETCH(QString, refusal);
    const LoadResult result = loadImage(content, ImageFormat::IntelHex, 256, checksums);
    // get_if gives null when the result holds no refusal. The text then stays empty, which is what
    // the sound rows expect.
    const auto *refused = std::get_if<LoadRefusal>(&result);
    const QString said = refused ? loadRefusalText("firmware.hex", *refused, 256) : QString();
    // The common start and end are added here, so the rows hold only the line number and the
    // reason. The whole message is compared, not a part.
    QCOMPARE(said, refusal.isEmpty() ? QString() : "firmware.hex:" + refusal + "; a damaged HEX file is not loaded");
}

namespace {
// A signal handler may write to a variable of this type; volatile makes the test read it again
// after each raise.
volatile std::sig_atomic_t g_earlierHandlerSaw = 0;
void earlierHandler(int signalNumber)
{
    g_earlierHandlerSaw = signalNumber;
}
} // namespace

void TestCliPieces::signalCatcher_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The signal reaches the event loop once; the handler from before comes
// back when the catcher goes.
void TestCliPieces::signalCatcher()
{
    QFETCH(int, signalNumber);
    // A handler of the test's own has to be in place first. Once the catcher is gone the signal is
    // raised again, and the default action of these three signals would end the process.
    const auto earlier = std::signal(signalNumber, earlierHandler);
    g_earlierHandlerSaw = 0;
    QList<int> caught;
    {
        // The inner block sets the catcher's lifetime: its end is what brings the earlier handler
        // back.
        SignalCatcher catcher;
        QVERIFY(catcher.isActive());
        catcher.onSignal = [&](int number) { caught << number; };
        QVERIFY(std::raise(signalNumber) == 0);
        // The number arrives through the event loop, not inside raise(), so the test lets the loop
        // run until the list matches or the time is up. The comparison with a list of one also
        // rules out a double delivery up to then.
        QTRY_COMPARE(caught, QList<int>{signalNumber});
        QCOMPARE(int(g_earlierHandlerSaw), 0);
    }
    QVERIFY(std::raise(signalNumber) == 0);
    // No waiting is needed this time: raise() returns only after an ordinary handler has run. The
    // unchanged list below shows that the catcher no longer takes part.
    QCOMPARE(int(g_earlierHandlerSaw), signalNumber);
    QCOMPARE(caught, QList<int>{signalNumber});
    std::signal(signalNumber, earlier);
}

// Builds one box that failed its verify and one that erased without fault, then sends them singly
// and together through the text and the JSON report.
void TestCliPieces::reports()
{
    BoxReport verify;
    verify.port = "COM1";
    verify.chip = "24C16";
    verify.command = "verify";
    verify.result = BoxResult::Mismatch;
    verify.messages = QStringList{"共有错误字节 20 个"};
    // 2048 bytes in 2.0 seconds give the 1024 B/s expected in the text below.
    verify.bytes = 2048;
    verify.seconds = 2.0;
    // The leading zero is there on purpose: both reports have to show all eight digits, 0badf00d.
    verify.crc32 = 0x0badf00du;
    verify.sha256 = QString(64, u'a');
    verify.listsMismatches = true;
    // Twenty differences, 16 bytes apart, from address 0 to 304. That is more than the text report
    // lists by default, so the shortening shows.
    for (int i = 0; i < 20; ++i)
        verify.mismatches.push_back({16 * i, 0xAB, 0xAA});
    BoxReport erase;
    erase.port = "COM2";
    erase.chip = "93C46x8";
    erase.command = "erase";
    erase.result = BoxResult::Ok;

    // One box alone: its fields as they are.
    QVERIFY2(textReport({verify}).startsWith("COM1  24C16  verify  mismatch  2048 bytes  2.00 s  1024 B/s  crc32 "
                                             "0badf00d  sha256 " + QString(64, u'a') + "  共有错误字节 20 个\n"),
             qPrintable(textReport({verify})));
    // What the erase has no value for is shown as a dash. With no time measured there is no rate
    // to work out, so that is a dash too and not a division by zero. The empty message leaves the
    // two separating spaces at the end.
    QCOMPARE(textReport({erase}), QStringLiteral("COM2  93C46x8  erase  ok  0 bytes  0.00 s  - B/s  crc32 -  sha256 -  \n"));

    // Several: every column as wide as its widest entry, and a summary.
    const QString text = textReport({verify, erase});
    QVERIFY2(text.startsWith("COM1  24C16    verify  mismatch  2048 bytes  2.00 s  1024 B/s  crc32 0badf00d  sha256 "
                             + QString(64, u'a') + "  共有错误字节 20 个\n"),
             qPrintable(text));
    QCOMPARE(text.count("mismatch address"), kTextReportDifferences);
    QVERIFY(text.contains("    mismatch address 0x0010  expected 0xAB  read 0xAA\n"));
    // The number left out and the total must agree with the lines printed: 20 differences less 4
    // leaves the 16 listed.
    QVERIFY(text.contains("    ... 4 more, 20 in all (--max-mismatches 0 lists every one)\n"));
    // --max-mismatches: as many as asked for, 0 all.
    QCOMPARE(textReport({verify}, false, 3).count("mismatch address"), 3);
    QCOMPARE(textReport({verify}, false, 0).count("mismatch address"), 20);
    QVERIFY(!textReport({verify}, false, 0).contains("more,"));
    // The shorter entries are padded to the other box's: ok to the 8 characters of mismatch, and
    // the dash to the 64 of the hash by 63 spaces. The last column is empty and gets no padding.
    QVERIFY2(text.contains("COM2  93C46x8  erase   ok        0 bytes     0.00 s  - B/s     crc32 -         sha256 -"
                           + QString(63, u' ') + "  \n"),
             qPrintable(text));
    QVERIFY(text.endsWith("\n1 of 2 boxes ok\n"));
    // Quiet: only the box that did not succeed, and the summary.
    const QString quiet = textReport({verify, erase}, true);
    // The chip column is still as wide as 93C46x8, although that box is not printed: the widths
    // are taken before the successful boxes drop out.
    QVERIFY(quiet.startsWith("COM1  24C16    verify"));
    QVERIFY(!quiet.contains("COM2"));
    QVERIFY(quiet.endsWith("1 of 2 boxes ok\n"));

    // The last argument is the exit status, which the JSON repeats. No cap is given, and all 20
    // differences are listed, unlike in the text report.
    const QJsonObject output = jsonReport({verify, erase}, "verify", 1);
    QCOMPARE(output["schema"].toInt(), 1);
    QCOMPARE(output["status"].toInt(), 1);
    QVERIFY(output["error"].isNull());
    QCOMPARE(output["summary"].toObject(), (QJsonObject{{"total", 2}, {"ok", 1}, {"failed", 1}}));
    const QJsonArray json = output["boxes"].toArray();
    QCOMPARE(json.size(), 2);
    const QJsonObject first = json[0].toObject();
    QCOMPARE(first["crc32"].toString(), QStringLiteral("0badf00d"));
    QCOMPARE(first["result"].toString(), QStringLiteral("mismatch"));
    QCOMPARE(first["mismatches"].toObject()["total"].toInt(), 20);
    QCOMPARE(first["mismatches"].toObject()["listed"].toArray().size(), 20);
    // Entry 1 is the one at 16 * 1. JSON carries plain numbers where the text has hex: 0xAB is 171
    // and 0xAA is 170.
    QCOMPARE(first["mismatches"].toObject()["listed"].toArray()[1].toObject(),
             (QJsonObject{{"address", 16}, {"expected", 171}, {"actual", 170}}));
    // A cap lists fewer and still gives the count of all.
    const QJsonObject capped = jsonReport({verify}, "verify", 1, 5)["boxes"].toArray()[0].toObject();
    QCOMPARE(capped["mismatches"].toObject()["total"].toInt(), 20);
    QCOMPARE(capped["mismatches"].toObject()["listed"].toArray().size(), 5);
    // Every member is there in every box; what does not apply is null.
    const QJsonObject second = json[1].toObject();
    // keys() returns the names sorted, so comparing the two lists compares the sets of members
    // whatever order they were put in.
    QCOMPARE(QStringList(second.keys()), QStringList(first.keys()));
    for (const char *absent : {"crc32", "sha256", "mismatches", "not_blank", "device", "file", "file_size", "code",
                               "bytes_compared", "register", "serial", "round", "message", "pages_written"})
        QVERIFY2(second[absent].isNull(), absent);

    // A verify that failed on the line says how far it compared, and the
    // box's code.
    BoxReport cut = verify;
    // Turns the copy of the finished verify into one that broke off after 40 bytes. The checksum
    // and hash are cleared, as they belong to the complete contents.
    cut.result = BoxResult::Error;
    cut.reason = "box-error";
    cut.code = 14;
    cut.bytesCompared = 40;
    cut.crc32.reset();
    cut.sha256.clear();
    cut.bytes = 40;
    const QJsonObject cutJson = jsonReport({cut}, "verify", 4)["boxes"].toArray()[0].toObject();
    QCOMPARE(cutJson["reason"].toString(), QStringLiteral("box-error"));
    QCOMPARE(cutJson["code"].toInt(), 14);
    QCOMPARE(cutJson["bytes_compared"].toInt(), 40);
    QVERIFY(textReport({cut}).contains("  40 bytes compared  "));
    QVERIFY2(textReport({cut}).contains("  box code 14  "), qPrintable(textReport({cut})));
}

// A program report says how many pages it wrote, and warnings stand on
// lines of their own.
void TestCliPieces::programReport()
{
    BoxReport program;
    program.port = "COM1";
    program.chip = "24C512";
    program.command = "program";
    program.result = BoxResult::Ok;
    program.programs = true;
    program.pagesWritten = 1;
    program.pagesTotal = 512;
    // The key and the message go separate ways: the text report prints the message after
    // "warning:" or "note:", while the JSON report gives both.
    program.warnings.push_back({"chip-repeats-half", "the second half repeats"});
    program.notes.push_back({"chip-blank", "the chip is blank"});
    const QString text = textReport({program});
    // The text puts both page counts into one field, 1/512; the JSON checked below keeps them as
    // two numbers.
    QVERIFY2(text.contains("  pages 1/512 written  "), qPrintable(text));
    QVERIFY2(text.contains("\n    warning: the second half repeats\n"), qPrintable(text));
    QVERIFY2(text.contains("\n    note: the chip is blank\n"), qPrintable(text));
    const QJsonObject json = jsonReport({program}, "program", 0)["boxes"].toArray()[0].toObject();
    QCOMPARE(json["pages_written"].toInt(), 1);
    QCOMPARE(json["pages_total"].toInt(), 512);
    QCOMPARE(json["warnings"].toArray(),
             (QJsonArray{QJsonObject{{"key", "chip-repeats-half"}, {"message", "the second half repeats"}}}));
    QCOMPARE(json["notes"].toArray(),
             (QJsonArray{QJsonObject{{"key", "chip-blank"}, {"message", "the chip is blank"}}}));
}

// Supplies main() with a core application and no GUI, so the tests run without a display. The
// application is needed for the event loop in the signal check. The moc file must be included
// after the class, because Q_OBJECT is used in a source file here and not in a header.
QTEST_GUILESS_MAIN(TestCliPieces)
#include "tst_clipieces.moc"
