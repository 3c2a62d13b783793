// SPDX-License-Identifier: GPL-3.0-or-later
// A line of several PCs on one PostgreSQL database, through the real
// command line against simulated boxes and a server the test starts itself:
// three stations killed at random moments, and the server restarted under
// them, never issue a number twice (not in the chips, not in the database's
// log, not in its record of what was issued); a database set back is
// refused before any chip is touched; the password never travels in the
// URI; db-init makes the tables; the README's setup gives the stations a
// role that runs a station but cannot change or delete a log line.

#include "CliProcess.h"
#include "LineServer.h"

#include "support/PostgresServer.h"
#include "support/TestSeed.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <signal.h>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {


int logRows(PostgresServer &server)
{
    return server.answer(QStringLiteral("SELECT count(*) FROM zazovod_log")).toInt();
}

constexpr const char *kSerial = "dec8@0x10:1";

// The README's setup of a line: the superuser's SQL (each statement on its
// own, as CREATE DATABASE needs), and the administrator's db-init, with
// its role, database and station role.
struct ReadmeSetup {
    QStringList statements;
    QString administrator;
    QString database;
    QString stationRole;
};

ReadmeSetup readmeSetup()
{
    const QString readme = QString::fromUtf8(readFile(QStringLiteral(ZAZOVOD_SOURCE_DIR "/README.md")));
    const qsizetype from = readme.indexOf(QStringLiteral("#### A line of several PCs on PostgreSQL"));
    const QString section = readme.mid(from, readme.indexOf(QStringLiteral("\n## "), from) - from);
    ReadmeSetup setup;
    static const QRegularExpression sql(QStringLiteral("```sql\n(.*?)```"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QString block;
    for (const QString &line : sql.match(section).captured(1).split(u'\n'))
        block += line.trimmed() + u'\n';
    for (const QString &statement : block.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            setup.statements << statement.trimmed();
    }
    static const QRegularExpression init(
        QStringLiteral("db-init 'postgresql://([^@]+)@[^/]+/([^']+)' --station-role (\\S+)"));
    const QRegularExpressionMatch command = init.match(section);
    setup.administrator = command.captured(1);
    setup.database = command.captured(2);
    setup.stationRole = command.captured(3);
    return setup;
}
constexpr const char *kMac = "mac@0xF0:02-00-00-00-00-00";

} // namespace

class TestCliDatabase : public CliTestCase {
    Q_OBJECT
private slots:
    void init()
    {
        renewFolder();
        QVERIFY(writeFile(path("blank.bin"), QByteArray(256, '\xFF')));
    }
    void stationsKilledAndServerRestartedIssueNoNumberTwice_data();
    void stationsKilledAndServerRestartedIssueNoNumberTwice();
    void databaseSetBackIsRefusedBeforeAnyChip();
    void passwordOnlyFromTheEnvironment();
    void dbInitMakesTheTables();
    void readmeSetupKeepsTheLogFromTheStations_data();
    void readmeSetupKeepsTheLogFromTheStations();
    void jobKeepsItsNumbersInTheDatabase();

private:
    QStringList station(const QString &uri, int index, bool twoFields) const
    {
        QStringList arguments{"--sim", "--chip", "24C02", "program", path("blank.bin"), "--sim-memory",
                              path(QStringLiteral("chip%1.bin").arg(index)), "--serial", kSerial, "--serial-state", uri};
        if (twoFields)
            arguments << "--serial" << kMac << "--serial-state" << uri;
        // Each simulated box keeps its one chip: it is numbered anew.
        return arguments << "--log" << uri << "--spool" << path(QStringLiteral("station%1.spool").arg(index))
                         << "--repeat-count" << "25" << "-q" << "--renumber";
    }
};

void TestCliDatabase::stationsKilledAndServerRestartedIssueNoNumberTwice_data()
{
    QTest::addColumn<bool>("twoFields");
    QTest::newRow("a serial number") << false;
    QTest::newRow("a serial number and a MAC address") << true;
}

void TestCliDatabase::stationsKilledAndServerRestartedIssueNoNumberTwice()
{
    QFETCH(bool, twoFields);
    PostgresServer server;
    START_LINE_SERVER(server);
    const TestSeed seed;
    QRandomGenerator random(seed.value());

    std::array<std::unique_ptr<CliChild>, 3> stations;
    QStringList endings;
    std::array<QString, 3> lastEndings; // how each station's last run ended
    int killed = 0;
    const auto startStation = [&](std::size_t i) {
        stations[i] = std::make_unique<CliChild>();
        stations[i]->keepsJson = false;
        stations[i]->start(station(server.uri(), int(i), twoFields), config());
    };
    const auto collect = [&](std::size_t i) {
        if (stations[i] && stations[i]->process.state() == QProcess::NotRunning) {
            const CliResult ended = stations[i]->finish();
            endings << QStringLiteral("%1 %2").arg(ended.status).arg(ended.err.trimmed());
            lastEndings[i] = endings.back();
            stations[i].reset();
        }
    };
    for (std::size_t i = 0; i < stations.size(); ++i)
        startStation(i);

    // Eight times: a station chosen at random is killed once the line has
    // logged a few more chips (any number from one to six); the server is
    // stopped at once and started again in the middle of it all.
    for (int turn = 0; turn < 8; ++turn) {
        const std::size_t victim = random.bounded(3u);
        const int target = logRows(server) + 1 + int(random.bounded(6u));
        QVERIFY2(QTest::qWaitFor([&] { return logRows(server) >= target || !stations[victim]
                                              || stations[victim]->process.state() == QProcess::NotRunning; },
                                 60000),
                 "no station logged a chip");
        if (stations[victim] && stations[victim]->process.state() == QProcess::Running) {
            ::kill(pid_t(stations[victim]->process.processId()), SIGKILL);
            QVERIFY(stations[victim]->process.waitForFinished(10000));
            ++killed;
        }
        if (turn == 4) {
            QString error;
            QVERIFY2(server.restartImmediately(&error), qPrintable(error));
        }
        for (std::size_t i = 0; i < stations.size(); ++i) {
            collect(i);
            if (!stations[i])
                startStation(i);
        }
    }
    for (std::size_t i = 0; i < stations.size(); ++i) {
        if (stations[i])
            QVERIFY(stations[i]->process.waitForFinished(120000));
        collect(i);
    }
    QVERIFY(killed > 0);
    qInfo("%d stations killed; the runs ended: %s", killed, qPrintable(endings.join(QStringLiteral(" / "))));
    // Every run ended done or killed: the restart went by while they
    // waited for the server; none saw another PC's take as a counter that
    // went back.
    for (const QString &ending : endings)
        QVERIFY2(ending.startsWith(QLatin1String("0 ")) || ending.startsWith(QLatin1String("-1 ")), qPrintable(ending));

    std::map<QByteArray, std::vector<std::pair<quint64, quint64>>> issuedOf;
    for (const char *field : {"serial", "mac"}) {
        if (!twoFields && QByteArray(field) == "mac")
            continue;
        // What the database issued: ranges that never overlap, and the
        // counter past all of them.
        const QStringList ranges = server.answer(QStringLiteral("SELECT first_value, last_value FROM zazovod_issued WHERE "
                                                              "field = '%1' ORDER BY first_value")
                                                   .arg(QLatin1String(field)))
                                       .split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(ranges.size() >= 25);
        std::vector<std::pair<quint64, quint64>> &issued = issuedOf[field];
        for (const QString &row : ranges) {
            const QStringList values = row.split(u'|');
            issued.emplace_back(values[0].toULongLong(), values[1].toULongLong());
            if (issued.size() > 1)
                QVERIFY2(issued.back().first > issued[issued.size() - 2].second, qPrintable(row));
        }
        // A serial number's counter is its product's and field's (a run
        // without a job: no product); a MAC address's, its block's start.
        const QString counter = QByteArray(field) == "mac" ? QStringLiteral("mac:020000000000")
                                                           : QStringLiteral("serial:/serial");
        const quint64 next = server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = '%1'")
                                             .arg(counter))
                                 .toULongLong();
        QVERIFY(next > issued.back().second);

        // What the chips got, as the log says: each number once, and each
        // one issued.
        const QStringList logged =
            server.answer(QStringLiteral("SELECT f->>'value' FROM zazovod_log, jsonb_array_elements(line->'fields') f "
                                       "WHERE f->>'name' = '%1'")
                            .arg(QLatin1String(field)))
                .split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(logged.size() >= 20);
        std::set<quint64> seen;
        for (const QString &value : logged) {
            const quint64 number = value.toULongLong();
            QVERIFY2(seen.insert(number).second, qPrintable(QStringLiteral("%1 %2 logged twice").arg(field, value)));
            QVERIFY(std::any_of(issued.begin(), issued.end(),
                                [number](const auto &range) { return number >= range.first && number <= range.second; }));
        }
    }
    // The chips the stations left: each holds a number of its own, one the
    // database issued. A number is spent once it may reach a chip, and a
    // log line is committed after its chip: the last chip of a run that was
    // killed or lost the server may hold a number no line logs. The last
    // chip of a run that ended done is logged, once.
    std::set<QByteArray> inChips;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const QByteArray chip = readFile(path(QStringLiteral("chip%1.bin").arg(i)));
        if (chip.size() < 0x18 || chip.mid(0x10, 8) == QByteArray(8, '\xFF'))
            continue;
        const QByteArray serial = chip.mid(0x10, 8);
        QVERIFY2(inChips.insert(serial).second, serial.constData());
        bool isNumber = false;
        const quint64 number = serial.toULongLong(&isNumber);
        QVERIFY2(isNumber, serial.constData());
        const auto &issued = issuedOf[QByteArrayLiteral("serial")];
        QVERIFY2(std::any_of(issued.begin(), issued.end(),
                             [number](const auto &range) { return number >= range.first && number <= range.second; }),
                 serial.constData());
        const QString logged =
            server.answer(QStringLiteral("SELECT count(*) FROM zazovod_log, jsonb_array_elements(line->'fields') f "
                                       "WHERE f->>'name' = 'serial' AND f->>'text' = '%1'")
                            .arg(QString::fromLatin1(serial)));
        const QString why = QStringLiteral("chip %1 holds %2, logged %3 times; its last run ended %4")
                                .arg(i)
                                .arg(QString::fromLatin1(serial), logged, lastEndings[i]);
        if (lastEndings[i].startsWith(QLatin1String("0 ")))
            QVERIFY2(logged == QLatin1String("1"), qPrintable(why));
        else
            QVERIFY2(logged == QLatin1String("0") || logged == QLatin1String("1"), qPrintable(why));
    }
}

