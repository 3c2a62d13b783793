// SPDX-License-Identifier: GPL-3.0-or-later
// The line's serial numbers on a PostgreSQL server of the test's own: PCs
// that share one database never share a number, a round takes all its
// fields or none, a counter set back or lost is refused, a server restarted
// under a run is connected to again and issues no number twice, one that
// stays away refuses the take in the operator's words, and the password
// never travels in the URI.

#include "support/PostgresServer.h"

#include "cli/ProductionTexts.h"
#include "production/PgConnection.h"
#include "production/PgSchema.h"
#include "production/PgSerialSpace.h"

#include <QTest>

#include <numeric>

namespace {

using Request = PgSerialSpace::Request;

const SerialNumbering kNumbers{1000, 1, 1999};

// The line's tables, as the administrator's db-init makes them.
bool makeTables(const PostgresServer &server, QString *why)
{
    PgConnection administrator;
    ProductionProblem problem;
    if (administrator.connect(server.uri(), why) && createLineSchema(administrator, {}, &problem))
        return true;
    if (!problem.isNone())
        *why = productionText(problem);
    return false;
}

} // namespace

// A server of the test's own with the line's tables in it.
#define START_LINE_SERVER(server)                                                                                      \
    START_SERVER(server);                                                                                              \
    QString tablesError;                                                                                               \
    QVERIFY2(makeTables(server, &tablesError), qPrintable(tablesError))

class TestPgSerial : public QObject {
    Q_OBJECT
private slots:
    void pcsOnOneDatabaseNeverShareANumber();
    void aRoundTakesEveryFieldOrNone();
    void counterSetBackIsRefused_data();
    void counterSetBackIsRefused();
    void stationRefusesTablesItDoesNotKnow_data();
    void stationRefusesTablesItDoesNotKnow();
    void restartedServerIsConnectedToAgain_data();
    void restartedServerIsConnectedToAgain();
    void serverThatStaysAwayRefusesTheTake();
    void takeWhoseCommitLosesTheServerIsTakenAnew();
    void passwordComesFromTheEnvironmentOnly();
};

void TestPgSerial::pcsOnOneDatabaseNeverShareANumber()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    PgSerialSpace first(server.uri(), QStringLiteral("pc1"), QStringLiteral("run1"));
    PgSerialSpace second(server.uri(), QStringLiteral("pc2"), QStringLiteral("run2"));
    SerialRefusal refusal;
    QVERIFY2(first.open(&refusal), qPrintable(productionText(refusal.problem)));
    QVERIFY2(second.open(&refusal), qPrintable(productionText(refusal.problem)));

    std::vector<std::uint64_t> numbers;
    for (int round = 0; round < 5; ++round) {
        for (PgSerialSpace *pc : {&first, &second}) {
            const auto ranges = pc->takeTogether({Request{QStringLiteral("serial"), kNumbers, 3}}, &refusal);
            QVERIFY2(ranges, qPrintable(productionText(refusal.problem)));
            for (int i = 0; i < ranges->front().count; ++i)
                numbers.push_back(ranges->front().value(i));
        }
    }
    std::vector<std::uint64_t> expected(30);
    std::iota(expected.begin(), expected.end(), 1000);
    QCOMPARE(numbers, expected);
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")),
             QStringLiteral("1030"));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*), min(first_value), max(last_value) FROM zazovod_issued")),
             QStringLiteral("10|1000|1029"));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(DISTINCT host, ',' ORDER BY host) FROM zazovod_issued")),
             QStringLiteral("pc1,pc2"));
}

void TestPgSerial::aRoundTakesEveryFieldOrNone()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    PgSerialSpace space(server.uri());
    SerialRefusal refusal;
    QVERIFY(space.open(&refusal));
    const SerialNumbering macs{0x001122FFFFFD, 1, 0x001122FFFFFF};
    // Two boxes: a serial number and a MAC address each.
    auto round = space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 2}, Request{QStringLiteral("mac"), macs, 2}}, &refusal);
    QVERIFY2(round, qPrintable(productionText(refusal.problem)));
    QCOMPARE(round->at(0).first, std::uint64_t{1000});
    QCOMPARE(round->at(1).first, std::uint64_t{0x001122FFFFFD});

    // One MAC address is left: the round takes nothing, not even serial numbers.
    QVERIFY(!space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 2}, Request{QStringLiteral("mac"), macs, 2}}, &refusal));
    QCOMPARE(refusal.reason, QStringLiteral("serial-used-up"));
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")),
             QStringLiteral("1002"));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM zazovod_issued")), QStringLiteral("2"));

    // peek takes nothing.
    const auto next = space.peek({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal);
    QVERIFY(next);
    QCOMPARE(next->front(), std::uint64_t{1002});
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")),
             QStringLiteral("1002"));
}

