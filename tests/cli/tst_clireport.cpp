// SPDX-License-Identifier: GPL-3.0-or-later
// The quality department's questions, asked of zazovod-cli report as a
// user asks them: stations run against simulated boxes that fail now and
// then, on a log file with state files or on a PostgreSQL server of the
// test's own, and the report's counts are those of the log; its CSV opens
// as columns; one chip is found by its serial, its MAC address or its
// digest; a station killed between taking a number and logging its chip
// leaves that number named as taken but not logged; the shift line of a
// restarted station goes on from its log; a spool's lines that the
// database does not hold are listed.

#include "CliProcess.h"
#include "LineServer.h"
#include "ProductionLog.h"
#include "ProgramJob.h"

#include "support/CsvRows.h"
#include "support/PostgresServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <map>

namespace {
constexpr const char *kSerial = "dec8@0x10:1000";
constexpr const char *kMac = "mac@0xF0:02-00-00-00-10-00";
constexpr const char *kFirstOperator = "Li, \"Wei\"";
constexpr const char *kSecondOperator = "Zhang Min";

// The box faults of the line: the second box answers its fifth request with
// code 13, the third its ninth with code 7; the first never fails.
const QStringList kFaults[3] = {
    {},
    {"--fault", "error-code", "--fault-at", "5", "--error-code", "13"},
    {"--fault", "error-code", "--fault-at", "9", "--error-code", "7"},
};

// Pass and fail of log lines, as the log says them: a chip passed when its
// result is ok.
struct Count {
    int pass = 0;
    int fail = 0;
    bool operator==(const Count &) const = default;
};

Count countOf(const QJsonObject &row)
{
    return {row["pass"].toInt(), row["fail"].toInt()};
}

// The report's rows of `member` by the text of `key`.
std::map<QString, QJsonObject> rowsBy(const QJsonObject &report, const QString &member, const QString &key)
{
    std::map<QString, QJsonObject> rows;
    for (const QJsonValue &row : report[member].toArray())
        rows[row[key].toString()] = row.toObject();
    return rows;
}

// The log's lines: the file's, or the database's in the order it took them.
QList<QJsonObject> logLines(const QString &log, const PostgresServer *server)
{
    QList<QJsonObject> lines;
    if (!server) {
        readRunLog(log, &lines);
        return lines;
    }
    for (const QString &text : server->answer(QStringLiteral("SELECT line::text FROM zazovod_log ORDER BY id"))
                                   .split(u'\n', Qt::SkipEmptyParts))
        lines << QJsonDocument::fromJson(text.toUtf8()).object();
    return lines;
}

// The value of a log line's field of `name`.
QJsonObject fieldOf(const QJsonObject &line, const QString &name)
{
    for (const QJsonValue &field : line["fields"].toArray()) {
        if (field["name"].toString() == name)
            return field.toObject();
    }
    return {};
}
} // namespace

class TestCliReport : public CliTestCase {
    Q_OBJECT
private slots:
    void init()
    {
        renewFolder();
        QVERIFY(writeFile(path("blank.bin"), QByteArray(256, '\xFF')));
    }
    void countsAreThoseOfTheLog_data();
    void countsAreThoseOfTheLog();
    void csvOpensAsColumns_data();
    void csvOpensAsColumns();
    void oneChipFoundBySerialMacOrDigest_data();
    void oneChipFoundBySerialMacOrDigest();
    void numberTakenButNotLoggedAfterAKill_data();
    void numberTakenButNotLoggedAfterAKill();
    void shiftLineGoesOnFromTheLog_data();
    void shiftLineGoesOnFromTheLog();
    void spoolLinesNotInTheDatabaseAreListed();
    void csvStartsNoFormula_data();
    void csvStartsNoFormula();
    void brokenLinesAreLeftOutAndNamed();
    void stateThatCannotBeReadIsNamed();
    void timeWindowCountsOnlyItsChips();
    void eachChipCountsOnce_data();
    void eachChipCountsOnce();
    void refusedWithTheReason_data();
    void refusedWithTheReason();

private:
    // A job of two fields, its state and log in the test folder, or all on
    // `server`.
    void writeJob(const PostgresServer *server, const QJsonValue &shifts = QJsonValue(QJsonValue::Undefined))
    {
        const QString state = server ? server->uri() : QString();
        QJsonObject job = programJob(QStringLiteral("blank.bin"), readFile(path("blank.bin")));
        job["fields"] =
            QJsonArray{QJsonObject{{"field", kSerial}, {"state", server ? state : "serial.state"}, {"end", "1099"}},
                       QJsonObject{{"field", kMac}, {"state", server ? state : "mac.state"}}};
        job["log"] = server ? server->uri() : "run.log";
        if (shifts.isArray())
            job.insert("shifts", shifts);
        QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));
    }

    // Two runs of a station of three boxes (a restart between them, another
    // operator), 15 chips, two of which fail. Each simulated box keeps its
    // one chip: each round numbers it anew, as a new chip.
    void runTheLine(SimProcess (&boxes)[3])
    {
        QStringList ports;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(boxes[i].start(path(QStringLiteral("box%1").arg(i)), kFaults[i]));
            ports << "--port" << boxes[i].link;
        }
        const CliResult first = runCli(QStringList{"--job", path("line.job"), "--repeat-count", "3", "--operator",
                                                   kFirstOperator, "--renumber"}
                                           + ports,
                                       config());
        QCOMPARE(first.status, 4);
        const CliResult second = runCli(QStringList{"--job", path("line.job"), "--repeat-count", "2", "--operator",
                                                    kSecondOperator, "--renumber"}
                                            + ports,
                                        config());
        QVERIFY2(second.status == 0, qPrintable(second.err));
    }
    // runTheLine, true when both runs went as they should.
    bool ranTheLine(SimProcess (&boxes)[3])
    {
        runTheLine(boxes);
        return !QTest::currentTestFailed();
    }

    QString logWhere(const PostgresServer *server) const { return server ? server->uri() : path("run.log"); }
};

