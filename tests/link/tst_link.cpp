// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkFixture.h"

#include <QTest>

class TestLink : public QObject {
    Q_OBJECT
private slots:
    void dispatchFollowsFlagOrder();
    void dispatchIgnoresEventsWhileNothingAwaits();
    void handlerThatAwaitsAgainIsNotCalledTwice();
    void laterFlagSetByEarlierHandlerIsServedInItsTurn();
    void handlerGetsTheReceivedLength();
    void watchdogReportsAndReturnsToIdle_data();
    void watchdogReportsAndReturnsToIdle();
    void watchdogEndsTheFirstWaitingOperation();
    void watchdogIsHarmlessWhenIdle();
    void lateReplyWhileWatchdogMessageIsOpenIsDropped();
    void openComWaitsThenRaisesLinesThenEnablesCommands();
    void openComFailureReportsAndKeepsCommands();
    void openComSurvivesRefusedModemLines();
    void choosingTheOpenPortReopensIt();
    void switchingToAMissingPortClosesTheOldOne();
    void lostPortEndsTheWaitingOperationAtOnce();
    void lostPortWhileIdleOnlyClosesIt();
};

namespace {
const Operation kAll[] = {Operation::Erase, Operation::Write, Operation::Read, Operation::Verify,
                          Operation::RegRead, Operation::RegWrite, Operation::BlankCheck};
// Indexed by int(op), so the names must follow the numeric values of Operation, with Erase as 0,
// and not merely the order of kAll.
const char *kOpNames[] = {"Erase", "Write", "Read", "Verify", "RegRead", "RegWrite", "BlankCheck"};

// Writes the flags through the member pointers in kOperations, past setAwaiting, so that several
// can be set together. AwaitingReply is left for the test to set.
void setAllFlags(LinkState &state, bool on)
{
    for (const OperationInfo &info : kOperations)
        state.*(info.flag) = on;
}
} // namespace

// The handlers leave their flags set, so a single dispatch passes through all seven and the list
// shows the order it took.
void TestLink::dispatchFollowsFlagOrder()
{
    LinkFixture f;
    QStringList calls;
    for (Operation op : kAll)
        f.link.setReplyHandler(op, [&calls, op](const std::uint8_t *, int) { calls << kOpNames[int(op)]; });
    f.state.AwaitingReply = true;
    setAllFlags(f.state, true);
    const std::uint8_t byte = 16;
    f.link.dispatchReply(&byte, 1);
    QCOMPARE(calls, (QStringList{"Erase", "Write", "Read", "Verify", "RegRead", "RegWrite", "BlankCheck"}));
}

void TestLink::dispatchIgnoresEventsWhileNothingAwaits()
{
    LinkFixture f;
    int calls = 0;
    for (Operation op : kAll)
        f.link.setReplyHandler(op, [&calls](const std::uint8_t *, int) { ++calls; });
    setAllFlags(f.state, true);
    f.state.AwaitingReply = false;
    const std::uint8_t byte = 16;
    f.link.dispatchReply(&byte, 1);
    QCOMPARE(calls, 0);
    // Nor does an event without bytes reach a handler while one waits.
    f.state.AwaitingReply = true;
    f.link.dispatchReply(&byte, 0);
    QCOMPARE(calls, 0);
}

void TestLink::handlerThatAwaitsAgainIsNotCalledTwice()
{
    LinkFixture f;
    int calls = 0;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *, int) {
        ++calls;
        f.link.setAwaiting(Operation::Read, false);
        // The flag is up again before the handler returns; a dispatch that looped until no flag
        // was left would call it a second time.
        f.link.setAwaiting(Operation::Read, true);
    });
    f.link.setAwaiting(Operation::Read, true);
    const std::uint8_t byte = 4;
    f.link.dispatchReply(&byte, 1);
    QCOMPARE(calls, 1);
    // The new wait must outlast the dispatch, so dispatchReply may not clear the flags after a
    // handler has returned.
    QVERIFY(f.state.Reading && f.state.AwaitingReply);
}

void TestLink::laterFlagSetByEarlierHandlerIsServedInItsTurn()
{
    LinkFixture f;
    QStringList calls;
    f.link.setReplyHandler(Operation::Erase, [&](const std::uint8_t *, int) {
        calls << "Erase";
        f.state.Erasing = false;
        // Verify comes after Erase in the dispatch order, so the same call still reaches it. That
        // works only if the flags are read as their turn comes, not copied at the start.
        f.state.Verifying = true;
    });
    f.link.setReplyHandler(Operation::Verify, [&](const std::uint8_t *, int) { calls << "Verify"; });
    f.link.setAwaiting(Operation::Erase, true);
    const std::uint8_t byte = 16;
    f.link.dispatchReply(&byte, 1);
    QCOMPARE(calls, (QStringList{"Erase", "Verify"}));
}

