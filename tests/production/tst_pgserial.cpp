// SPDX-License-Identifier: GPL-3.0-or-later
// The line's serial numbers on a PostgreSQL server of the test's own: PCs
// that share one database never share a number, a round takes all its
// fields or none, a counter set back or lost is refused, a lost connection
// stops the taking, and the password never travels in the URI.

#include "support/PostgresServer.h"

#include "cli/ProductionTexts.h"
#include "production/PgSerialSpace.h"

#include <QTest>

#include <numeric>

namespace {

using Request = PgSerialSpace::Request;

const SerialNumbering kNumbers{1000, 1, 1999};

} // namespace

class TestPgSerial : public QObject {
    Q_OBJECT
private slots:
    void pcsOnOneDatabaseNeverShareANumber();
    void aRoundTakesEveryFieldOrNone();
    void counterSetBackIsRefused_data();
    void counterSetBackIsRefused();
    void lostConnectionTakesNothing();
    void passwordComesFromTheEnvironmentOnly();
};

void TestPgSerial::pcsOnOneDatabaseNeverShareANumber()
{
    PostgresServer server;
    START_SERVER(server);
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
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")), QStringLiteral("1030"));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*), min(first_value), max(last_value) FROM zazovod_issued")),
             QStringLiteral("10|1000|1029"));
    QCOMPARE(server.answer(QStringLiteral("SELECT string_agg(DISTINCT host, ',' ORDER BY host) FROM zazovod_issued")),
             QStringLiteral("pc1,pc2"));
}

void TestPgSerial::aRoundTakesEveryFieldOrNone()
{
    PostgresServer server;
    START_SERVER(server);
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
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")), QStringLiteral("1002"));
    QCOMPARE(server.answer(QStringLiteral("SELECT count(*) FROM zazovod_issued")), QStringLiteral("2"));

    // peek takes nothing.
    const auto next = space.peek({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal);
    QVERIFY(next);
    QCOMPARE(next->front(), std::uint64_t{1002});
    QCOMPARE(server.answer(QStringLiteral("SELECT next FROM zazovod_counters WHERE space = 'serial:/serial'")), QStringLiteral("1002"));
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
    START_SERVER(server);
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

void TestPgSerial::lostConnectionTakesNothing()
{
    PostgresServer server;
    START_SERVER(server);
    PgSerialSpace space(server.uri());
    SerialRefusal refusal;
    QVERIFY(space.open(&refusal));
    QVERIFY(space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal));
    QString error;
    QVERIFY2(server.restartImmediately(&error), qPrintable(error));
    // The server went away under the run: this round takes nothing, and
    // the run does not carry on with a connection opened behind its back.
    QVERIFY(!space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal));
    QCOMPARE(refusal.reason, QStringLiteral("serial-state"));
    QVERIFY(!space.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal));
    QVERIFY2(productionText(refusal.problem).contains(QStringLiteral("lost")),
             qPrintable(productionText(refusal.problem)));
    // The next run goes on after the last number issued.
    PgSerialSpace next(server.uri());
    QVERIFY(next.open(&refusal));
    const auto range = next.takeTogether({Request{QStringLiteral("serial"), kNumbers, 1}}, &refusal);
    QVERIFY2(range, qPrintable(productionText(refusal.problem)));
    QCOMPARE(range->front().first, std::uint64_t{1001});
}

void TestPgSerial::passwordComesFromTheEnvironmentOnly()
{
    PostgresServer server(QStringLiteral("line-secret"));
    START_SERVER(server);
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