void TestCliReport::countsAreThoseOfTheLog_data()
{
    addDatabaseRows("log file and state files");
}

// Per station, operator and job the report's pass and fail are the log's,
// the two faults are the two failures with their codes, and the numbers
// issued, programmed and left are those of the runs.
void TestCliReport::countsAreThoseOfTheLog()
{
    QFETCH(bool, database);
    START_LINE_SERVER_IF(database, server);
    writeJob(server.get());
    SimProcess boxes[3];
    if (!ranTheLine(boxes))
        return;

    const QList<QJsonObject> lines = logLines(logWhere(server.get()), server.get());
    QCOMPARE(lines.size(), 15);
    std::map<QString, Count> perPort, perOperator;
    for (const QJsonObject &line : lines) {
        const bool passed = line["result"].toString() == QLatin1String("ok");
        ++(passed ? perPort[line["port"].toString()].pass : perPort[line["port"].toString()].fail);
        ++(passed ? perOperator[line["operator"].toString()].pass : perOperator[line["operator"].toString()].fail);
    }

    const CliResult run = runCli({"report", "--job", path("line.job"), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject report = run.output()["report"].toObject();
    QCOMPARE(report["lines"].toInt(), 15);
    QCOMPARE(countOf(report["total"].toObject()), (Count{13, 2}));
    QCOMPARE(report["total"]["yield_percent"].toDouble(), 86.7);

    const auto stations = rowsBy(report, "stations", "port");
    QCOMPARE(stations.size(), std::size_t{3});
    for (int i = 0; i < 3; ++i) {
        const QJsonObject row = stations.at(boxes[i].link);
        QCOMPARE(countOf(row), perPort[boxes[i].link]);
        QCOMPARE(row["fail"].toInt(), kFaults[i].isEmpty() ? 0 : 1);
        QCOMPARE(row["host"].toString(), lines.front()["host"].toString());
    }
    const auto operators = rowsBy(report, "operators", "operator");
    QCOMPARE(operators.size(), std::size_t{2});
    for (const char *name : {kFirstOperator, kSecondOperator})
        QCOMPARE(countOf(operators.at(name)), perOperator[name]);
    QCOMPARE(countOf(operators.at(kSecondOperator)), (Count{6, 0}));
    const QJsonArray jobs = report["jobs"].toArray();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0]["job"].toString(), path("line.job"));

    // Why: the box's codes, once each.
    QStringList reasons;
    for (const QJsonValue &reason : report["reasons"].toArray())
        reasons << QStringLiteral("%1 %2 %3 %4")
                       .arg(reason["outcome"].toString(), reason["reason"].toString())
                       .arg(reason["code"].toInt())
                       .arg(reason["count"].toInt());
    reasons.sort();
    QCOMPARE(reasons, (QStringList{"fail box-error 13 1", "fail box-error 7 1"}));

    // Every chip took its numbers, failed or not: 15 issued, 13 in chips
    // that passed, every one logged; of 100 serial numbers 85 are left.
    const auto numbers = rowsBy(report, "numbers", "field");
    QCOMPARE(numbers.size(), std::size_t{2});
    for (const QString field : {"serial", "mac"}) {
        const QJsonObject row = numbers.at(field);
        QCOMPARE(row["issued"].toInt(), 15);
        QCOMPARE(row["programmed"].toInt(), 13);
        QCOMPARE(row["taken_not_logged"].toInt(), 0);
        QVERIFY(row["not_logged"].toArray().isEmpty());
    }
    QCOMPARE(numbers.at("serial")["left"].toInt(), 85);
    QCOMPARE(numbers.at("mac")["left"].toInteger(), qint64{0x1000000 - 0x1000 - 15});

    // The text says the same, in both languages.
    const CliResult text = runCli({"report", "--job", path("line.job")}, config());
    QVERIFY2(text.text().contains(QStringLiteral(": chips 15 (13 pass, 2 fail, 0 not run, 0 refused), yield 86.7 %")),
             qPrintable(text.text()));
    QVERIFY2(text.text().contains(
                 QStringLiteral("  serial  issued 15, programmed 13, taken but not logged 0, left 85")),
             qPrintable(text.text()));
    QVERIFY2(text.text().contains(QStringLiteral("  fail  box error, code 13 (box-error): 1\n"
                                                 "  fail  box error, code 7 (box-error): 1\n")),
             qPrintable(text.text()));
    const CliResult chinese =
        runCli({"report", "--job", path("line.job")}, config(), 120000, QStringLiteral("zh_CN.UTF-8"));
    QVERIFY2(chinese.text().contains(QStringLiteral("15 片（通过 13，失败 2，未运行 0，拒绝 0），良率 86.7 %")),
             qPrintable(chinese.text()));
}

