// SPDX-License-Identifier: GPL-3.0-or-later
// The line's dashboard reads what stations wrote: stations run by the real
// zazovod-cli against zazovod-sim boxes on a PostgreSQL server of the
// test's own, and the dashboard's counts are those of zazovod-cli report
// over the same database; each station's heartbeat says how it stands, a
// station killed with kill -9 shows as stopped once its promise has passed
// while one that waits for its operator does not; a chip is found by its
// serial, its MAC address either way or its digest, as the report finds
// it; the dashboard's role reads and cannot write; and a database of an
// earlier version is taken up by db-init with every line kept.

#include "../cli/CliProcess.h"
#include "../cli/LineServer.h"
#include "../cli/ProgramJob.h"
#include "../cli/StationOperator.h"

#include "production/LineDashboard.h"
#include "support/PostgresServer.h"

#include <QJsonArray>
#include <QTest>

#include <signal.h>

#include <map>

namespace {
constexpr const char *kSerial = "dec8@0x10:1000";
constexpr const char *kMac = "mac@0xF0:02-00-00-00-10-00";
const char *const kOperators[3] = {"Li Wei", "Zhang Min", "<script>Wang</script>"};

// The boxes of the line: the second fails its second chip (code 13 at its
// request 9), the third its first (code 7 at its request 5); the first
// never fails.
const QStringList kFaults[3] = {
    {},
    {"--fault", "error-code", "--fault-at", "9", "--error-code", "13"},
    {"--fault", "error-code", "--fault-at", "5", "--error-code", "7"},
};

// "pass fail not-run refused", to compare counts in one go.
QString counted(qint64 pass, qint64 fail, qint64 notRun, qint64 refused)
{
    return QStringLiteral("%1 %2 %3 %4").arg(pass).arg(fail).arg(notRun).arg(refused);
}

QString countedRow(const CountRow &row)
{
    return counted(row.pass, row.fail, row.notRun, row.refused);
}

QString countedJson(const QJsonValue &row)
{
    return counted(row["pass"].toInt(), row["fail"].toInt(), row["not_run"].toInt(), row["refused"].toInt());
}

QString countedShift(const ShiftCount &count)
{
    return counted(count.pass, count.fail, count.notRun, count.refused);
}

std::map<QString, QString> countsBy(const std::vector<CountRow> &rows)
{
    std::map<QString, QString> counts;
    for (const CountRow &row : rows)
        counts[row.key] = countedRow(row);
    return counts;
}

// A report table's rows by their key columns joined by a space.
std::map<QString, QString> countsBy(const QJsonArray &rows, const QStringList &keys)
{
    std::map<QString, QString> counts;
    for (const QJsonValue &row : rows) {
        QStringList key;
        for (const QString &column : keys)
            key << row[column].toString();
        counts[key.join(u' ')] = countedJson(row);
    }
    return counts;
}

QString problemText(const ReportProblem &problem)
{
    return QStringLiteral("%1: %2").arg(int(problem.kind)).arg(problem.values.join(QStringLiteral(", ")));
}

QStringList idsOf(const std::vector<QJsonObject> &lines)
{
    QStringList ids;
    for (const QJsonObject &line : lines)
        ids << line["id"].toString();
    return ids;
}

QStringList idsOf(const QJsonArray &lines)
{
    QStringList ids;
    for (const QJsonValue &line : lines)
        ids << line["id"].toString();
    return ids;
}

QJsonObject fieldOf(const QJsonObject &line, const QString &name)
{
    for (const QJsonValue &field : line["fields"].toArray()) {
        if (field["name"].toString() == name)
            return field.toObject();
    }
    return {};
}

const StationNow *stationOn(const std::vector<StationNow> &stations, const QString &port)
{
    for (const StationNow &station : stations) {
        if (station.ports == QStringList{port})
            return &station;
    }
    return nullptr;
}
} // namespace