void TestPgSerial::counterSetBackIsRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<quint64>("start");
    QTest::addColumn<bool>("refused");
    // A restored backup, or a hand that set the counter back.
    QTest::newRow("counter set back") << "UPDATE zazovod_counters SET next = 1001" << quint64(1000) << true;
    // The counter's row lost: the start would be issued again.
    QTest::newRow("counter deleted") << "DELETE FROM zazovod_counters" << quint64(1000) << true;
    // The way on that the refusal names: a START above the highest issued.
    QTest::newRow("counter set back, higher start") << "UPDATE zazovod_counters SET next = 1001" << quint64(1010) << false;
}

void TestPgSerial::counterSetBackIsRefused()
{
    QFETCH(QString, change);
    QFETCH(quint64, start);
    QFETCH(bool, refused);
    PostgresServer server;
    START_LINE_SERVER(server);
    SerialRefusal refusal;
    {
        PgSerialSpace earlier(server.uri());
        QVERIFY(earlier.open(&refusal));
        QVERIFY(earlier.takeTogether({Request{QStringLiteral("serial"), kNumbers, 3}}, &refusal)); // 1000..1002
    }
    QString out;
    QVERIFY2(server.psql(change, &out), qPrintable(out));

    PgSerialSpace later(server.uri());
    QVERIFY(later.open(&refusal));
    const auto range = later.takeTogether({Request{QStringLiteral("serial"), SerialNumbering{start, 1, 1999}, 1}}, &refusal);
    if (refused) {
        QVERIFY(!range);
        QCOMPARE(refusal.reason, QStringLiteral("serial-behind"));
        QVERIFY2(productionText(refusal.problem).contains(QStringLiteral("1002 was already issued")),
                 qPrintable(productionText(refusal.problem)));
        QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM zazovod_issued")), QStringLiteral("1"));
    } else {
        QVERIFY2(range, qPrintable(productionText(refusal.problem)));
        QCOMPARE(range->front().first, std::uint64_t{start});
    }
}

void TestPgSerial::stationRefusesTablesItDoesNotKnow_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");
    // A station makes no table: it names the administrator's command.
    QTest::newRow("no tables") << QString() << "the administrator makes them once with zazovod-cli db-init";
    QTest::newRow("another version") << "UPDATE zazovod_schema SET version = 4" << "its tables are of version 4";
    QTest::newRow("an earlier layout")
        << "DROP TABLE zazovod_schema" << "the tables of an earlier zazovod-cli, without a version";
}

void TestPgSerial::stationRefusesTablesItDoesNotKnow()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    PostgresServer server;
    START_SERVER(server);
    QString out;
    if (!setup.isEmpty()) {
        QVERIFY2(makeTables(server, &out), qPrintable(out));
        QVERIFY2(server.psql(setup, &out), qPrintable(out));
    }
    PgSerialSpace space(server.uri());
    SerialRefusal refused;
    QVERIFY(!space.open(&refused));
    QVERIFY2(productionText(refused.problem).contains(refusal), qPrintable(productionText(refused.problem)));
    // Nothing was made behind the administrator's back.
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'zazovod_schema'")),
             setup.startsWith(QLatin1String("UPDATE")) ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestPgSerial::restartedServerIsConnectedToAgain_data()
{
    QTest::addColumn<QString>("mode");
    // The server tells its connections it goes, or goes as in a crash.
    QTest::newRow("fast") << QStringLiteral("fast");
    QTest::newRow("immediate") << QStringLiteral("immediate");
}

void TestPgSerial::restartedServerIsConnectedToAgain()
{
    QFETCH(QString, mode);
    PostgresServer server;
    START_LINE_SERVER(server);
    PgSerialSpace space(server.uri());
    SerialRefusal refusal;
    QVERIFY(space.open(&refusal));
    QVERIFY(space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal));
    QString error;
    QVERIFY2(server.restart(mode, &error), qPrintable(error));
    // The take finds its connection gone, connects again and takes the
    // number after the last one issued.
    const auto range = space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal);
    QVERIFY2(range, qPrintable(productionText(refusal.problem)));
    QCOMPARE(range->front().first, std::uint64_t{1001});
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(first_value::text, ',' ORDER BY id) FROM zazovod_issued")),
             QStringLiteral("1000,1001"));
}