void TestCliReport::csvOpensAsColumns_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("rows");
    const QStringList counts{"pass", "fail", "not_run", "refused", "yield_percent"};
    QTest::newRow("stations") << QStringList{} << QStringList{"host", "port"} + counts << 3;
    QTest::newRow("operators") << QStringList{"--table", "operators"} << QStringList{"operator"} + counts << 2;
    QTest::newRow("shifts") << QStringList{"--table", "shifts", "--shift", "00-24"} << QStringList{"shift"} + counts
                            << 1;
    QTest::newRow("jobs") << QStringList{"--table", "jobs"} << QStringList{"job"} + counts << 1;
    QTest::newRow("reasons") << QStringList{"--table", "reasons"} << QStringList{"outcome", "reason", "code", "count"}
                             << 2;
    QTest::newRow("numbers") << QStringList{"--table", "numbers"}
                             << QStringList{"field", "format", "issued", "programmed", "taken_not_logged", "left"} << 2;
    QTest::newRow("not logged") << QStringList{"--table", "not-logged"}
                                << QStringList{"field", "first", "last", "step", "count"} << 0;
    const QStringList chips{"time",   "host",   "port", "operator", "job", "run",        "command",
                            "result", "reason", "code", "serial",   "mac", "chip_sha256"};
    QTest::newRow("one chip") << QStringList{"--chip-history", "00001002"} << chips << 1;
    QTest::newRow("every chip") << QStringList{"--table", "chips"} << chips << 15;
}