void TestLink::handlerGetsTheReceivedLength()
{
    LinkFixture f;
    // -1 tells a handler that was never called from one called with length 0.
    int seen = -1;
    f.link.setReplyHandler(Operation::RegRead, [&](const std::uint8_t *, int count) { seen = count; });
    f.link.setAwaiting(Operation::RegRead, true);
    f.port.burst({15}); // a one-byte error report where two bytes were expected
    QCOMPARE(seen, 1);
}

void TestLink::watchdogReportsAndReturnsToIdle_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("erase") << int(Operation::Erase) << "Erase";
    QTest::newRow("program") << int(Operation::Write) << "Program";
    QTest::newRow("read") << int(Operation::Read) << "Read";
    QTest::newRow("verify") << int(Operation::Verify) << "Verify";
    QTest::newRow("register read") << int(Operation::RegRead) << "Register";
    QTest::newRow("register write") << int(Operation::RegWrite) << "Register";
    QTest::newRow("blank check") << int(Operation::BlankCheck) << "BlankCheck";
}

void TestLink::watchdogReportsAndReturnsToIdle()
{
    QFETCH(int, op);
    QFETCH(QString, dialog);
    LinkFixture f;
    f.windows.onClose = nullptr; // only the watchdog's own clearOperationState clears the state here
    f.link.setAwaiting(Operation(op), true);
    f.state.PacksLeft = 3;
    f.state.BlockIndex = 7;
    f.state.NextByte = 2;
    f.link.startWatchdog();
    f.clock.fire();
    // The whole log is compared: one message, then the close of the operation's own dialog, and
    // nothing else.
    QCOMPARE(f.windows.log, (QStringList{QStringLiteral("message 错误|没有连接编程器,通讯中断或设备超时"),
                                         QStringLiteral("close ") + dialog}));
    QVERIFY(!f.clock.armed);
    QVERIFY(!f.state.AwaitingReply);
    for (const OperationInfo &info : kOperations)
        QVERIFY(!(f.state.*(info.flag)));
    QCOMPARE(int(f.state.PacksLeft), 0);
    QCOMPARE(f.state.BlockIndex, 0);
    QCOMPARE(f.state.NextByte, 0);
}

void TestLink::watchdogEndsTheFirstWaitingOperation()
{
    // Only one operation waits at a time; were more flags set, the first in
    // the dispatch order is the one that ends, and every flag is cleared.
    LinkFixture f;
    f.windows.onClose = nullptr;
    f.state.AwaitingReply = true;
    setAllFlags(f.state, true);
    f.link.startWatchdog();
    f.clock.fire();
    // mid(1) skips the message; a single close must remain although seven flags were set.
    QCOMPARE(f.windows.log.mid(1), QStringList{"close Erase"});
    QCOMPARE(f.events.outcomes.size(), std::size_t(1));
    QCOMPARE(int(f.events.outcomes.front().operation), int(Operation::Erase));
    for (const OperationInfo &info : kOperations)
        QVERIFY(!(f.state.*(info.flag)));
}

void TestLink::watchdogIsHarmlessWhenIdle()
{
    LinkFixture f;
    f.state.Reading = true; // a flag without AwaitingReply does not count
    f.state.BlockIndex = 5;
    f.link.startWatchdog();
    f.clock.fire();
    QVERIFY(f.windows.log.isEmpty());
    QVERIFY(f.clock.armed); // it stays armed and keeps doing nothing
    QCOMPARE(f.state.BlockIndex, 5);
}

