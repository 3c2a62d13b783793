// SPDX-License-Identifier: GPL-3.0-or-later
// What a number numbers, through the real command line against simulated
// boxes (and a PostgreSQL server of the test's own): a MAC address never
// comes twice from one state folder or one database, whatever the field's
// name or product; a serial number belongs to its product and field, and a
// field renamed or written in another format does not start again; the
// run log is compared by value. A state file that is a symbolic link is
// updated through it; a planted link or file beside a state file is
// refused and what it points to left alone; a folder others may write in
// is refused with the fix.

#include "CliProcess.h"
#include "LineServer.h"
#include "ProductionLog.h"
#include "ProgramJob.h"

#include "support/PostgresServer.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <array>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char *kSerial = "dec8@0x10:1000";
constexpr const char *kMac = "mac@0xF0:00-11-22-00-10-00";

QJsonObject field(const QString &text, const QString &state)
{
    return QJsonObject{{"field", text}, {"state", state}};
}

// The ranges a state folder's record holds: "FIELD FIRST" each.
QStringList recordedRanges(const QString &record)
{
    QStringList ranges;
    for (const QByteArray &line : readFile(record).split('\n')) {
        const QJsonObject range = QJsonDocument::fromJson(line).object();
        if (!range.isEmpty())
            ranges << range["field"].toString() + u' ' + range["first"].toString();
    }
    return ranges;
}
} // namespace

class TestCliNumbers : public CliTestCase {
    Q_OBJECT
private slots:
    void init()
    {
        renewFolder();
        QVERIFY(writeFile(path("blank.bin"), QByteArray(256, '\xFF')));
    }
    void stateFileIsUpdatedThroughItsLink();
    void linkIsFollowedAsTheSystemDoes();
    void plantedFileIsRefusedAndLeftAlone_data();
    void plantedFileIsRefusedAndLeftAlone();
    void crashesTemporaryFileIsRemoved();
    void folderOthersMayWriteIsRefusedWithTheFix_data();
    void folderOthersMayWriteIsRefusedWithTheFix();
    void numberNeverComesTwice_data();
    void numberNeverComesTwice();
    void productsCountApart_data();
    void productsCountApart();
    void logIsComparedByValue_data();
    void logIsComparedByValue();
    void jobCheckWarnsOfCounters_data();
    void jobCheckWarnsOfCounters();
    void stateSetBackIsRefusedByTheFolder();
    void twoStationsOnOneFolderNeverShareAMac();
    void twoProductsAtOnceOnOneDatabase();

private:
    // A job in the test folder programming blank.bin with `fields`.
    void writeJob(const QString &name, const QJsonArray &fields, const QString &product = {},
                  const QString &log = {}) const
    {
        QJsonObject job = programJob(QStringLiteral("blank.bin"), readFile(path("blank.bin")));
        job["fields"] = fields;
        if (!product.isEmpty())
            job["product"] = product;
        if (!log.isEmpty())
            job["log"] = log;
        QVERIFY(writeFile(path(name), QJsonDocument(job).toJson()));
    }
    // The job run on `chips` chips; the simulated box keeps its one chip,
    // numbered anew each round as a new chip would be.
    CliResult runJob(const QString &name, int chips) const
    {
        return runCli({"--job", path(name), "--sim", "--repeat-count", QString::number(chips), "--renumber"}, config());
    }
    // One chip through --serial, its memory kept in chip.bin (a run after
    // another numbers it anew, as a new chip).
    CliResult programOne(const QString &state) const
    {
        return runCli({"--sim", "--chip", "24C02", "program", path("blank.bin"), "--sim-memory", path("chip.bin"),
                       "--serial", kSerial, "--serial-state", state, "--json", "--renumber"},
                      config());
    }
};