// Each table reads back, as a spreadsheet reads CSV, into its header's
// columns, row after row; a name with a comma and quotes stays one field.
void TestCliReport::csvOpensAsColumns()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, header);
    QFETCH(int, rows);
    writeJob(nullptr);
    SimProcess boxes[3];
    if (!ranTheLine(boxes))
        return;
    const CliResult run = runCli(QStringList{"report", "--job", path("line.job"), "--csv"} + options, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QByteArray withoutLineEnds = run.out;
    QVERIFY2(run.out.endsWith("\r\n") && !withoutLineEnds.replace("\r\n", "").contains('\n'), run.out.constData());
    const std::optional<QList<QStringList>> table = csvRows(run.out);
    QVERIFY2(table, "Python's csv module cannot read the CSV");
    QCOMPARE(table->value(0), header);
    QCOMPARE(table->size(), rows + 1);
    for (const QStringList &row : *table)
        QCOMPARE(row.size(), header.size());
    const QJsonObject report =
        runCli({"report", "--job", path("line.job"), "--json"}, config()).output()["report"].toObject();
    if (header.first() == QLatin1String("operator")) {
        QStringList names{table->at(1).first(), table->at(2).first()};
        names.sort();
        QCOMPARE(names, (QStringList{kFirstOperator, kSecondOperator}));
    }
    if (header.first() == QLatin1String("host")) {
        for (const QStringList &row : table->mid(1)) {
            const QJsonObject station = rowsBy(report, "stations", "port").at(row[1]);
            QCOMPARE(row.mid(2, 2),
                     (QStringList{QString::number(station["pass"].toInt()), QString::number(station["fail"].toInt())}));
        }
    }
    // Which numbers went into which chip, where: those of the log's line.
    if (header.first() == QLatin1String("time")) {
        QList<QJsonObject> lines;
        QVERIFY(readRunLog(path("run.log"), &lines));
        for (const QStringList &row : table->mid(1)) {
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const QJsonObject &logged) {
                return fieldOf(logged, "serial")["text"].toString() == row[10];
            });
            QVERIFY2(line != lines.end(), qPrintable(row.join(u',')));
            QCOMPARE(row[2], (*line)["port"].toString());
            QCOMPARE(row[11], fieldOf(*line, "mac")["text"].toString());
            QCOMPARE(row[7], (*line)["result"].toString());
            QCOMPARE(row[12], (*line)["chip_sha256"].toString());
        }
        if (options.contains("--chip-history"))
            QCOMPARE(table->at(1).at(10), QStringLiteral("00001002"));
    }
}

void TestCliReport::oneChipFoundBySerialMacOrDigest_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("serial as written") << "serial";
    QTest::newRow("serial as a number") << "number";
    QTest::newRow("MAC address") << "mac";
    QTest::newRow("MAC address with colons in capitals") << "MAC";
    QTest::newRow("SHA-256 of the chip") << "digest";
    QTest::newRow("the start of the SHA-256") << "digest start";
}

// The lines of one chip, and no other's, by any of its names.
void TestCliReport::oneChipFoundBySerialMacOrDigest()
{
    QFETCH(QString, how);
    writeJob(nullptr);
    SimProcess boxes[3];
    if (!ranTheLine(boxes))
        return;
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    const QJsonObject chip = lines[7];
    const QString mac = fieldOf(chip, "mac")["text"].toString();
    const QString digest = chip["chip_sha256"].toString();
    QVERIFY(!digest.isEmpty());
    const std::map<QString, QString> values{
        {"serial", fieldOf(chip, "serial")["text"].toString()},
        {"number", QString::number(fieldOf(chip, "serial")["value"].toInteger())},
        {"mac", mac},
        {"MAC", mac.toUpper().replace(u'-', u':')},
        {"digest", digest},
        {"digest start", digest.left(12)},
    };
    const CliResult run =
        runCli({"report", "--job", path("line.job"), "--chip-history", values.at(how), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonArray history = run.output()["report"]["history"].toArray();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].toObject(), chip);

    const CliResult text = runCli({"report", "--job", path("line.job"), "--chip-history", values.at(how)}, config());
    QVERIFY2(text.text().contains(QStringLiteral("chip %1, lines of the log: 1\n").arg(values.at(how))),
             qPrintable(text.text()));
    QVERIFY2(text.text().contains(
                 QStringLiteral("serial %1  mac %2").arg(fieldOf(chip, "serial")["text"].toString(), mac)),
             qPrintable(text.text()));
}

void TestCliReport::numberTakenButNotLoggedAfterAKill_data()
{
    addDatabaseRows("state files");
}