void TestLink::lateReplyWhileWatchdogMessageIsOpenIsDropped()
{
    LinkFixture f;
    int calls = 0;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *, int) { ++calls; });
    f.link.setAwaiting(Operation::Read, true);
    f.windows.onMessage = [&](const RecordingWindows::Message &) {
        // A whole reply with a matching sum (4 and zeros add up to 0x0004), so it is the ended
        // wait that turns it away and not a bad pack.
        f.port.receive({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
    };
    f.link.startWatchdog();
    f.clock.fire();
    // The operation has ended before its message shows: a reply that comes
    // while the box is open answers nothing.
    QCOMPARE(calls, 0);
    QVERIFY(!f.state.AwaitingReply);
}

void TestLink::openComWaitsThenRaisesLinesThenEnablesCommands()
{
    LinkFixture f;
    QStringList events;
    f.port.events = &events;
    f.clock.events = &events;
    f.link.openPortNumber(3);
    QCOMPARE(f.state.PortName, QStringLiteral("COM3"));
    QVERIFY(f.state.PortOpen);
    QCOMPARE(events, (QStringList{"open COM3", "wait 1000", "dtr 1", "rts 1", "wait 3000"}));
    QVERIFY(f.port.dtr && f.port.rts);
    // The commands are not part of the event list, so this shows that they are enabled in the end,
    // not at what moment.
    for (Command c : {Command::Read, Command::Program, Command::Erase, Command::Verify, Command::BlankCheck, Command::Register})
        QVERIFY2(f.windows.commands[c], qPrintable(commandName(c)));
    QVERIFY(f.windows.messages.empty());
}

void TestLink::openComFailureReportsAndKeepsCommands()
{
    LinkFixture f;
    f.port.unavailable = {QStringLiteral("COM5")};
    f.link.openPortNumber(5);
    QVERIFY(!f.state.PortOpen);
    QCOMPARE(f.state.PortName, QStringLiteral("COM5"));
    QVERIFY(f.clock.waits.empty());
    // No entry at all, which differs from entries set to false: a failed open neither enables nor
    // disables a command.
    QVERIFY(f.windows.commands.empty());
    QCOMPARE(f.windows.lastMessage().caption, QStringLiteral("错误"));
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("串口被占用或没有此串口"));
}

// Refused DTR and RTS lines do not fail the open: the port stays open, no message appears and Read
// is enabled.
void TestLink::openComSurvivesRefusedModemLines()
{
    LinkFixture f;
    f.port.refuseModemLines = true;
    f.link.openPortNumber(1);
    QVERIFY(f.state.PortOpen);
    QVERIFY(f.windows.messages.empty());
    QVERIFY(f.windows.commands[Command::Read]);
}

void TestLink::choosingTheOpenPortReopensIt()
{
    LinkFixture f;
    f.link.openPortNumber(2);
    QStringList events;
    f.port.events = &events;
    f.clock.events = &events;
    f.link.openPortNumber(2);
    // Choosing the same number again is not skipped: the port is closed first, and both settling
    // waits run anew.
    QCOMPARE(events, (QStringList{"close", "open COM2", "wait 1000", "dtr 1", "rts 1", "wait 3000"}));
    QVERIFY(f.state.PortOpen);
}

void TestLink::switchingToAMissingPortClosesTheOldOne()
{
    LinkFixture f;
    f.link.openPortNumber(1);
    f.port.unavailable = {QStringLiteral("COM4")};
    f.link.openPortNumber(4);
    // The old port is closed although the new one cannot be opened, so no port is left open, and
    // PortName holds the one that failed.
    QVERIFY(!f.port.isOpen);
    QVERIFY(!f.state.PortOpen);
    QCOMPARE(f.state.PortName, QStringLiteral("COM4"));
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("串口被占用或没有此串口"));
    // The commands stay as the earlier open left them.
    QVERIFY(f.windows.commands[Command::Read]);
}

void TestLink::lostPortEndsTheWaitingOperationAtOnce()
{
    LinkFixture f;
    f.link.openPortNumber(1);
    f.link.setAwaiting(Operation::Read, true);
    f.link.startWatchdog();
    f.port.receive({4, 1, 2}); // part of a reply, then the adapter is pulled
    // Attached to the port only, which is why the waits of the later reopen are missing from the
    // list below.
    QStringList events;
    f.port.events = &events;
    f.port.lose();
    QVERIFY(!f.state.PortOpen);
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - 2),
             (QStringList{QStringLiteral("message 错误|没有连接编程器,通讯中断或设备超时"), QStringLiteral("close Read")}));
    QVERIFY(!f.clock.armed);
    QVERIFY(!f.state.AwaitingReply && !f.state.Reading);
    // Choosing the port again opens it without closing it first, and the
    // half reply from before is gone.
    f.link.openPortNumber(1);
    // A lost port counts as closed already, so no "close" stands between "lost" and "open COM1".
    QCOMPARE(events, (QStringList{"lost", "open COM1", "dtr 1", "rts 1"}));
    QVERIFY(f.state.PortOpen);
    int replies = 0;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *data, int count) {
        // Were the old 4, 1, 2 still in front, the second byte would be 1 rather than 0x11 and the
        // count would stay 0.
        replies += count == 12 && data[1] == 0x11;
    });
    f.link.setAwaiting(Operation::Read, true);
    f.link.sendRequest();
    f.port.receive({4, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x15});
    QCOMPARE(replies, 1);
}

void TestLink::lostPortWhileIdleOnlyClosesIt()
{
    LinkFixture f;
    f.link.openPortNumber(1);
    // Opening may log entries of its own, so the log is compared with what it held just before the
    // loss.
    const QStringList before = f.windows.log;
    f.port.lose();
    QVERIFY(!f.state.PortOpen);
    QCOMPARE(f.windows.log, before);
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