class TestLineDashboard : public CliTestCase {
    Q_OBJECT
private slots:
    void init()
    {
        renewFolder();
        QVERIFY(writeFile(path("blank.bin"), QByteArray(256, '\xFF')));
    }
    void countsAreThoseOfTheReport();
    void killedStationShowsStopped();
    void ctrlCAtTheQuestionEndsTheStation();
    void chipFoundAsTheReportFindsIt_data();
    void chipFoundAsTheReportFindsIt();
    void readerOnlyReads_data();
    void readerOnlyReads();
    void earlierTablesAreTakenUp();

private:
    // A job of two fields whose numbers and log are on `server`.
    void writeJob(const PostgresServer &server)
    {
        QJsonObject job = programJob(QStringLiteral("blank.bin"), readFile(path("blank.bin")));
        job["fields"] = QJsonArray{QJsonObject{{"field", kSerial}, {"state", server.uri()}, {"end", "1099"}},
                                   QJsonObject{{"field", kMac}, {"state", server.uri()}}};
        job["log"] = server.uri();
        QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));
    }
    QStringList station(const SimProcess &box, const char *operatorName, const QStringList &more) const
    {
        return QStringList{"--job", path("line.job"), "--port", box.link, "--operator", operatorName, "--renumber"}
               + more;
    }
    // Three stations at once, each with one box, `chips` rounds each.
    void runThreeStations(SimProcess (&boxes)[3], int chips)
    {
        CliChild stations[3];
        for (int i = 0; i < 3; ++i) {
            QVERIFY(boxes[i].start(path(QStringLiteral("box%1").arg(i)), kFaults[i]));
            stations[i].start(station(boxes[i], kOperators[i], {"--repeat-count", QString::number(chips)}), config());
        }
        for (int i = 0; i < 3; ++i) {
            const CliResult run = stations[i].finish();
            QVERIFY2(run.status == (kFaults[i].isEmpty() ? 0 : 4), qPrintable(run.err));
        }
    }
    bool ranThreeStations(SimProcess (&boxes)[3], int chips)
    {
        runThreeStations(boxes, chips);
        return !QTest::currentTestFailed();
    }
    QJsonObject report(const QStringList &more)
    {
        const CliResult run = runCli(QStringList{"report", "--job", path("line.job"), "--json"} + more, config());
        if (run.status != 0)
            qWarning("%s", qPrintable(run.err));
        return run.output()["report"].toObject();
    }
};

// The shift's counts per station, box, operator and reason, and each
// station's own count in its heartbeat, are the report's; the numbers left
// are those the report gives for the job.
void TestLineDashboard::countsAreThoseOfTheReport()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    writeJob(server);
    SimProcess boxes[3];
    if (!ranThreeStations(boxes, 4))
        return;
    // The first station once more, alone: its take is the line's last.
    const CliResult again = runCli(station(boxes[0], kOperators[0], {"--repeat-count", "1"}), config());
    QVERIFY2(again.status == 0, qPrintable(again.err));

    LineDashboard dashboard;
    ReportProblem problem;
    QVERIFY2(dashboard.open(server.uri(), &problem), qPrintable(problemText(problem)));
    ShiftView view;
    QVERIFY2(dashboard.shift(QDateTime::currentDateTime(), {}, &view, &problem), qPrintable(problemText(problem)));
    const QJsonObject counted = report({"--since", view.begin.toUTC().toString(Qt::ISODateWithMs), "--until",
                                        view.end.toUTC().toString(Qt::ISODateWithMs)});
    QCOMPARE(counted["lines"].toInt(), 13);
    QCOMPARE(countedShift(view.total), countedJson(counted["total"]));
    QCOMPARE(countedShift(view.total), QStringLiteral("11 2 0 0"));
    QCOMPARE(countsBy(view.byBox), countsBy(counted["stations"].toArray(), {"host", "port"}));
    QCOMPARE(countsBy(view.byOperator), countsBy(counted["operators"].toArray(), {"operator"}));
    QCOMPARE(view.byStation.size(), std::size_t{1}); // one PC
    QCOMPARE(countedRow(view.byStation.front()), countedJson(counted["total"]));
    qint64 hourly = 0;
    for (const CountRow &hour : view.byHour)
        hourly += hour.pass + hour.fail + hour.notRun + hour.refused;
    QCOMPARE(hourly, qint64{13});
    QStringList reasons, reported;
    for (const ReasonCount &reason : view.reasons)
        reasons << QStringLiteral("%1 %2 %3 %4").arg(reason.outcome, reason.reason, reason.code).arg(reason.count);
    for (const QJsonValue &reason : counted["reasons"].toArray())
        reported << QStringLiteral("%1 %2 %3 %4")
                        .arg(reason["outcome"].toString(), reason["reason"].toString())
                        .arg(reason["code"].toInt())
                        .arg(reason["count"].toInt());
    QCOMPARE(reasons, reported);
    QCOMPARE(view.yield.back().pass, qint64{11});
    QCOMPARE(view.yield.back().total, qint64{13});

    std::map<QString, QString> left;
    for (const QJsonValue &field : counted["numbers"].toArray())
        left[field["field"].toString()] = QString::number(field["left"].toInteger());
    QCOMPARE(view.numbers.size(), std::size_t{2});
    for (const FieldLeft &field : view.numbers) {
        QVERIFY2(field.left, qPrintable(field.field));
        QCOMPARE(QString::number(*field.left), left.at(field.field));
        QVERIFY(field.perHour > 0);
        QVERIFY(field.runsOutAt && *field.runsOutAt > QDateTime::currentDateTime());
    }
    QCOMPARE(left.at(QStringLiteral("serial")), QStringLiteral("87"));

    // Each station's heartbeat: its box, operator, job, rounds and shift,
    // ended as a station ends.
    std::vector<StationNow> stations;
    QVERIFY2(dashboard.stations({}, &stations, &problem), qPrintable(problemText(problem)));
    QCOMPARE(stations.size(), std::size_t{3});
    const auto boxCounts = countsBy(counted["stations"].toArray(), {"port"});
    for (int i = 0; i < 3; ++i) {
        const StationNow *row = stationOn(stations, boxes[i].link);
        QVERIFY2(row, qPrintable(boxes[i].link));
        QCOMPARE(row->operatorName, QString::fromUtf8(kOperators[i]));
        QCOMPARE(row->job, path("line.job"));
        QCOMPARE(row->jobSha256.size(), 64);
        QCOMPARE(row->host, counted["stations"][0]["host"].toString());
        QVERIFY(row->ended);
        QVERIFY(!row->stopped);
        QVERIFY(!row->roundRunning);
        QCOMPARE(row->boxesLoaded, 1);
        QCOMPARE(row->boxesAway, 0);
        // The first station's second run counts its shift on from the log.
        QCOMPARE(row->round, qint64{i == 0 ? 1 : 4});
        QCOMPARE(countedShift(row->shift), boxCounts.at(boxes[i].link));
        QCOMPARE(row->lastFailureReason, kFaults[i].isEmpty() ? QString() : QStringLiteral("box-error"));
        QCOMPARE(row->lastFailureAt.isValid(), !kFaults[i].isEmpty());
        QVERIFY(row->lastRoundSeconds > 0);
        QVERIFY(row->seenAt >= row->startedAt);
    }
}