// local/serial.state -> ../shared/serial.state: the number moves on in the
// shared file, the link stays a link, and a run on the shared name goes on
// after it.
void TestCliNumbers::stateFileIsUpdatedThroughItsLink()
{
    QVERIFY(QDir().mkpath(path("local")) && QDir().mkpath(path("shared")));
    QVERIFY(writeFile(path("shared/serial.state"), "1000\n"));
    QVERIFY(QFile::link(QStringLiteral("../shared/serial.state"), path("local/serial.state")));

    const CliResult throughLink = programOne(path("local/serial.state"));
    QVERIFY2(throughLink.status == 0, qPrintable(throughLink.err));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00001000"));
    QCOMPARE(readFile(path("shared/serial.state")), QByteArray("1001\n"));
    QVERIFY(QFileInfo(path("local/serial.state")).isSymLink());
    QCOMPARE(QFile::symLinkTarget(path("local/serial.state")),
             QFileInfo(path("shared/serial.state")).absoluteFilePath());
    // The lock and the temporary file were the real file's, not the link's.
    QVERIFY(QFile::exists(path("shared/serial.state.lock")));
    QVERIFY(!QFile::exists(path("local/serial.state.lock")));

    const CliResult shared = programOne(path("shared/serial.state"));
    QVERIFY2(shared.status == 0, qPrintable(shared.err));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00001001"));
    QCOMPARE(readFile(path("shared/serial.state")), QByteArray("1002\n"));
}

// A relative link in a folder reached through a linked folder: its ".."
// is the real folder's parent, as the system follows it.
void TestCliNumbers::linkIsFollowedAsTheSystemDoes()
{
    QVERIFY(QDir().mkpath(path("real/local")) && QDir().mkpath(path("real/shared")));
    QVERIFY(writeFile(path("real/shared/serial.state"), "1000\n"));
    QVERIFY(QFile::link(QStringLiteral("../shared/serial.state"), path("real/local/serial.state")));
    QVERIFY(QFile::link(path("real/local"), path("alias")));

    const CliResult run = programOne(path("alias/serial.state"));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(readFile(path("real/shared/serial.state")), QByteArray("1001\n"));
    QVERIFY(QFileInfo(path("real/local/serial.state")).isSymLink());
    QVERIFY(!QFile::exists(path("shared")));
}

void TestCliNumbers::plantedFileIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QString>("planted"); // beside the state file
    QTest::addColumn<bool>("asLink");     // a link to the victim, else a folder in the way
    QTest::addColumn<QString>("says");
    QTest::newRow("a temporary file that is a link") << "serial.state.new" << true << "is a symbolic link";
    QTest::newRow("a lock file that is a link") << "serial.state.lock" << true << "is a symbolic link";
    QTest::newRow("a record that is a link") << "zazovod.issued" << true << "is a symbolic link";
    QTest::newRow("a temporary file that is a folder") << "serial.state.new" << false << "is not a regular file";
    QTest::newRow("a lock file that is a folder") << "serial.state.lock" << false << "is not a regular file";
}

void TestCliNumbers::plantedFileIsRefusedAndLeftAlone()
{
    QFETCH(QString, planted);
    QFETCH(bool, asLink);
    QFETCH(QString, says);
    QVERIFY(QDir().mkpath(path("line")));
    QVERIFY(writeFile(path("victim"), "precious\n"));
    QVERIFY(writeFile(path("line/serial.state"), "1000\n"));
    QVERIFY(asLink ? QFile::link(path("victim"), path("line/") + planted) : QDir().mkpath(path("line/") + planted));

    const CliResult run = programOne(path("line/serial.state"));
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("serial-state"));
    const QString message = run.error()["message"].toString();
    QVERIFY2(message.contains(path("line/") + planted + u' ' + says), qPrintable(message));
    QCOMPARE(readFile(path("victim")), QByteArray("precious\n"));
    QCOMPARE(readFile(path("line/serial.state")), QByteArray("1000\n"));
    QVERIFY(!QFile::exists(path("chip.bin")));
}

// A temporary file a crash left (a regular file of this user's) is found
// under the lock and removed: the run goes on.
void TestCliNumbers::crashesTemporaryFileIsRemoved()
{
    QVERIFY(writeFile(path("serial.state"), "1000\n"));
    QVERIFY(writeFile(path("serial.state.new"), "10"));
    const CliResult run = programOne(path("serial.state"));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(readFile(path("serial.state")), QByteArray("1001\n"));
    QVERIFY(!QFile::exists(path("serial.state.new")));
}

void TestCliNumbers::folderOthersMayWriteIsRefusedWithTheFix_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the group may write") << 0770 << "0770";
    QTest::newRow("anyone may write") << 0707 << "0707";
    QTest::newRow("anyone may write, sticky as /tmp") << 01777 << "1777";
}