// A station killed while a chip is being programmed has taken its numbers
// and logged nothing of it: the report names them, and only them.
void TestCliReport::numberTakenButNotLoggedAfterAKill()
{
    QFETCH(bool, database);
    START_LINE_SERVER_IF(database, server);
    writeJob(server.get());
    // A slow chip: long enough a write that the kill falls inside it.
    SimProcess box;
    QVERIFY(box.start(path("box"), {"--page-write-time", "200"}));
    CliChild station;
    station.start({"--job", path("line.job"), "--port", box.link, "--repeat-count", "5", "--renumber"}, config());
    const auto taken = [&]() -> int {
        if (server)
            return server->answer(QStringLiteral("SELECT count(*) FROM zazovod_issued WHERE field = 'serial'")).toInt();
        // Each field's state file is written in turn: the chip has its
        // numbers once both have moved on.
        const qint64 serial = readFile(path("serial.state")).trimmed().toLongLong() - 1000;
        const qint64 mac = readFile(path("mac.state")).trimmed().toLongLong() - 0x020000001000LL;
        return int(std::min(serial, mac));
    };
    // The first chip is logged and the second has its numbers.
    QVERIFY(QTest::qWaitFor([&] { return logLines(logWhere(server.get()), server.get()).size() == 1 && taken() == 2; },
                            120000));
    station.process.kill();
    station.process.waitForFinished();
    QCOMPARE(logLines(logWhere(server.get()), server.get()).size(), 1);

    const CliResult run = runCli({"report", "--job", path("line.job"), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const auto numbers = rowsBy(run.output()["report"].toObject(), "numbers", "field");
    const std::map<QString, QString> second{{"serial", "00001001"}, {"mac", "02-00-00-00-10-01"}};
    for (const auto &[field, text] : second) {
        const QJsonObject row = numbers.at(field);
        QCOMPARE(row["issued"].toInt(), 2);
        QCOMPARE(row["programmed"].toInt(), 1);
        QCOMPARE(row["taken_not_logged"].toInt(), 1);
        const QJsonArray gaps = row["not_logged"].toArray();
        QCOMPARE(gaps.size(), 1);
        QCOMPARE(gaps[0]["first"].toString(), text);
        QCOMPARE(gaps[0]["last"].toString(), text);
        QCOMPARE(gaps[0]["count"].toInt(), 1);
    }
    const CliResult text = runCli({"report", "--job", path("line.job")}, config());
    QVERIFY2(text.text().contains(QStringLiteral("  serial  issued 2, programmed 1, taken but not logged 1, left 98\n"
                                                 "    taken but not logged: 00001001\n")),
             qPrintable(text.text()));
}

void TestCliReport::shiftLineGoesOnFromTheLog_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QJsonValue>("shifts");
    QTest::newRow("log file, a shift a day") << false << QJsonValue();
    QTest::newRow("log file, the job's shifts") << false << QJsonValue(QJsonArray{"00-12", "12-24"});
    QTest::newRow("the line's database") << true << QJsonValue();
}

// A station started again goes on counting its shift from its log; a
// station on other ports counts only its own.
void TestCliReport::shiftLineGoesOnFromTheLog()
{
    QFETCH(bool, database);
    QFETCH(QJsonValue, shifts);
    START_LINE_SERVER_IF(database, server);
    writeJob(server.get(), shifts);
    // Each simulated box keeps its one chip: each run numbers it anew.
    SimProcess first, second;
    QVERIFY(first.start(path("first")));
    QVERIFY(second.start(path("second")));
    const auto lastShiftLine = [](const CliResult &run) {
        const QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("shift: "));
        return lines.isEmpty() ? QString() : lines.last();
    };
    const CliResult before =
        runCli({"--job", path("line.job"), "--port", first.link, "--repeat-count", "2", "--renumber"}, config());
    QVERIFY2(before.status == 0, qPrintable(before.err));
    QCOMPARE(lastShiftLine(before), QStringLiteral("shift: 2 pass, 0 fail, yield 100.0 %"));
    const CliResult again =
        runCli({"--job", path("line.job"), "--port", first.link, "--repeat-count", "1", "--renumber"}, config());
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(lastShiftLine(again), QStringLiteral("shift: 3 pass, 0 fail, yield 100.0 %"));
    const CliResult other =
        runCli({"--job", path("line.job"), "--port", second.link, "--repeat-count", "1", "--renumber"}, config());
    QVERIFY2(other.status == 0, qPrintable(other.err));
    QCOMPARE(lastShiftLine(other), QStringLiteral("shift: 1 pass, 0 fail, yield 100.0 %"));
}