// A station killed while it waits for its operator is shown stopped once
// the time it promised its next heartbeat within has passed; a station
// that waits on meanwhile is not, and one that ends is shown ended.
void TestLineDashboard::killedStationShowsStopped()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    writeJob(server);
    SimProcess boxes[2];
    StationOperator operators[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(boxes[i].start(path(QStringLiteral("box%1").arg(i))));
        operators[i].onTerminal = false;
        QVERIFY(operators[i].start(station(boxes[i], kOperators[i], {"--repeat"}), config()));
        QVERIFY2(operators[i].waitForQuestion(1), qPrintable(operators[i].err));
        QVERIFY(operators[i].type("\n"));
    }
    for (StationOperator &waiting : operators)
        QVERIFY2(waiting.waitForQuestion(2), qPrintable(waiting.err));

    LineDashboard dashboard;
    ReportProblem problem;
    QVERIFY2(dashboard.open(server.uri(), &problem), qPrintable(problemText(problem)));
    std::vector<StationNow> stations;
    // Both have beaten since their first round.
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (!dashboard.stations({}, &stations, &problem))
                return false;
            const StationNow *first = stationOn(stations, boxes[0].link), *second = stationOn(stations, boxes[1].link);
            return first && second && first->round == 1 && second->round == 1 && first->shift.pass == 1
                   && second->shift.pass == 1;
        },
        60000));
    const StationNow before = *stationOn(stations, boxes[0].link);
    const StationNow otherBefore = *stationOn(stations, boxes[1].link);
    QVERIFY(!before.stopped && !before.ended && !before.roundRunning);
    QVERIFY(before.stoppedAfterSeconds > 0);

    QVERIFY(::kill(static_cast<pid_t>(operators[0].cli.process.processId()), SIGKILL) == 0);
    operators[0].cli.process.waitForFinished();
    const QDateTime killedAt = QDateTime::currentDateTimeUtc();
    QElapsedTimer sinceKill;
    sinceKill.start();
    // Polled as the page polls: within its promise and a little more.
    const int promise = int(before.stoppedAfterSeconds * 1000);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return dashboard.stations({}, &stations, &problem) && stationOn(stations, boxes[0].link)->stopped;
                 },
                 promise + 30000),
             qPrintable(QStringLiteral("not stopped %1 ms after the kill").arg(sinceKill.elapsed())));
    const StationNow killed = *stationOn(stations, boxes[0].link);
    QVERIFY(!killed.ended);
    QVERIFY(killed.seenAt <= killedAt); // no beat came after the kill
    // The other station has waited longer than a promise by now, and says
    // on that it is there.
    const StationNow alive = *stationOn(stations, boxes[1].link);
    QVERIFY2(alive.seenAt > otherBefore.seenAt, qPrintable(alive.seenAt.toString(Qt::ISODateWithMs)));
    QVERIFY(!alive.stopped);
    QVERIFY(!alive.ended);

    QVERIFY(operators[1].type("q\n"));
    QCOMPARE(operators[1].finish().status, 0);
    QVERIFY(dashboard.stations({}, &stations, &problem));
    QVERIFY(stationOn(stations, boxes[1].link)->ended);
    QVERIFY(!stationOn(stations, boxes[1].link)->stopped);
}