void TestCliNumbers::folderOthersMayWriteIsRefusedWithTheFix()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QVERIFY(QDir().mkpath(path("line")));
    QVERIFY(writeFile(path("line/serial.state"), "1000\n"));
    QCOMPARE(::chmod(QFile::encodeName(path("line")).constData(), mode_t(mode)), 0);

    const CliResult run = programOne(path("line/serial.state"));
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("serial-state"));
    const QString message = run.error()["message"].toString();
    QVERIFY2(message.contains(QStringLiteral("(mode %1)").arg(shown)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Run: chmod go-w ") + path("line")), qPrintable(message));
    QCOMPARE(readFile(path("line/serial.state")), QByteArray("1000\n"));
    QVERIFY(!QFile::exists(path("chip.bin")));

    // The fix as said: the run goes on.
    QCOMPARE(::chmod(QFile::encodeName(path("line")).constData(), mode_t(mode) & ~mode_t(022)), 0);
    const CliResult fixed = programOne(path("line/serial.state"));
    QVERIFY2(fixed.status == 0, qPrintable(fixed.err));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00001000"));
}

// A first job numbers two chips with a serial number and a MAC address; a
// second job, changed as each row says, numbers one chip or is refused
// with nothing taken. On a state folder a field with a state file of its
// own starts at its START, and the folder's record refuses what was
// given; on a database the counters are the product's fields' and the MAC
// blocks', and a field renamed meets the product's numbers there.
void TestCliNumbers::numberNeverComesTwice_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QJsonArray>("second"); // its fields; "@" stands for the state of a store
    QTest::addColumn<QString>("product");   // empty: the job's name, as the first
    QTest::addColumn<QString>("refused");   // a part of the refusal; empty: it runs
    QTest::addColumn<QString>("issued");    // what it ran with: "FIELD FIRST" of its ranges
    QTest::addColumn<int>("chips");         // it numbers
    const QJsonArray renamedMac{field(kSerial, "@sn"), field(QString::fromLatin1(kMac) + ",name=mac1", "@mac1")};
    const QJsonArray otherMac{field(kMac, "@b-mac")};
    const QJsonArray renamedSerial{field(QString::fromLatin1(kSerial) + ",name=sn", "@sn2")};
    const QJsonArray hexSerial{field("hex8@0x10:1000", "@sn2")};
    const QJsonArray otherSerial{field(kSerial, "@b-sn")};
    const QJsonArray secondPort{field(kSerial, "@sn"), field(kMac, "@mac"),
                                field("mac@0xE0:00-11-22-00-20-00,name=eth1", "@eth1")};
    const QString macAgain = QStringLiteral("would give 00-11-22-00-10-00 again");
    const QString serialAgain = QStringLiteral("would give 00001000 again");
    for (const bool database : {false, true}) {
        const char *store = database ? "database" : "state folder";
        QTest::addRow("%s: a renamed MAC field", store) << database << renamedMac << "" << (database ? "" : macAgain)
                                                        << (database ? "serial 1002,mac1 73584873474" : "") << 1;
        QTest::addRow("%s: another product's MAC field", store)
            << database << otherMac << "board-b" << (database ? "" : macAgain) << (database ? "mac 73584873474" : "")
            << 1;
        QTest::addRow("%s: a renamed serial field", store) << database << renamedSerial << "" << serialAgain << "" << 1;
        QTest::addRow("%s: a serial field in hex", store)
            << database << hexSerial << "" << (database ? "" : QStringLiteral("would give 000003E8 again"))
            << (database ? "serial 1002" : "") << 1;
        QTest::addRow("%s: another product's serial field", store) << database << otherSerial << "board-b"
                                                                   << ""
                                                                   << "serial 1000" << 1;
        // The two MAC fields of one board, from two places of one block:
        // each goes on below the other's numbers.
        QTest::addRow("%s: a second MAC field further up the block", store)
            << database << secondPort << ""
            << ""
            << "serial 1002,mac 73584873474,eth1 73584877568,serial 1003,mac 73584873475,eth1 73584877569" << 2;
    }
}