void TestPgSerial::serverThatStaysAwayRefusesTheTake()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    PgSerialSpace space(server.uri());
    space.setWait({std::chrono::seconds(1), {}});
    SerialRefusal refusal;
    QVERIFY(space.open(&refusal));
    QVERIFY(space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal));
    QString error;
    QVERIFY2(server.stopFor(QStringLiteral("fast"), &error), qPrintable(error));
    QVERIFY(!space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal));
    QCOMPARE(refusal.reason, QStringLiteral("serial-state"));
    // The operator's words first; libpq's own on the lines after them.
    const QStringList lines = productionText(refusal.problem).split(u'\n');
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'|')));
    QVERIFY2(lines[0].contains(QStringLiteral("has not answered for 1 s: no number was taken")), qPrintable(lines[0]));
    QVERIFY2(!lines[0].contains(QStringLiteral("socket")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("socket")), qPrintable(lines[1]));
    QVERIFY2(server.startAgain(&error), qPrintable(error));
    // Once it is back, the same run goes on after the last number issued.
    const auto range = space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal);
    QVERIFY2(range, qPrintable(productionText(refusal.problem)));
    QCOMPARE(range->front().first, std::uint64_t{1001});
}

void TestPgSerial::takeWhoseCommitLosesTheServerIsTakenAnew()
{
    PostgresServer server;
    START_LINE_SERVER(server);
    PgSerialSpace space(server.uri());
    SerialRefusal refusal;
    QVERIFY(space.open(&refusal));
    QVERIFY(space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal)); // 1000
    // The next COMMIT of a range ends its own connection: the take never
    // committed, and its answer never came.
    QString out;
    QVERIFY2(server.psql(QStringLiteral(
                             "CREATE SEQUENCE commit_lost;"
                             "CREATE FUNCTION lose_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                             "IF nextval('commit_lost') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                             "END IF; RETURN NULL; END $$;"
                             "CREATE CONSTRAINT TRIGGER lose_commit AFTER INSERT ON zazovod_issued "
                             "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION lose_commit();"),
                         &out),
             qPrintable(out));
    // Taken again as a new transaction: the number the lost one would
    // have had, once.
    const auto range = space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal);
    QVERIFY2(range, qPrintable(productionText(refusal.problem)));
    QCOMPARE(range->front().first, std::uint64_t{1001});
    QCOMPARE(server.answer(QStringLiteral("SELECT nextval('commit_lost')")), QStringLiteral("3"));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(first_value::text, ',' ORDER BY id) FROM zazovod_issued")),
             QStringLiteral("1000,1001"));
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")),
             QStringLiteral("1002"));
}

void TestPgSerial::passwordComesFromTheEnvironmentOnly()
{
    PostgresServer server(QStringLiteral("line-secret"));
    START_SERVER(server);
    qputenv("PGPASSWORD", "line-secret");
    QString tablesError;
    const bool made = makeTables(server, &tablesError);
    qunsetenv("PGPASSWORD");
    QVERIFY2(made, qPrintable(tablesError));
    SerialRefusal refusal;
    // In the URI: refused before any connection, and the message does not repeat it.
    QString withPassword = server.uri();
    withPassword.replace(QStringLiteral("user="), QStringLiteral("password=line-secret&user="));
    PgSerialSpace inUri(withPassword);
    QVERIFY(!inUri.open(&refusal));
    QVERIFY2(productionText(refusal.problem).contains(QStringLiteral("PGPASSWORD")),
             qPrintable(productionText(refusal.problem)));
    QVERIFY(!productionText(refusal.problem).contains(QStringLiteral("line-secret")));

    // Without it the server refuses; with PGPASSWORD it takes numbers.
    qunsetenv("PGPASSWORD");
    PgSerialSpace without(server.uri());
    QVERIFY(!without.open(&refusal));
    qputenv("PGPASSWORD", "line-secret");
    PgSerialSpace withEnvironment(server.uri());
    const bool opened = withEnvironment.open(&refusal);
    qunsetenv("PGPASSWORD");
    QVERIFY2(opened, qPrintable(productionText(refusal.problem)));
}

QTEST_MAIN(TestPgSerial)
#include "tst_pgserial.moc"
