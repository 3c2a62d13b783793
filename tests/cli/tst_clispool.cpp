// SPDX-License-Identifier: GPL-3.0-or-later
// A record of every chip through a database restart, through the real
// command line against simulated boxes and a PostgreSQL server the test
// starts itself: every log line carries an id of its own; three stations
// under a server restarted (fast and immediate) go on, and every chip they
// showed PASS is in the database's log once; a server that stays away
// stops the station in the operator's words with its lines in the spool,
// and the next start sends them, once.

#include "CliProcess.h"
#include "LineServer.h"

#include "support/PostgresServer.h"

#include <QRegularExpression>
#include <QTest>

#include <signal.h>

#include <array>
#include <map>
#include <set>

namespace {

constexpr const char *kSerial = "dec8@0x10:1";

int logRows(const PostgresServer &server)
{
    return server.answer(QStringLiteral("SELECT count(*) FROM zazovod_log")).toInt();
}

// The serial numbers of the chips a station showed PASS, in order.
QStringList passedSerials(const QByteArray &shown)
{
    static const QRegularExpression pass(QStringLiteral("^PASS \\S+\\s+serial (\\d+)"),
                                         QRegularExpression::MultilineOption);
    QStringList serials;
    for (auto match = pass.globalMatch(QString::fromUtf8(shown)); match.hasNext();)
        serials << match.next().captured(1);
    return serials;
}

// The ids of a spool's (or a log file's) lines, in order.
QStringList idsIn(const QString &file)
{
    QStringList ids;
    for (const QByteArray &line : readFile(file).split('\n')) {
        if (!line.isEmpty())
            ids << QJsonDocument::fromJson(line).object().value(QStringLiteral("id")).toString();
    }
    return ids;
}

} // namespace

class TestCliSpool : public CliTestCase {
    Q_OBJECT
private slots:
    void init()
    {
        renewFolder();
        QVERIFY(writeFile(path("blank.bin"), QByteArray(256, '\xFF')));
    }
    void everyLineCarriesItsOwnId_data();
    void everyLineCarriesItsOwnId();
    void restartUnderThreeStationsLosesNoLineOfAPass_data();
    void restartUnderThreeStationsLosesNoLineOfAPass();
    void serverThatStaysAwayStopsTheStationWithItsLinesKept();
    void numbersFromADatabaseThatStaysAwayStopBeforeTheChip();
    void runThatEndsWhileTheDatabaseIsAwayWaitsForIt();
    void interruptEndsTheWaitWithTheLinesKept();
    void serverAwayAtTheStartIsSaidInWords();
    void passOnlyWhenTheLineIsKept_data();
    void passOnlyWhenTheLineIsKept();

private:
    // A station on the database: its numbers there too unless `state` is
    // a file. Its simulated box keeps its one chip: each round numbers it
    // anew.
    QStringList station(const PostgresServer &server, int index, const QString &spool, const QString &state) const
    {
        return {"--sim",
                "--chip",
                "24C02",
                "program",
                path("blank.bin"),
                "--sim-memory",
                path(QStringLiteral("chip%1.bin").arg(index)),
                "--serial",
                kSerial,
                "--serial-state",
                state.isEmpty() ? server.uri() : state,
                "--log",
                server.uri(),
                "--spool",
                spool,
                "--renumber"};
    }
    // `run` started as `child`, its output read as text, and `server`
    // stopped in `mode` (fast, immediate) once it holds five of its lines.
    void stopTheDatabaseUnder(CliChild &child, const QStringList &run, PostgresServer &server,
                              const QString &mode) const
    {
        child.keepsJson = false;
        child.start(run, config());
        QVERIFY2(QTest::qWaitFor([&] { return logRows(server) >= 5; }, 120000), "the station logged no chips");
        QString error;
        QVERIFY2(server.stopFor(mode, &error), qPrintable(error));
    }
    // `run` on chips without end, its database stopped in `mode` under it:
    // what the station did by the time it stopped.
    CliResult stoppedByTheDatabase(const QStringList &run, PostgresServer &server, const QString &mode) const
    {
        CliChild child;
        stopTheDatabaseUnder(child,
                             QStringList(run) << "--repeat-count"
                                              << "100000",
                             server, mode);
        if (QTest::currentTestFailed())
            return {};
        return child.finish();
    }
    // What `child` says on its error output, into `said`, until it says it
    // waits for the database or ends: false when neither came about.
    static bool waitedForTheWaitOrTheEnd(CliChild &child, QByteArray *said)
    {
        return QTest::qWaitFor(
            [&] {
                *said += child.process.readAllStandardError();
                return said->contains("waiting for the database") || child.process.state() == QProcess::NotRunning;
            },
            120000);
    }
};