// Ctrl-C while the station waits for its operator on a terminal ends it at
// once, though its heartbeat beats on a thread of its own; its row says it
// ended.
void TestLineDashboard::ctrlCAtTheQuestionEndsTheStation()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    writeJob(server);
    SimProcess box;
    QVERIFY(box.start(path("box")));
    StationOperator station;
    QVERIFY(station.start(this->station(box, kOperators[0], {"--repeat"}), config()));
    QVERIFY2(station.waitForQuestion(1), qPrintable(station.err));
    QVERIFY(station.type("\n"));
    QVERIFY2(station.waitForQuestion(2), qPrintable(station.err));
    QVERIFY(::kill(static_cast<pid_t>(station.cli.process.processId()), SIGINT) == 0);
    const CliResult run = station.finish();
    QCOMPARE(run.status, 128 + SIGINT);
    LineDashboard dashboard;
    ReportProblem problem;
    QVERIFY2(dashboard.open(server.uri(), &problem), qPrintable(problemText(problem)));
    std::vector<StationNow> stations;
    QVERIFY(dashboard.stations({}, &stations, &problem));
    QCOMPARE(stations.size(), std::size_t{1});
    QVERIFY(stations.front().ended);
    QCOMPARE(stations.front().round, qint64{1});
    QCOMPARE(countedShift(stations.front().shift), QStringLiteral("1 0 0 0"));
}

void TestLineDashboard::chipFoundAsTheReportFindsIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("serial as written") << "serial";
    QTest::newRow("serial as a number") << "number";
    QTest::newRow("MAC address with dashes") << "mac";
    QTest::newRow("MAC address with colons in capitals") << "MAC";
    QTest::newRow("MAC address without separators") << "mac plain";
    QTest::newRow("SHA-256 of the chip") << "digest";
    QTest::newRow("the start of the SHA-256") << "digest start";
    QTest::newRow("no chip of the line") << "none";
}

// The lines of one chip, and no other's, by any of its names: those the
// report's --chip-history finds.
void TestLineDashboard::chipFoundAsTheReportFindsIt()
{
    QFETCH(QString, how);
    PostgresServer server;
    START_LINE_SERVER(server);
    writeJob(server);
    SimProcess boxes[3];
    if (!ranThreeStations(boxes, 2))
        return;
    // A chip of the box that never fails, which was read back.
    const QString lines = server.answer(QStringLiteral(
        "SELECT line::text FROM zazovod_log WHERE line->>'port' = '%1' ORDER BY id OFFSET 1 LIMIT 1").arg(boxes[0].link));
    const QJsonObject chip = QJsonDocument::fromJson(lines.toUtf8()).object();
    const QString mac = fieldOf(chip, "mac")["text"].toString();
    const QString digest = chip["chip_sha256"].toString();
    QVERIFY(!digest.isEmpty() && !mac.isEmpty());
    const std::map<QString, QString> values{
        {"serial", fieldOf(chip, "serial")["text"].toString()},
        {"number", QString::number(fieldOf(chip, "serial")["value"].toInteger())},
        {"mac", mac},
        {"MAC", mac.toUpper().replace(u'-', u':')},
        {"mac plain", QString(mac).remove(u'-')},
        {"digest", digest},
        {"digest start", digest.left(12)},
        {"none", "02-00-00-00-99-99"},
    };
    const QString value = values.at(how);
    const QJsonArray history = report({"--chip-history", value})["history"].toArray();
    QCOMPARE(history.size(), how == QLatin1String("none") ? 0 : 1);

    LineDashboard dashboard;
    ReportProblem problem;
    QVERIFY2(dashboard.open(server.uri(), &problem), qPrintable(problemText(problem)));
    std::vector<QJsonObject> found;
    QVERIFY2(dashboard.findChip(value, &found, &problem), qPrintable(problemText(problem)));
    QCOMPARE(idsOf(found), idsOf(history));
    if (!found.empty())
        QCOMPARE(found.front(), chip);
}