void TestCliDatabase::databaseSetBackIsRefusedBeforeAnyChip()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    const QStringList run{"--sim", "--chip", "24C02", "program", path("blank.bin"), "--sim-memory", path("chip.bin"),
                          "--serial", kSerial, "--serial-state", server.uri(), "--log", server.uri(),
                          "--spool", path("line.spool")};
    const CliResult first = runCli(run + QStringList{"--repeat-count", "3", "-q", "--renumber"}, config());
    QVERIFY2(first.status == 0, qPrintable(first.err));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00000003"));
    // A backup of the database from before the run, or a hand.
    QCOMPARE(server.answer(QStringLiteral("UPDATE zazovod_counters SET next = 2 WHERE space = 'serial:/serial'")),
             QString());

    const QByteArray chipBefore = readFile(path("chip.bin"));
    const CliResult again = runCli(run + QStringList{"--json"}, config());
    QCOMPARE(again.status, 2);
    QCOMPARE(again.error()["reason"].toString(), QStringLiteral("serial-behind"));
    QVERIFY2(again.error()["message"].toString().contains(QStringLiteral("3 was already issued")), qPrintable(again.err));
    QCOMPARE(readFile(path("chip.bin")), chipBefore);
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM zazovod_issued")), QStringLiteral("3"));
    QCOMPARE(logRows(server), 3);

    // A START past what was issued goes on from there.
    QStringList above = run;
    above[above.indexOf(QString::fromLatin1(kSerial))] = QStringLiteral("dec8@0x10:10");
    const CliResult onwards = runCli(above, config());
    QVERIFY2(onwards.status == 0, qPrintable(onwards.err));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00000010"));
}