void TestCliSpool::everyLineCarriesItsOwnId_data()
{
    addDatabaseRows("a log file");
}

void TestCliSpool::everyLineCarriesItsOwnId()
{
    QFETCH(bool, database);
    PostgresServer server;
    if (database) {
        START_LINE_SERVER(server);
    }
    const QString log = database ? server.uri() : path("run.log");
    const CliResult ran =
        runCli({"--sim", "--chip", "24C02", "program", path("blank.bin"), "--sim-memory", path("chip.bin"), "--serial",
                kSerial, "--serial-state", path("serial.state"), "--log", log, "--spool", path("line.spool"),
                "--repeat-count", "3", "-q", "--renumber"},
               config());
    QVERIFY2(ran.status == 0, qPrintable(ran.err));
    const QStringList ids = idsIn(database ? path("line.spool") : path("run.log"));
    QCOMPARE(ids.size(), 3);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QString &id : ids)
        QVERIFY2(hex.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    if (!database) {
        QVERIFY(!QFile::exists(path("line.spool")));
        return;
    }
    // The database's line_id is the line's own id, in the spool's order.
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(line_id, ',' ORDER BY id) FROM zazovod_log")),
             ids.join(u','));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM zazovod_log WHERE line_id = line->>'id'")),
             QStringLiteral("3"));
}

void TestCliSpool::restartUnderThreeStationsLosesNoLineOfAPass_data()
{
    QTest::addColumn<QString>("mode");
    // The server tells its connections it goes; or it goes as in a crash.
    QTest::newRow("fast") << QStringLiteral("fast");
    QTest::newRow("immediate") << QStringLiteral("immediate");
}