// A spool line whose id the database holds has arrived; one it does not
// hold is listed, and its numbers are not taken for lost.
void TestCliReport::spoolLinesNotInTheDatabaseAreListed()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    const auto spooled = [](const char *id, int serial) {
        return QJsonObject{{"id", id},
                           {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                           {"host", "pc7"},
                           {"port", "COM2"},
                           {"result", "ok"},
                           {"reason", "done"},
                           {"fields",
                            QJsonArray{QJsonObject{{"name", "serial"},
                                                   {"format", "dec8"},
                                                   {"text", QStringLiteral("%1").arg(serial, 8, 10, QLatin1Char('0'))},
                                                   {"value", serial}}}}};
    };
    const QJsonObject arrived = spooled("0123456789abcdef0123456789abcdef", 1000);
    const QJsonObject pending = spooled("fedcba9876543210fedcba9876543210", 1001);
    QByteArray spool;
    for (const QJsonObject &line : {arrived, pending})
        spool += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    QVERIFY(writeFile(path("zazovod.spool"), spool));
    const QString line = QString::fromUtf8(QJsonDocument(arrived).toJson(QJsonDocument::Compact)).replace(u'\'', "''");
    // The log keeps a line's id in a column of its own where it has one.
    QString ignored;
    if (!server.psql(QStringLiteral("INSERT INTO zazovod_log (line_id, line) VALUES ('%1', '%2'::jsonb)")
                         .arg(arrived["id"].toString(), line),
                     &ignored))
        QVERIFY2(server.psql(QStringLiteral("INSERT INTO zazovod_log (line) VALUES ('%1'::jsonb)").arg(line), &ignored),
                 qPrintable(ignored));
    QVERIFY(server.psql(QStringLiteral("INSERT INTO zazovod_issued (field, first_value, last_value, step) "
                                       "VALUES ('serial', 1000, 1001, 1)"),
                        &ignored)
            || server.psql(QStringLiteral("INSERT INTO zazovod_issued (space, field, first_value, last_value, step) "
                                          "VALUES ('serial', 'serial', 1000, 1001, 1)"),
                           &ignored));

    const CliResult run =
        runCli({"report", "--log", server.uri(), "--spool", path("zazovod.spool"), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject report = run.output()["report"].toObject();
    const QJsonArray listed = report["spool"]["pending"].toArray();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].toObject(), pending);
    const auto numbers = rowsBy(report, "numbers", "field");
    QCOMPARE(numbers.at("serial")["issued"].toInt(), 2);
    QCOMPARE(numbers.at("serial")["taken_not_logged"].toInt(), 0);

    const CliResult text = runCli({"report", "--log", server.uri(), "--spool", path("zazovod.spool")}, config());
    QVERIFY2(text.text().contains(
                 QStringLiteral("spool %1, lines not in the database yet: 1\n").arg(path("zazovod.spool"))),
             qPrintable(text.text()));
    QVERIFY2(text.text().contains(QStringLiteral("pc7 COM2  ok done  serial 00001001")), qPrintable(text.text()));
}

void TestCliReport::csvStartsNoFormula_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("read");
    QTest::newRow("a formula") << "=HYPERLINK(\"http://x\",\"y\")"
                               << "'=HYPERLINK(\"http://x\",\"y\")";
    QTest::newRow("a sum") << "+SUM(A1:A9)"
                           << "'+SUM(A1:A9)";
    QTest::newRow("a difference") << "-2+3"
                                  << "'-2+3";
    QTest::newRow("a command") << "@cmd"
                               << "'@cmd";
    QTest::newRow("a comma and quotes") << "Li, \"Wei\""
                                        << "Li, \"Wei\"";
    QTest::newRow("a plain name") << "Zhang Min"
                                  << "Zhang Min";
}