void TestCliDatabase::passwordOnlyFromTheEnvironment()
{
    PostgresServer server(QStringLiteral("line-secret"));
    START_SERVER(server);
    qputenv("PGPASSWORD", "line-secret");
    const CliResult tablesMade = runCli({"db-init", server.uri()}, config());
    qunsetenv("PGPASSWORD");
    QVERIFY2(tablesMade.status == 0, qPrintable(tablesMade.err));
    const QStringList run{"--sim", "--chip", "24C02", "program", path("blank.bin"), "--sim-memory", path("chip.bin"),
                          "--serial", kSerial, "--serial-state"};
    QString withPassword = server.uri();
    withPassword.replace(QStringLiteral("user="), QStringLiteral("password=line-secret&user="));
    const CliResult inUri = runCli(run + QStringList{withPassword}, config());
    QCOMPARE(inUri.status, 2);
    QVERIFY2(inUri.err.contains(QStringLiteral("PGPASSWORD")), qPrintable(inUri.err));
    QVERIFY(!inUri.err.contains(QStringLiteral("line-secret")));
    QVERIFY(!QFile::exists(path("chip.bin")));

    qputenv("PGPASSWORD", "line-secret");
    const CliResult fromEnvironment = runCli(run + QStringList{server.uri()}, config());
    qunsetenv("PGPASSWORD");
    QVERIFY2(fromEnvironment.status == 0, qPrintable(fromEnvironment.err));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00000001"));
}