void TestCliSpool::restartUnderThreeStationsLosesNoLineOfAPass()
{
    QFETCH(QString, mode);
    PostgresServer server;
    START_LINE_SERVER(server);
    constexpr int kChips = 150;
    // Two stations of one PC share its spool; the third has its own.
    const std::array<QString, 3> spools{path("pc1.spool"), path("pc1.spool"), path("pc2.spool")};
    std::array<CliChild, 3> stations;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        stations[i].keepsJson = false;
        stations[i].start(station(server, int(i), spools[i], {}) << "--repeat-count" << QString::number(kChips),
                          config());
    }
    const auto anyEnded = [&] {
        return std::any_of(stations.begin(), stations.end(),
                           [](const CliChild &s) { return s.process.state() == QProcess::NotRunning; });
    };
    // Twice, once the line has logged some more chips: the server goes and
    // comes back under the stations.
    for (int restart = 0; restart < 2; ++restart) {
        const int target = logRows(server) + 40;
        QVERIFY2(QTest::qWaitFor([&] { return logRows(server) >= target || anyEnded(); }, 120000),
                 "the stations logged no chips");
        QVERIFY2(!anyEnded(), "a station ended before the server went");
        QString error;
        QVERIFY2(server.restart(mode, &error), qPrintable(error));
    }

    std::map<QString, int> shownPass; // serial: how often a station showed it PASS
    for (CliChild &child : stations) {
        const CliResult ended = child.finish();
        // The station went on through both restarts, to its last chip.
        QVERIFY2(ended.status == 0, qPrintable(ended.err));
        const QStringList serials = passedSerials(ended.out);
        QCOMPARE(serials.size(), kChips);
        for (const QString &serial : serials)
            ++shownPass[serial];
    }
    QCOMPARE(int(shownPass.size()), 3 * kChips);
    // Every chip shown PASS is in the log, once; nothing else is.
    const QStringList logged = server
                                   .answer(QStringLiteral("SELECT line->>'serial', count(*) FROM zazovod_log "
                                                          "WHERE line->>'result' = 'ok' GROUP BY 1"))
                                   .split(u'\n', Qt::SkipEmptyParts);
    std::map<QString, QString> countOf;
    for (const QString &row : logged)
        countOf[row.section(u'|', 0, 0)] = row.section(u'|', 1);
    for (const auto &[serial, times] : shownPass) {
        QCOMPARE(times, 1);
        QVERIFY2(countOf[serial] == QLatin1String("1"),
                 qPrintable(QStringLiteral("%1 shown PASS, logged %2 times").arg(serial, countOf[serial])));
    }
    QCOMPARE(logRows(server), 3 * kChips);
    // And each spool's line is there once, by its id.
    std::set<QString> spooled;
    for (const QString &spool : {path("pc1.spool"), path("pc2.spool")}) {
        for (const QString &id : idsIn(spool))
            QVERIFY2(spooled.insert(id).second, qPrintable(id));
    }
    QCOMPARE(int(spooled.size()), 3 * kChips);
    QCOMPARE(server.answer(QStringLiteral("SELECT count(DISTINCT line_id) FROM zazovod_log")),
             QString::number(3 * kChips));
}

void TestCliSpool::serverThatStaysAwayStopsTheStationWithItsLinesKept()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    // The numbers in a file: the chips go on while the database is away,
    // their lines kept in the spool, until the station's patience ends.
    const QStringList run = station(server, 0, path("line.spool"), path("serial.state")) << "--db-wait"
                                                                                         << "2";
    const CliResult stopped = stoppedByTheDatabase(run, server, QStringLiteral("fast"));
    if (QTest::currentTestFailed())
        return;
    QString error;
    QCOMPARE(stopped.status, 2);
    // The operator reads what happened and what to do, then the server's
    // own words on a line of their own.
    const QString said = stopped.err;
    QVERIFY2(said.contains(QStringLiteral("has not answered for 2 s, so the station stops")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("are kept in %1 and go to it at the next start").arg(path("line.spool"))),
             qPrintable(said));
    // Said once, not again at the end.
    QCOMPARE(said.count(QStringLiteral("has not answered for")), 1);
    QVERIFY2(!said.contains(QStringLiteral("did not answer before the run ended")), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("waiting for the database")), qPrintable(said));
    const QString stops = said.section(QStringLiteral("zazovod-cli: the line's database"), 1).section(u'\n', 0, 0);
    QVERIFY2(!stops.contains(QStringLiteral("server closed")) && !stops.contains(QStringLiteral("socket")),
             qPrintable(stops));

    // Every chip shown PASS has its line in the spool.
    const QStringList shown = passedSerials(stopped.out);
    const QStringList spooled = idsIn(path("line.spool"));
    QVERIFY(shown.size() > 5);
    QCOMPARE(spooled.size(), shown.size());
    QVERIFY2(server.startAgain(&error), qPrintable(error));
    const int before = logRows(server);
    QVERIFY2(before < spooled.size(), qPrintable(QStringLiteral("%1 of %2").arg(before).arg(spooled.size())));

    // The next start sends what the database lacks, once, before its chip.
    const CliResult next = runCli(QStringList(run) << "--repeat-count"
                                                   << "1",
                                  config());
    QVERIFY2(next.status == 0, qPrintable(next.err));
    QVERIFY2(
        next.err.contains(
            QStringLiteral("%1 lines of %2 that the database").arg(spooled.size() - before).arg(path("line.spool"))),
        qPrintable(next.err));
    const QStringList all = idsIn(path("line.spool"));
    QCOMPARE(all.size(), spooled.size() + 1);
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(line_id, ',' ORDER BY line_id) FROM zazovod_log")), [&] {
        QStringList sorted = all;
        sorted.sort();
        return sorted.join(u',');
    }());
    // Each chip's serial once in the log, the one shown PASS included.
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) - count(DISTINCT line->>'serial') FROM zazovod_log")),
             QStringLiteral("0"));

    // A start after it has nothing to send.
    const CliResult after = runCli(QStringList(run) << "--repeat-count"
                                                    << "1",
                                   config());
    QVERIFY2(after.status == 0, qPrintable(after.err));
    QVERIFY2(!after.err.contains(QStringLiteral("were sent to it")), qPrintable(after.err));
    QCOMPARE(logRows(server), all.size() + 1);
}