void TestCliNumbers::numberNeverComesTwice()
{
    QFETCH(bool, database);
    QFETCH(QJsonArray, second);
    QFETCH(QString, product);
    QFETCH(QString, refused);
    QFETCH(QString, issued);
    QFETCH(int, chips);
    PostgresServer server;
    if (database) {
        START_LINE_SERVER(server);
    }
    const auto state = [&](const QString &name) { return database ? server.uri() : name + QStringLiteral(".state"); };
    const auto stored = [&](QJsonArray fields) {
        for (QJsonValueRef entry : fields) {
            QJsonObject one = entry.toObject();
            one["state"] = state(one["state"].toString().mid(1));
            entry = one;
        }
        return fields;
    };
    // What the store has issued: "FIELD FIRST" of each range.
    const auto ranges = [&] {
        return database
                   ? server.answer(QStringLiteral("SELECT field || ' ' || first_value FROM zazovod_issued ORDER BY id"))
                         .split(u'\n', Qt::SkipEmptyParts)
                   : recordedRanges(path("zazovod.issued"));
    };
    writeJob(QStringLiteral("line.job"), QJsonArray{field(kSerial, state("sn")), field(kMac, state("mac"))});
    const CliResult first = runJob(QStringLiteral("line.job"), 2);
    QVERIFY2(first.status == 0, qPrintable(first.err));
    const QStringList before = ranges();
    QCOMPARE(before.size(), 4);

    writeJob(product.isEmpty() ? QStringLiteral("line.job") : QStringLiteral("other.job"), stored(second), product);
    const CliResult again = runJob(product.isEmpty() ? QStringLiteral("line.job") : QStringLiteral("other.job"), chips);
    if (!refused.isEmpty()) {
        QCOMPARE(again.status, 2);
        QVERIFY2(again.err.contains(refused), qPrintable(again.err));
        QVERIFY2(again.err.contains(QStringLiteral("nothing")), qPrintable(again.err));
        QCOMPARE(ranges(), before);
        return;
    }
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(ranges().mid(before.size()).join(u','), issued);
}

// Three products on one log and one store: each counts its own serial
// numbers from its own START, whichever started lower or higher, and the
// first goes on after its own.
void TestCliNumbers::productsCountApart_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("state folder") << false;
    QTest::newRow("database") << true;
}

void TestCliNumbers::productsCountApart()
{
    QFETCH(bool, database);
    PostgresServer server;
    if (database) {
        START_LINE_SERVER(server);
    }
    const auto state = [&](const QString &name) { return database ? server.uri() : name; };
    writeJob(QStringLiteral("board-a.job"), QJsonArray{field(kSerial, state("a.state"))}, {},
             QStringLiteral("run.log"));
    writeJob(QStringLiteral("board-b.job"), QJsonArray{field("dec8@0x10:500", state("b.state"))}, QStringLiteral("B"),
             QStringLiteral("run.log"));
    writeJob(QStringLiteral("board-c.job"), QJsonArray{field("dec8@0x10:5000", state("c.state"))}, QStringLiteral("C"),
             QStringLiteral("run.log"));
    for (const auto &[job, chips] :
         {std::pair{"board-a.job", 2}, {"board-b.job", 2}, {"board-c.job", 2}, {"board-a.job", 1}}) {
        const CliResult run = runJob(QString::fromLatin1(job), chips);
        QVERIFY2(run.status == 0, qPrintable(job + QStringLiteral(": ") + run.err));
    }
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QStringList logged;
    for (const QJsonObject &line : lines)
        logged << line["product"].toString() + u' ' + line["serial"].toString();
    QCOMPARE(logged.join(u','), QStringLiteral("board-a 00001000,board-a 00001001,B 00000500,B 00000501,"
                                               "C 00005000,C 00005001,board-a 00001002"));
}

// The log holds the numbers of a field; a state file kept in another
// folder starts the field again at its START. The log refuses it by the
// numbers' values, whatever the field is now called or how it writes them.
void TestCliNumbers::logIsComparedByValue_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refused"); // empty: it runs
    QTest::newRow("the same field") << kSerial << "already holds 1001";
    QTest::newRow("in hex") << "hex8@0x10:1000"
                            << "already holds 1001";
    QTest::newRow("renamed") << "dec8@0x10:1000,name=sn"
                             << "would give 00001000 again";
    QTest::newRow("renamed, in hex") << "hex8@0x10:1000,name=sn"
                                     << "would give 000003E8 again";
    QTest::newRow("renamed, after the logged numbers") << "dec8@0x10:1002,name=sn"
                                                       << "";
    QTest::newRow("another product") << "@B"
                                     << "";
}

