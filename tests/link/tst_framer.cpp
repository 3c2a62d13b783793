#include "LinkFixture.h"

#include <QTest>

// The replies handed to the waiting handler for a sequence of reads and
// silences on the line.
class TestFramer : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void pendingBytesOfAnOldExchangeAreForgotten();
    void classicBurstsDeliverEverythingAtTheSilence();
};

using Frame = FakeSerialPort::Frame;
using Frames = std::vector<Frame>;
Q_DECLARE_METATYPE(Frames)

namespace {
// An empty frame in the input stands for a silence of more than 100 ms.
const Frame kSilence{};
Frame block(std::uint8_t first = 4)
{
    return {first, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0};
}
Frame part(const Frame &f, int from, int to)
{
    return Frame(f.begin() + from, f.begin() + to);
}
Frame join(const Frame &a, const Frame &b)
{
    Frame r = a;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}
} // namespace

void TestFramer::replies_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<Frames>("input");
    QTest::addColumn<Frames>("delivered");
    const int read = int(Operation::Read);
    QTest::newRow("whole block at once") << read << Frames{block()} << Frames{block()};
    QTest::newRow("block split by a pause") << read << Frames{part(block(), 0, 5), kSilence, part(block(), 5, 12)} << Frames{block()};
    QTest::newRow("block in single bytes") << read
        << [] { Frames fs; for (std::uint8_t b : block()) fs.push_back({b}); return fs; }() << Frames{block()};
    QTest::newRow("two replies in one read") << read << Frames{join(block(), block(9))} << Frames{block()};
    QTest::newRow("one-byte error code") << read << Frames{{13}, kSilence} << Frames{{13}};
    QTest::newRow("error code waits for its burst") << read << Frames{{13}} << Frames{};
    QTest::newRow("error burst of full length") << read << Frames{block(13)} << Frames{block(13)};
    QTest::newRow("long error burst is cut") << read << Frames{join(block(13), {1, 2})} << Frames{block(13)};
    QTest::newRow("status byte") << int(Operation::Write) << Frames{{11}} << Frames{{11}};
    QTest::newRow("status byte with surplus") << int(Operation::Write) << Frames{{16, 16, 16}} << Frames{{16}};
    QTest::newRow("register reply") << int(Operation::RegRead) << Frames{{6, 0x8C}} << Frames{{6, 0x8C}};
    QTest::newRow("register reply split") << int(Operation::RegRead) << Frames{{6}, kSilence, {0x8C, 7}} << Frames{{6, 0x8C}};
    QTest::newRow("register failure byte") << int(Operation::RegRead) << Frames{{15}, kSilence} << Frames{{15}};
    QTest::newRow("silence alone") << read << Frames{kSilence} << Frames{};
}

void TestFramer::replies()
{
    QFETCH(int, op);
    QFETCH(Frames, input);
    QFETCH(Frames, delivered);
    LinkFixture f;
    Frames seen;
    // The handler keeps waiting, so that later bytes would be delivered too.
    f.link.setReplyHandler(Operation(op), [&](const std::uint8_t *data, int count) {
        seen.emplace_back(data, data + count);
    });
    f.link.setAwaiting(Operation(op), true);
    for (const Frame &chunk : input) {
        if (chunk.empty())
            f.port.silence();
        else
            f.port.receive(chunk);
        if (!seen.empty())
            break; // the operation would have moved on after its reply
    }
    QCOMPARE(seen, delivered);
}

void TestFramer::pendingBytesOfAnOldExchangeAreForgotten()
{
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    Frames seen;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *data, int count) { seen.emplace_back(data, data + count); });
    f.link.setAwaiting(Operation::Read, true);
    f.port.receive(part(block(), 0, 6)); // cut short, then the watchdog ends the read
    f.link.InitData2();
    f.port.receive(part(block(), 6, 12)); // arrives while nothing waits: dropped
    f.link.setAwaiting(Operation::Read, true);
    f.link.SendPack(); // a new request
    f.port.receive(block(0x04));
    QCOMPARE(seen, Frames{block()});
}

void TestFramer::classicBurstsDeliverEverythingAtTheSilence()
{
    LinkFixture f;
    f.link.setClassicBursts(true);
    Frames seen;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *data, int count) { seen.emplace_back(data, data + count); });
    f.link.setAwaiting(Operation::Read, true);
    f.port.receive(part(block(), 0, 7));
    f.port.receive(part(block(), 7, 12));
    QVERIFY(seen.empty());
    f.port.silence();
    QCOMPARE(seen, Frames{block()});
}

QTEST_GUILESS_MAIN(TestFramer)
#include "tst_framer.moc"