void TestCliSpool::numbersFromADatabaseThatStaysAwayStopBeforeTheChip()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    const QStringList run = station(server, 0, path("line.spool"), {}) << "--db-wait"
                                                                       << "2";
    const CliResult stopped = stoppedByTheDatabase(run, server, QStringLiteral("immediate"));
    if (QTest::currentTestFailed())
        return;
    QString error;
    QCOMPARE(stopped.status, 2);
    QVERIFY2(stopped.err.contains(QStringLiteral("has not answered for 2 s: no number was taken for the next chip, "
                                                 "and the station stops")),
             qPrintable(stopped.err));
    // No chip went without its number: none shown FAIL, each PASS spooled.
    QVERIFY2(!stopped.out.contains("FAIL"), stopped.out.constData());
    const QStringList shown = passedSerials(stopped.out);
    QCOMPARE(idsIn(path("line.spool")).size(), shown.size());

    // Back again: the next start sends what the database lacks and goes on
    // after the last number issued.
    QVERIFY2(server.startAgain(&error), qPrintable(error));
    const CliResult next = runCli(QStringList(run) << "--repeat-count"
                                                   << "1",
                                  config());
    QVERIFY2(next.status == 0, qPrintable(next.err));
    QCOMPARE(logRows(server), shown.size() + 1);
    QCOMPARE(server.answer(QStringLiteral("SELECT count(DISTINCT line->>'serial') FROM zazovod_log")),
             QString::number(shown.size() + 1));
    QVERIFY2(passedSerials(next.out).value(0).toInt() > shown.last().toInt(), next.out.constData());
}

void TestCliSpool::runThatEndsWhileTheDatabaseIsAwayWaitsForIt()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    constexpr int kChips = 300;
    CliChild child;
    stopTheDatabaseUnder(child,
                         station(server, 0, path("line.spool"), path("serial.state"))
                             << "--repeat-count" << QString::number(kChips),
                         server, QStringLiteral("immediate"));
    if (QTest::currentTestFailed())
        return;
    QString error;
    // Its last chip done, the station says it waits for the database.
    QByteArray said;
    QVERIFY2(waitedForTheWaitOrTheEnd(child, &said), said.constData());
    QVERIFY2(said.contains("waiting for the database"), said.constData());
    QVERIFY2(said.contains("(at most 60 s)"), said.constData());
    QVERIFY2(server.startAgain(&error), qPrintable(error));
    const CliResult ended = child.finish();
    QVERIFY2(ended.status == 0, qPrintable(QString::fromUtf8(said) + ended.err));
    QCOMPARE(passedSerials(ended.out).size(), kChips);
    QCOMPARE(logRows(server), kChips);
    QCOMPARE(server.answer(QStringLiteral("SELECT count(DISTINCT line_id) FROM zazovod_log")), QString::number(kChips));
}