void TestCliNumbers::logIsComparedByValue()
{
    QFETCH(QString, second);
    QFETCH(QString, refused);
    QVERIFY(QDir().mkpath(path("other")));
    writeJob(QStringLiteral("line.job"), QJsonArray{field(kSerial, "sn.state")}, {}, QStringLiteral("run.log"));
    const CliResult first = runJob(QStringLiteral("line.job"), 2);
    QVERIFY2(first.status == 0, qPrintable(first.err));

    const bool otherProduct = second.startsWith(u'@');
    writeJob(QStringLiteral("line.job"),
             QJsonArray{field(otherProduct ? QString::fromLatin1(kSerial) : second, "other/sn.state")},
             otherProduct ? second.mid(1) : QString(), QStringLiteral("run.log"));
    const CliResult again = runJob(QStringLiteral("line.job"), 1);
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    if (!refused.isEmpty()) {
        QCOMPARE(again.status, 2);
        QVERIFY2(again.err.contains(refused), qPrintable(again.err));
        QCOMPARE(lines.size(), 2);
        QVERIFY(!QFile::exists(path("other/sn.state")));
        return;
    }
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(lines.size(), 3);
}

// job-check says when a job's field would start its counter again where
// others numbered, or share its numbers with another field, or go on with
// a product named only after its job file.
void TestCliNumbers::jobCheckWarnsOfCounters_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QJsonArray>("second"); // "@" stands for the state of a store
    QTest::addColumn<QString>("product");   // empty: the job's name
    QTest::addColumn<QString>("warns");     // a part of the warning; empty: none at all
    const QJsonArray same{field(kSerial, "@sn")};
    const QJsonArray renamed{field("dec8@0x10:2000,name=sn", "@sn2")};
    const QJsonArray eth{field("mac@0xF0:00-11-22-00-10-00,name=eth0", "@eth")};
    QTest::newRow("state folder: the same job") << false << same << ""
                                                << "";
    QTest::newRow("state folder: a field renamed, above the numbers")
        << false << renamed << ""
        << "warning: sn starts a counter of its own at 00002000, but serial (sn.state)";
    QTest::newRow("database: a field renamed, above the numbers")
        << true << renamed << "line"
        << "warning: sn starts a counter of its own at 00002000, but serial already";
    QTest::newRow("database: another product's MAC field at the same start")
        << true << eth << "board-b"
        << "warning: eth0 shares its numbers with mac";
    QTest::newRow("database: the same job, its product named after it")
        << true << same << ""
        << "goes on with the numbers of the product line, named after the job file";
    QTest::newRow("database: the same job, its product said") << true << same << "line"
                                                              << "";
}

void TestCliNumbers::jobCheckWarnsOfCounters()
{
    QFETCH(bool, database);
    QFETCH(QJsonArray, second);
    QFETCH(QString, product);
    QFETCH(QString, warns);
    PostgresServer server;
    if (database) {
        START_LINE_SERVER(server);
    }
    const auto state = [&](const QString &name) { return database ? server.uri() : name + QStringLiteral(".state"); };
    writeJob(QStringLiteral("line.job"), QJsonArray{field(kSerial, state("sn")), field(kMac, state("mac"))});
    const CliResult first = runJob(QStringLiteral("line.job"), 2);
    QVERIFY2(first.status == 0, qPrintable(first.err));

    for (QJsonValueRef entry : second) {
        QJsonObject one = entry.toObject();
        one["state"] = state(one["state"].toString().mid(1));
        entry = one;
    }
    writeJob(QStringLiteral("next.job"), second, product.isEmpty() ? QString() : product);
    // Named as the first, so that the product it is named after is the same.
    QVERIFY(QFile::remove(path("line.job")) && QFile::rename(path("next.job"), path("line.job")));
    const CliResult check = runCli({"job-check", path("line.job")}, config());
    QVERIFY2(check.status == 0, qPrintable(check.err + check.text()));
    if (warns.isEmpty())
        QVERIFY2(!check.text().contains(QStringLiteral("warning:")), qPrintable(check.text()));
    else
        QVERIFY2(check.text().contains(warns), qPrintable(check.text()));
}

