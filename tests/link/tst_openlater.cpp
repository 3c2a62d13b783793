// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the port without blocking: the same steps as openPort, with the
// settling waits left to the clock's timers so that an event loop (several
// boxes at once) keeps running.

#include "LinkFixture.h"
#include "support/DeferringClock.h"

#include "texts/Texts.h"

#include <QTest>


namespace {
struct Fixture {
    LinkState state;
    FakeSerialPort port;
    DeferringClock clock;
    RecordingWindows windows;
    RecordingEvents presented{windows};
    Link link{state, port, clock, presented};
    std::vector<bool> outcomes;
    QStringList events;

    Fixture()
    {
        port.events = &events;
        clock.events = &events;
    }
    void open(const QString &name)
    {
        state.PortName = name;
        link.openPortLater([this](bool opened) { outcomes.push_back(opened); });
    }
};
} // namespace

class TestOpenLater : public QObject {
    Q_OBJECT
private slots:
    void settlesOnTimersWithoutBlocking();
    void failureReportsAtOnce();
    void lineLostWhileSettlingReportsAtOnce_data();
    void lineLostWhileSettlingReportsAtOnce();
};

void TestOpenLater::settlesOnTimersWithoutBlocking()
{
    Fixture f;
    f.open(QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(f.state.PortOpen);
    QVERIFY(f.clock.waits.empty()); // nothing slept
    QCOMPARE(f.events, (QStringList{"open /dev/ttyUSB0", "timer 1000"}));
    QVERIFY(f.outcomes.empty());

    f.clock.passOne();
    QCOMPARE(f.events, (QStringList{"open /dev/ttyUSB0", "timer 1000", "dtr 1", "rts 1", "timer 3000"}));
    QVERIFY(f.windows.commands.empty());
    QVERIFY(f.outcomes.empty());

    f.clock.passOne();
    for (Command c : kOperationCommands)
        QVERIFY2(f.windows.commands[c], qPrintable(commandName(c)));
    QCOMPARE(f.outcomes, std::vector<bool>{true});
    QVERIFY(f.windows.messages.empty());
}

void TestOpenLater::failureReportsAtOnce()
{
    Fixture f;
    f.port.unavailable = {QStringLiteral("COM6")};
    f.open(QStringLiteral("COM6"));
    QVERIFY(!f.state.PortOpen);
    QVERIFY(f.clock.pending.empty());
    QCOMPARE(f.outcomes, std::vector<bool>{false});
    QCOMPARE(f.windows.lastMessage().caption, Text(TextKey::SCaptionError));
    QCOMPARE(f.windows.lastMessage().text, Text(TextKey::SErrPortBusy));
    QVERIFY(f.windows.commands.empty());
}

void TestOpenLater::lineLostWhileSettlingReportsAtOnce_data()
{
    QTest::addColumn<int>("waitsPassed"); // of the two settling waits, before the line goes
    QTest::newRow("in the first wait") << 0;
    QTest::newRow("in the second wait") << 1;
}

// A box unplugged after the port opened but before the first request: the
// open fails there and then, not when the watchdog finds no reply later,
// and the waits still running change nothing afterwards.
void TestOpenLater::lineLostWhileSettlingReportsAtOnce()
{
    QFETCH(int, waitsPassed);
    Fixture f;
    f.open(QStringLiteral("/dev/ttyUSB0"));
    for (int i = 0; i < waitsPassed; ++i)
        f.clock.passOne();
    f.port.lose();
    QCOMPARE(f.outcomes, std::vector<bool>{false});
    QVERIFY(!f.state.PortOpen);
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.lastMessage().text, Text(TextKey::SErrNoProgrammer));

    while (!f.clock.pending.empty())
        f.clock.passOne();
    QCOMPARE(f.outcomes, std::vector<bool>{false});
    QVERIFY(f.windows.commands.empty());
    QVERIFY(!f.state.PortOpen);
}

QTEST_GUILESS_MAIN(TestOpenLater)
#include "tst_openlater.moc"