// An operator's name that a spreadsheet would run as a formula is read
// back as text; any other name as it was typed.
void TestCliReport::csvStartsNoFormula()
{
    QFETCH(QString, name);
    QFETCH(QString, read);
    QVERIFY(writeFile(path("run.log"), QJsonDocument(QJsonObject{{"time", "2027-01-03T08:00:00.000Z"},
                                                                 {"host", "pc1"},
                                                                 {"port", "COM1"},
                                                                 {"operator", name},
                                                                 {"result", "ok"},
                                                                 {"reason", "done"}})
                                               .toJson(QJsonDocument::Compact)
                                           + '\n'));
    const CliResult run = runCli({"report", "--log", path("run.log"), "--csv", "--table", "operators"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const std::optional<QList<QStringList>> table = csvRows(run.out);
    QVERIFY2(table && table->size() == 2, run.out.constData());
    QCOMPARE(table->at(1).at(0), read);
}

// A line that is not JSON, and a last line still being written, are left
// out and said; the others count.
void TestCliReport::brokenLinesAreLeftOutAndNamed()
{
    const auto line = [](const char *port, const char *result) {
        return QJsonDocument(QJsonObject{{"time", "2027-01-03T08:00:00.000Z"},
                                         {"host", "pc1"},
                                         {"port", port},
                                         {"result", result},
                                         {"reason", result == QByteArray("ok") ? "done" : "no-reply"}})
            .toJson(QJsonDocument::Compact);
    };
    QVERIFY(writeFile(path("run.log"), line("COM1", "ok") + "\n{\"time\": \"2027-01\n" + line("COM1", "error") + "\n"
                                           + line("COM2", "ok") + "\n" + line("COM2", "ok").left(20)));
    const CliResult run = runCli({"report", "--log", path("run.log"), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject report = run.output()["report"].toObject();
    QCOMPARE(report["lines"].toInt(), 3);
    QCOMPARE(report["unreadable_lines"].toArray(), (QJsonArray{2}));
    QCOMPARE(countOf(rowsBy(report, "stations", "port").at("COM1")), (Count{1, 1}));
    QCOMPARE(countOf(rowsBy(report, "stations", "port").at("COM2")), (Count{1, 0}));
    QVERIFY2(run.err.contains(QStringLiteral("lines that are not JSON are left out: 1 (the first: line 2)")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("its last line is still being written and is left out")),
             qPrintable(run.err));
}

// A state file that holds no number leaves its field's numbers issued and
// left unknown and is said; the rest of the report stands.
void TestCliReport::stateThatCannotBeReadIsNamed()
{
    writeJob(nullptr);
    QVERIFY(writeFile(path("serial.state"), "twelve\n"));
    QVERIFY(writeFile(path("mac.state"), QByteArray::number(0x020000001003LL) + '\n'));
    QVERIFY(writeFile(path("run.log"), QByteArray()));
    const CliResult run = runCli({"report", "--job", path("line.job"), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("the state file %1 holds no number").arg(path("serial.state"))),
             qPrintable(run.err));
    const auto numbers = rowsBy(run.output()["report"].toObject(), "numbers", "field");
    QVERIFY(numbers.at("serial")["issued"].isNull());
    QVERIFY(numbers.at("serial")["left"].isNull());
    QCOMPARE(numbers.at("mac")["issued"].toInt(), 3);
    QCOMPARE(numbers.at("mac")["taken_not_logged"].toInt(), 3);
    QCOMPARE(numbers.at("mac")["not_logged"][0]["first"].toString(), QStringLiteral("02-00-00-00-10-00"));
    QCOMPARE(numbers.at("mac")["not_logged"][0]["last"].toString(), QStringLiteral("02-00-00-00-10-02"));
}

// --since and --until take the chips of their time, and the shifts split
// the day by the local hours.
void TestCliReport::timeWindowCountsOnlyItsChips()
{
    QByteArray log;
    const QDate day(2027, 1, 4);
    for (int hour : {5, 6, 13, 14, 21, 22, 23}) {
        const QDateTime local(day, QTime(hour, 30));
        log += QJsonDocument(QJsonObject{{"time", local.toUTC().toString(Qt::ISODateWithMs)},
                                         {"host", "pc1"},
                                         {"port", "COM1"},
                                         {"result", hour == 13 ? "error" : "ok"},
                                         {"reason", hour == 13 ? "no-reply" : "done"}})
                   .toJson(QJsonDocument::Compact)
               + '\n';
    }
    QVERIFY(writeFile(path("run.log"), log));
    const CliResult run =
        runCli({"report", "--log", path("run.log"), "--since", "2027-01-04T06:00", "--until", "2027-01-04 23:00",
                "--shift", "06-14", "--shift", "14-22", "--shift", "22-06", "--json"},
               config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject report = run.output()["report"].toObject();
    QCOMPARE(report["lines"].toInt(), 5);
    const auto shifts = rowsBy(report, "shifts", "shift");
    QCOMPARE(shifts.size(), std::size_t{3});
    QCOMPARE(countOf(shifts.at("2027-01-04 06-14")), (Count{1, 1}));
    QCOMPARE(countOf(shifts.at("2027-01-04 14-22")), (Count{2, 0}));
    QCOMPARE(countOf(shifts.at("2027-01-04 22-06")), (Count{1, 0}));

    // The early hours belong to the night shift that began the day before.
    const CliResult all = runCli({"report", "--log", path("run.log"), "--shift", "06-14", "--shift", "14-22", "--shift",
                                  "22-06", "--json"},
                                 config());
    const auto allShifts = rowsBy(all.output()["report"].toObject(), "shifts", "shift");
    QCOMPARE(allShifts.size(), std::size_t{4});
    QCOMPARE(countOf(allShifts.at("2027-01-03 22-06")), (Count{1, 0}));
    QCOMPARE(countOf(allShifts.at("2027-01-04 22-06")), (Count{2, 0}));
}

void TestCliReport::eachChipCountsOnce_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("counted");
    QTest::newRow("passed") << "ok"
                            << "done"
                            << "pass";
    QTest::newRow("box error") << "error"
                               << "box-error"
                               << "fail";
    QTest::newRow("verify found differences") << "mismatch"
                                              << "mismatch"
                                              << "fail";
    QTest::newRow("interrupted while written") << "interrupted"
                                               << "interrupted"
                                               << "fail";
    QTest::newRow("port did not open") << "error"
                                       << "port-not-open"
                                       << "not_run";
    QTest::newRow("numbers used up") << "error"
                                     << "serial-used-up"
                                     << "not_run";
    QTest::newRow("already numbered") << "refused"
                                      << "already-numbered"
                                      << "refused";
}

// A chip counts in one column only: the yield is of the chips that were
// programmed, not of those never touched or refused untouched.
void TestCliReport::eachChipCountsOnce()
{
    QFETCH(QString, result);
    QFETCH(QString, reason);
    QFETCH(QString, counted);
    const auto line = [](const QString &result, const QString &reason) {
        return QJsonDocument(QJsonObject{{"time", "2027-01-03T08:00:00.000Z"},
                                         {"host", "pc1"},
                                         {"port", "COM1"},
                                         {"result", result},
                                         {"reason", reason}})
                   .toJson(QJsonDocument::Compact)
               + '\n';
    };
    QVERIFY(writeFile(path("run.log"), line("ok", "done") + line(result, reason)));
    const CliResult run = runCli({"report", "--log", path("run.log"), "--json"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject total = run.output()["report"]["total"].toObject();
    for (const QString column : {"pass", "fail", "not_run", "refused"})
        QCOMPARE(total[column].toInt(), int(column == counted) + int(column == QLatin1String("pass")));
    QCOMPARE(total["yield_percent"].toDouble(), counted == QLatin1String("fail") ? 50.0 : 100.0);
    const QJsonArray reasons = run.output()["report"]["reasons"].toArray();
    QCOMPARE(reasons.size(), counted == QLatin1String("pass") ? 0 : 1);
}

void TestCliReport::refusedWithTheReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("no log") << QStringList{"report"} << "missing-argument"
                            << "report needs --log FILE|URI or --job JOB";
    QTest::newRow("hours that are no shift")
        << QStringList{"report", "--log", "@run.log", "--shift", "06-06"} << "bad-value"
        << "--shift 06-06: not hours FROM-TO";
    QTest::newRow("a time that is none") << QStringList{"report", "--log", "@run.log", "--since", "yesterday"}
                                         << "bad-value"
                                         << "--since yesterday: not a time";
    QTest::newRow("until before since") << QStringList{"report",     "--log",   "@run.log",  "--since",
                                                       "2027-01-04", "--until", "2027-01-03"}
                                        << "bad-value"
                                        << "--until 2027-01-03 is not after --since 2027-01-04";
    QTest::newRow("an unknown table") << QStringList{"report", "--log", "@run.log", "--csv", "--table", "colours"}
                                      << "bad-value"
                                      << "--table colours: no such table";
    QTest::newRow("CSV and JSON") << QStringList{"report", "--log", "@run.log", "--csv", "--json"} << "option-conflict"
                                  << "--csv and --json contradict each other";
    QTest::newRow("a spool beside a file log")
        << QStringList{"report", "--log", "@run.log", "--spool", "@x.spool"} << "report-unreadable"
        << "a spool is checked against a database log";
    QTest::newRow("a log that is not there") << QStringList{"report", "--log", "@missing.log"} << "report-unreadable"
                                             << "cannot read the log";
    QTest::newRow("since with a chip command")
        << QStringList{"blank", "--sim", "--chip", "24C02", "--since", "2027-01-03"} << "option-conflict"
        << "--since";
}

// Every wrong command line is refused with status 2, the reason (in JSON,
// where the command line does not ask for CSV) and a message that names
// what is wrong, and nothing is written.
void TestCliReport::refusedWithTheReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    QVERIFY(writeFile(path("run.log"), QByteArray()));
    const bool json = !arguments.contains("--csv");
    const CliResult run = runCli(json ? inFolder(arguments) << "--json" : inFolder(arguments), config());
    QCOMPARE(run.status, 2);
    if (json) {
        QCOMPARE(run.error()["reason"].toString(), reason);
        QVERIFY2(run.error()["message"].toString().contains(message), qPrintable(run.error()["message"].toString()));
    } else {
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
    QCOMPARE(readFile(path("run.log")), QByteArray());
}

QTEST_MAIN(TestCliReport)
#include "tst_clireport.moc"