void TestLineDashboard::readerOnlyReads_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("adds a log line") << "INSERT INTO zazovod_log (line_id, line) VALUES ('x', '{}')";
    QTest::newRow("takes a number") << "UPDATE zazovod_counters SET next = next + 1";
    QTest::newRow("makes a counter") << "INSERT INTO zazovod_counters (space, next) VALUES ('x', 1)";
    QTest::newRow("records a range")
        << "INSERT INTO zazovod_issued (space, field, first_value, last_value, step) VALUES ('x', 'x', 1, 1, 1)";
    QTest::newRow("beats as a station")
        << "INSERT INTO zazovod_stations (host, ports, stopped_after) VALUES ('x', '[]', 1)";
    QTest::newRow("changes a heartbeat") << "UPDATE zazovod_stations SET ended = true";
    QTest::newRow("deletes a heartbeat") << "DELETE FROM zazovod_stations";
    QTest::newRow("sets the version") << "UPDATE zazovod_schema SET version = 4";
    QTest::newRow("makes a table") << "CREATE TABLE zazovod_more (x int)";
}

// The dashboard's role reads every table and changes none; db-init grants
// it only to a role that exists.
void TestLineDashboard::readerOnlyReads()
{
    QFETCH(QString, sql);
    PostgresServer server;
    START_SERVER(server);
    QString out;
    QVERIFY2(server.psql(QStringLiteral("CREATE ROLE line LOGIN; CREATE ROLE line_view LOGIN"), &out), qPrintable(out));
    const CliResult noRole = runCli({"db-init", server.uri(), "--reader", "no_such_role"}, config());
    QCOMPARE(noRole.status, 2);
    QVERIFY2(noRole.err.contains(QStringLiteral("role \"no_such_role\" does not exist")), qPrintable(noRole.err));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename LIKE 'zazovod_%'")),
             QStringLiteral("0"));
    const CliResult made =
        runCli({"db-init", server.uri(), "--station-role", "line", "--reader", "line_view"}, config());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QVERIFY2(made.text().contains(QStringLiteral("the role line may read them")), qPrintable(made.text()));
    QVERIFY2(made.text().contains(QStringLiteral("the role line_view may only read them")), qPrintable(made.text()));

    // A station as the stations' role beats; the dashboard's role sees it.
    writeJob(server);
    SimProcess box;
    QVERIFY(box.start(path("box")));
    QJsonObject job = QJsonDocument::fromJson(readFile(path("line.job"))).object();
    const QString asStation = server.uri(QStringLiteral("line"));
    job["log"] = asStation;
    job["fields"] = QJsonArray{QJsonObject{{"field", kSerial}, {"state", asStation}}};
    QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));
    const CliResult ran = runCli(station(box, kOperators[0], {"--repeat-count", "2"}), config());
    QVERIFY2(ran.status == 0, qPrintable(ran.err));

    const QString reader = server.uri(QStringLiteral("line_view"));
    LineDashboard dashboard;
    ReportProblem problem;
    QVERIFY2(dashboard.open(reader, &problem), qPrintable(problemText(problem)));
    std::vector<StationNow> stations;
    QVERIFY2(dashboard.stations({}, &stations, &problem), qPrintable(problemText(problem)));
    QCOMPARE(stations.size(), std::size_t{1});
    QCOMPARE(countedShift(stations.front().shift), QStringLiteral("2 0 0 0"));
    ShiftView view;
    QVERIFY2(dashboard.shift(QDateTime::currentDateTime(), {}, &view, &problem), qPrintable(problemText(problem)));
    QCOMPARE(countedShift(view.total), QStringLiteral("2 0 0 0"));

    // Every table as it stands: the lines, the counters, the ranges, the
    // heartbeats and the version.
    const QString tables = QStringLiteral(
        "SELECT (SELECT count(*) FROM zazovod_log) || ' ' || (SELECT string_agg(space || next, ',') FROM "
        "zazovod_counters) || ' ' || (SELECT count(*) FROM zazovod_issued) || ' ' || (SELECT count(*) FROM "
        "zazovod_stations WHERE ended) || ' ' || (SELECT max(version) FROM zazovod_schema)");
    const QString before = server.answer(tables);
    QVERIFY(!server.psqlAt(reader, sql, &out));
    QVERIFY2(out.contains(QStringLiteral("permission denied")), qPrintable(out));
    QCOMPARE(server.answer(tables), before);
}