void TestCliSpool::interruptEndsTheWaitWithTheLinesKept()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    constexpr int kChips = 300;
    CliChild child;
    // Ten minutes of patience: only the operator's Ctrl-C ends the wait
    // within the test's time.
    stopTheDatabaseUnder(child,
                         station(server, 0, path("line.spool"), path("serial.state"))
                             << "--repeat-count" << QString::number(kChips) << "--db-wait"
                             << "600",
                         server, QStringLiteral("fast"));
    if (QTest::currentTestFailed())
        return;
    QByteArray said;
    QVERIFY2(waitedForTheWaitOrTheEnd(child, &said), said.constData());
    QVERIFY2(said.contains("(at most 600 s)"), said.constData());
    ::kill(pid_t(child.process.processId()), SIGINT);
    const CliResult ended = child.finish();
    said += ended.err.toUtf8();
    QCOMPARE(ended.status, 2);
    QVERIFY2(said.contains("did not answer before the run ended"), said.constData());
    QVERIFY2(said.contains(
                 QStringLiteral("are kept in %1 and go to it at the next start").arg(path("line.spool")).toUtf8()),
             said.constData());
    QCOMPARE(idsIn(path("line.spool")).size(), kChips);
}

void TestCliSpool::serverAwayAtTheStartIsSaidInWords()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    QString error;
    QVERIFY2(server.stopFor(QStringLiteral("fast"), &error), qPrintable(error));
    const CliResult refused = runCli(station(server, 0, path("line.spool"), path("serial.state")) << "--repeat-count"
                                                                                                  << "1",
                                     config());
    QCOMPARE(refused.status, 2);
    const QStringList lines = refused.err.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.value(0).contains(QStringLiteral("no connection came about (the server is stopped or starting")),
             qPrintable(refused.err));
    QVERIFY2(!lines.value(0).contains(QStringLiteral("socket")), qPrintable(refused.err));
    QVERIFY2(lines.value(1).contains(QStringLiteral("socket")), qPrintable(refused.err));
    // No chip was touched, no number taken.
    QVERIFY(!QFile::exists(path("chip0.bin")) || readFile(path("chip0.bin")).mid(0x10, 8) == QByteArray(8, '\xFF'));
    QVERIFY(!QFile::exists(path("serial.state")));
}

void TestCliSpool::passOnlyWhenTheLineIsKept_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("inDatabase");
    // A log file that takes no line: the chip's line is kept nowhere.
    QTest::newRow("a log file that is full") << false << "FAIL COM1  its log line was kept nowhere (not a pass)"
                                             << "cannot write to the log /dev/full" << 0;
    // A spool that takes no line, but the database took it: kept there;
    // the station stops all the same, for the next line could be lost.
    QTest::newRow("a spool that is full") << true << "PASS COM1  serial 00000001"
                                          << "the spool /dev/full cannot keep the log's lines" << 1;
}

void TestCliSpool::passOnlyWhenTheLineIsKept()
{
    QFETCH(bool, database);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    QFETCH(int, inDatabase);
    PostgresServer server;
    if (database) {
        START_LINE_SERVER(server);
    }
    QStringList run{"--sim",
                    "--chip",
                    "24C02",
                    "program",
                    path("blank.bin"),
                    "--sim-memory",
                    path("chip.bin"),
                    "--serial",
                    kSerial,
                    "--serial-state",
                    path("serial.state"),
                    "--repeat-count",
                    "3"};
    run << "--log" << (database ? server.uri() : QStringLiteral("/dev/full"));
    if (database)
        run << "--spool"
            << "/dev/full";
    const CliResult ran = runCli(run, config());
    QCOMPARE(ran.status, 2);
    // One chip, shown as what became of its line, and the station stopped.
    QVERIFY2(ran.text().startsWith(shown), qPrintable(ran.text()));
    QCOMPARE(ran.text().count(QStringLiteral("COM1  ")), 1);
    QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
    if (database)
        QCOMPARE(logRows(server), inDatabase);
}

QTEST_MAIN(TestCliSpool)
#include "tst_clispool.moc"