void TestCliDatabase::dbInitMakesTheTables()
{
    PostgresServer server;
    START_SERVER(server);
    // A station role that is not there: refused, and nothing is made.
    const CliResult noRole = runCli({"db-init", server.uri(), "--station-role", "no_such_role"}, config());
    QCOMPARE(noRole.status, 2);
    QVERIFY2(noRole.err.contains(QStringLiteral("role \"no_such_role\" does not exist")), qPrintable(noRole.err));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename LIKE 'zazovod_%'")),
             QStringLiteral("0"));
    const CliResult made = runCli({"db-init", server.uri()}, config());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QVERIFY(made.text().contains(QStringLiteral("zazovod_issued")));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables WHERE "
                                        "tablename LIKE 'zazovod_%'")),
             QStringLiteral("zazovod_counters,zazovod_issued,zazovod_log,zazovod_schema,zazovod_stations"));
    QCOMPARE(server.answer(QStringLiteral("SELECT version FROM zazovod_schema")), QStringLiteral("3"));
    // Again: nothing changes, nothing fails.
    QCOMPARE(runCli({"db-init", server.uri()}, config()).status, 0);
    QCOMPARE(runCli({"db-init", path("not-a-database")}, config()).status, 2);
}

void TestCliDatabase::readmeSetupKeepsTheLogFromTheStations_data()
{
    QTest::addColumn<bool>("asStation");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    // The stations' role: the grants keep it from the log and the ranges.
    QTest::newRow("station deletes a line") << true << "DELETE FROM zazovod_log" << "permission denied";
    QTest::newRow("station changes a line") << true << "UPDATE zazovod_log SET line = '{}'" << "permission denied";
    QTest::newRow("station empties the log") << true << "TRUNCATE zazovod_log" << "permission denied";
    QTest::newRow("station drops the log") << true << "DROP TABLE zazovod_log" << "must be owner";
    QTest::newRow("station deletes a range") << true << "DELETE FROM zazovod_issued" << "permission denied";
    QTest::newRow("station makes a table") << true << "CREATE TABLE zazovod_more (x int)" << "permission denied";
    // The tables' owner: the trigger keeps the log from it too.
    QTest::newRow("owner deletes a line") << false << "DELETE FROM zazovod_log" << "zazovod_log keeps every line";
    QTest::newRow("owner changes a line") << false << "UPDATE zazovod_log SET line = '{}'"
                                          << "zazovod_log keeps every line";
    QTest::newRow("owner empties the log") << false << "TRUNCATE zazovod_log" << "zazovod_log keeps every line";
}