// Tables of version 2 with a shift's lines: a station of this version runs
// on them without a heartbeat; db-init takes them to version 3 with every
// line and number kept, the old lines found through the new index, and
// the station's next run beats.
void TestLineDashboard::earlierTablesAreTakenUp()
{
    PostgresServer server;
    START_SERVER(server);
    QString out;
    QVERIFY2(server.psql(QString::fromUtf8(readFile(QStringLiteral(ZAZOVOD_TEST_DATA "/line-version2.sql"))), &out),
             qPrintable(out));
    writeJob(server);
    SimProcess box;
    QVERIFY(box.start(path("box")));
    const CliResult onVersion2 = runCli(station(box, kOperators[0], {"--repeat-count", "1"}), config());
    QVERIFY2(onVersion2.status == 0, qPrintable(onVersion2.err));
    QCOMPARE(server.answer(QStringLiteral("SELECT to_regclass('zazovod_stations') IS NULL")), QStringLiteral("t"));
    const QString kept = QStringLiteral("SELECT string_agg(line_id || ' ' || (line->>'serial'), ',' ORDER BY id) "
                                        "FROM zazovod_log");
    const QString lines = server.answer(kept);
    QCOMPARE(lines.count(u','), 3);
    const QString numbers = server.answer(
        QStringLiteral("SELECT string_agg(space || ' ' || next, ',' ORDER BY space) FROM zazovod_counters"));
    QCOMPARE(numbers, QStringLiteral("mac:020000001000 2199023259652,serial:line/serial 1004"));

    const CliResult made = runCli({"db-init", server.uri()}, config());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(version::text, ',') FROM zazovod_schema")),
             QStringLiteral("3"));
    QCOMPARE(server.answer(kept), lines);
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(space || ' ' || next, ',' ORDER BY space) FROM "
                                          "zazovod_counters")),
             numbers);
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes "
                                          "WHERE tablename = 'zazovod_log' AND indexname LIKE 'zazovod_log_by_%'")),
             QStringLiteral("zazovod_log_by_chip,zazovod_log_by_chip_sha256,zazovod_log_by_host_time,"
                            "zazovod_log_by_time"));
    // Again: nothing changes.
    QCOMPARE(runCli({"db-init", server.uri()}, config()).status, 0);
    QCOMPARE(server.answer(kept), lines);

    LineDashboard dashboard;
    ReportProblem problem;
    QVERIFY2(dashboard.open(server.uri(), &problem), qPrintable(problemText(problem)));
    std::vector<QJsonObject> found;
    QVERIFY2(dashboard.findChip(QStringLiteral("02:00:00:00:10:01"), &found, &problem),
             qPrintable(problemText(problem)));
    QCOMPARE(idsOf(found), QStringList{QStringLiteral("000000000000000000000000000000a2")});
    QVERIFY(dashboard.findChip(QStringLiteral("77aa0c6a"), &found, &problem));
    QCOMPARE(idsOf(found), QStringList{QStringLiteral("000000000000000000000000000000a3")});
    ShiftView old;
    QVERIFY(dashboard.shift(QDateTime::fromString(QStringLiteral("2026-12-30T08:30:00Z"), Qt::ISODate), {}, &old,
                            &problem));
    QCOMPARE(countedShift(old.total), QStringLiteral("2 1 0 0"));
    QCOMPARE(old.reasons.size(), std::size_t{1});
    QCOMPARE(old.reasons.front().reason, QStringLiteral("verify-mismatch"));

    const CliResult onVersion3 = runCli(station(box, kOperators[0], {"--repeat-count", "1"}), config());
    QVERIFY2(onVersion3.status == 0, qPrintable(onVersion3.err));
    std::vector<StationNow> stations;
    QVERIFY(dashboard.stations({}, &stations, &problem));
    QCOMPARE(stations.size(), std::size_t{1});
    QCOMPARE(stations.front().ports, QStringList{box.link});
    QVERIFY(stations.front().ended);
}

QTEST_GUILESS_MAIN(TestLineDashboard)
#include "tst_linedashboard.moc"