// A state file set back (a backup restored) is refused by the folder's
// record of what it gave, without a log; the message says how to go on.
void TestCliNumbers::stateSetBackIsRefusedByTheFolder()
{
    QVERIFY(writeFile(path("serial.state"), "1000\n"));
    for (int chip = 0; chip < 2; ++chip) {
        const CliResult run = programOne(path("serial.state"));
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }
    QVERIFY(writeFile(path("serial.state"), "1001\n"));
    const QByteArray chip = readFile(path("chip.bin"));
    const CliResult again = programOne(path("serial.state"));
    QCOMPARE(again.status, 2);
    QCOMPARE(again.error()["reason"].toString(), QStringLiteral("serial-behind"));
    const QString message = again.error()["message"].toString();
    QVERIFY2(message.contains(QStringLiteral("holds 00001001..00001001")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("write 1002 or more into")), qPrintable(message));
    QCOMPARE(readFile(path("serial.state")), QByteArray("1001\n"));
    QCOMPARE(readFile(path("chip.bin")), chip);
}

// Two stations at once on one state folder, each with a MAC state file of
// its own at one START: whichever takes first numbers its chips, and the
// other is refused before it gives one of those addresses; no address is
// logged twice.
void TestCliNumbers::twoStationsOnOneFolderNeverShareAMac()
{
    std::array<CliChild, 2> stations;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        stations[i].keepsJson = false;
        stations[i].start({"--sim", "--chip", "24C02", "program", path("blank.bin"), "--serial", kMac, "--serial-state",
                           path(QStringLiteral("mac%1.state").arg(i)), "--log",
                           path(QStringLiteral("run%1.log").arg(i)), "--repeat-count", "5", "-q", "--renumber"},
                          config());
    }
    QStringList statuses;
    QStringList macs;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const CliResult ended = stations[i].finish();
        statuses << QString::number(ended.status);
        if (ended.status != 0)
            QVERIFY2(ended.err.contains(QStringLiteral("again")), qPrintable(ended.err));
        QList<QJsonObject> lines;
        QVERIFY(readRunLog(path(QStringLiteral("run%1.log").arg(i)), &lines));
        for (const QJsonObject &line : lines)
            macs << line["serial"].toString();
    }
    statuses.sort();
    QCOMPARE(statuses.join(u' '), QStringLiteral("0 2"));
    QCOMPARE(macs.size(), 5);
    QCOMPARE(QSet<QString>(macs.begin(), macs.end()).size(), 5);
}

// Two products' stations at once on one database, their MAC fields (of
// other names) at one START: the addresses are shared out, none twice, and
// each product's serial numbers run from its own START.
void TestCliNumbers::twoProductsAtOnceOnOneDatabase()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    QVERIFY(QDir().mkpath(path("a")) && QDir().mkpath(path("b")));
    QVERIFY(QFile::copy(path("blank.bin"), path("a/blank.bin")) && QFile::copy(path("blank.bin"), path("b/blank.bin")));
    writeJob(QStringLiteral("a/line.job"), QJsonArray{field(kSerial, server.uri()), field(kMac, server.uri())},
             QStringLiteral("board-a"), QStringLiteral("run.log"));
    writeJob(QStringLiteral("b/line.job"),
             QJsonArray{field(kSerial, server.uri()), field(QString::fromLatin1(kMac) + ",name=eth0", server.uri())},
             QStringLiteral("board-b"), QStringLiteral("run.log"));
    // Each simulated box keeps its one chip: it is numbered anew each round.
    std::array<CliChild, 2> stations;
    for (std::size_t i = 0; i < stations.size(); ++i)
        stations[i].start({"--job", path(i == 0 ? "a/line.job" : "b/line.job"), "--sim", "--repeat-count", "10",
                           "--renumber"},
                          config());
    QStringList macs;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const CliResult ended = stations[i].finish();
        QVERIFY2(ended.status == 0, qPrintable(ended.err));
        QList<QJsonObject> lines;
        QVERIFY(readRunLog(path(i == 0 ? "a/run.log" : "b/run.log"), &lines));
        QStringList serials;
        for (const QJsonObject &line : lines) {
            serials << line["fields"][0]["text"].toString();
            macs << line["fields"][1]["text"].toString();
        }
        QCOMPARE(serials.join(u','), QStringLiteral("00001000,00001001,00001002,00001003,00001004,00001005,00001006,"
                                                    "00001007,00001008,00001009"));
    }
    QCOMPARE(macs.size(), 20);
    QCOMPARE(QSet<QString>(macs.begin(), macs.end()).size(), 20);
    macs.sort();
    QCOMPARE(macs.front(), QStringLiteral("00-11-22-00-10-00"));
    QCOMPARE(macs.back(), QStringLiteral("00-11-22-00-10-13"));
}

QTEST_MAIN(TestCliNumbers)
#include "tst_clinumbers.moc"