void TestCliDatabase::readmeSetupKeepsTheLogFromTheStations()
{
    QFETCH(bool, asStation);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    PostgresServer server;
    START_SERVER(server);
    const ReadmeSetup setup = readmeSetup();
    QVERIFY2(setup.statements.size() >= 3 && !setup.stationRole.isEmpty(), "the README's setup");
    QString out;
    for (const QString &statement : setup.statements)
        QVERIFY2(server.psql(statement, &out), qPrintable(statement + QStringLiteral(": ") + out));
    const CliResult made = runCli({"db-init", server.uri(setup.administrator, setup.database), "--station-role",
                                   setup.stationRole},
                                  config());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QVERIFY2(made.text().contains(QStringLiteral("the role %1 may read them").arg(setup.stationRole)),
             qPrintable(made.text()));

    // A station as the stations' role: numbers and log in the database
    // (the simulated box keeps its one chip: it is numbered anew).
    const QString station = server.uri(setup.stationRole, setup.database);
    const CliResult ran = runCli({"--sim", "--chip", "24C02", "program", path("blank.bin"), "--sim-memory",
                                  path("chip.bin"), "--serial", kSerial, "--serial-state", station, "--log", station,
                                  "--spool", path("line.spool"), "--repeat-count", "3", "-q", "--renumber"},
                                 config());
    QVERIFY2(ran.status == 0, qPrintable(ran.err));
    const QString owner = server.uri(setup.administrator, setup.database);
    const QString count =
        QStringLiteral("SELECT count(*), string_agg(line->>'serial', ',' ORDER BY id) FROM zazovod_log");
    QVERIFY2(server.psqlAt(owner, count, &out), qPrintable(out));
    QCOMPARE(out, QStringLiteral("3|00000001,00000002,00000003"));

    QVERIFY(!server.psqlAt(asStation ? station : owner, sql, &out));
    QVERIFY2(out.contains(refusal), qPrintable(out));
    QVERIFY2(server.psqlAt(owner, count, &out), qPrintable(out));
    QCOMPARE(out, QStringLiteral("3|00000001,00000002,00000003"));
}

void TestCliDatabase::jobKeepsItsNumbersInTheDatabase()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    const QJsonObject job{
        {"command", "program"},
        {"chip", "24C02"},
        {"file", "blank.bin"},
        {"file_sha256",
         QString::fromLatin1(QCryptographicHash::hash(readFile(path("blank.bin")), QCryptographicHash::Sha256).toHex())},
        {"fields", QJsonArray{QJsonObject{{"field", kSerial}, {"state", server.uri()}},
                              QJsonObject{{"field", kMac}, {"state", server.uri()}}}},
        {"log", server.uri()},
    };
    QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));
    const CliResult checked = runCli({"job-check", path("line.job")}, config());
    QVERIFY2(checked.status == 0, qPrintable(checked.err));
    const CliResult ran =
        runCli({"--job", path("line.job"), "--sim", "--repeat-count", "2", "--operator", "Li Wei", "--renumber"}, config());
    QVERIFY2(ran.status == 0, qPrintable(ran.err));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(line->>'serial' || ' ' || (line->>'operator'), ',' ORDER BY id) "
                                        "FROM zazovod_log")),
             QStringLiteral("00000001 Li Wei,00000002 Li Wei"));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(field || ' ' || first_value, ',' ORDER BY id) FROM zazovod_issued")),
             QStringLiteral("serial 1,mac 2199023255552,serial 2,mac 2199023255553"));
    // The job's product is its file's name: its serial numbers are counted
    // as that product's, its MAC addresses in the one space of them all.
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(DISTINCT line->>'product', ',') FROM zazovod_log")),
             QStringLiteral("line"));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(space || ' ' || next, ',' ORDER BY space) FROM zazovod_counters")),
             QStringLiteral("mac:020000000000 2199023255554,serial:line/serial 3"));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(DISTINCT space, ',' ORDER BY space) FROM zazovod_issued")),
             QStringLiteral("mac,serial:line/serial"));
    // Its lines went through the spool beside the job, in their order.
    QStringList spooled;
    for (const QByteArray &line : readFile(path("zazovod.spool")).split('\n')) {
        if (!line.isEmpty())
            spooled << QJsonDocument::fromJson(line).object().value(QStringLiteral("id")).toString();
    }
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(line_id, ',' ORDER BY id) FROM zazovod_log")),
             spooled.join(u','));
    QCOMPARE(spooled.size(), 2);

    // A job's own "spool", in the job's folder.
    QJsonObject withSpool = job;
    withSpool.insert(QStringLiteral("spool"), QStringLiteral("pc7.spool"));
    QVERIFY(writeFile(path("line.job"), QJsonDocument(withSpool).toJson()));
    const CliResult again =
        runCli({"--job", path("line.job"), "--sim", "--repeat-count", "1", "--operator", "Li Wei"}, config());
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(readFile(path("pc7.spool")).count('\n'), 1);
    QCOMPARE(readFile(path("zazovod.spool")).count('\n'), 2);
}

QTEST_MAIN(TestCliDatabase)
#include "tst_clidatabase.moc"
