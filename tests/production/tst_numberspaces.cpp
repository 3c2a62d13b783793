// SPDX-License-Identifier: GPL-3.0-or-later
// What a field's numbers meet: the lowest number two runs of numbers (a
// start, an end and a step each) share, and which recorded spaces a field
// must not give again.

#include "production/NumberSpaces.h"

#include <QTest>

#include <limits>

// Two table-driven tests pin down when numbers collide. One gives two runs to the free function
// firstShared and compares the lowest common number, or its absence, in both argument orders. The
// other builds a SerialField, turns it into a number space together with its product and the job's
// field names, and asks whether a recorded space name counts against it. The rows hold no state
// between them. The optional is declared as a metatype here so that it can be a column of the
// first table.
Q_DECLARE_METATYPE(std::optional<std::uint64_t>)

namespace {
// 2^64 - 1 divides by both 3 and 5, so kTop / 3 and kTop / 5 below are exact steps.
constexpr quint64 kTop = std::numeric_limits<quint64>::max();
}

class TestNumberSpaces : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row.
    void firstShared_data();
    void firstShared();
    void recordedAgainst_data();
    void recordedAgainst();
};

void TestNumberSpaces::firstShared_data()
{
    // The values streamed into a row must have exactly the column's type, hence the quint64 casts
    // on plain literals.
    QTest::addColumn<quint64>("aFirst");
    QTest::addColumn<quint64>("aLast");
    QTest::addColumn<quint64>("aStep");
    QTest::addColumn<quint64>("bFirst");
    QTest::addColumn<quint64>("bLast");
    QTest::addColumn<quint64>("bStep");
    QTest::addColumn<std::optional<std::uint64_t>>("shared");
    // An empty optional stands for two runs without a common number.
    const std::optional<std::uint64_t> none;
    QTest::newRow("one after the other") << quint64(1000) << quint64(1999) << quint64(1) << quint64(1500)
                                         << quint64(1500) << quint64(1) << std::optional<std::uint64_t>(1500);
    QTest::newRow("the other begins below") << quint64(1000) << quint64(1999) << quint64(1) << quint64(10)
                                            << quint64(1200) << quint64(1) << std::optional<std::uint64_t>(1000);
    QTest::newRow("apart") << quint64(1000) << quint64(1999) << quint64(1) << quint64(2000) << quint64(2999)
                           << quint64(1) << none;
    // Both ends belong to their runs, so 1999 is shared.
    QTest::newRow("touching at the end") << quint64(1000) << quint64(1999) << quint64(1) << quint64(1999)
                                         << quint64(2999) << quint64(1) << std::optional<std::uint64_t>(1999);
    // With step 2 on both sides, an even and an odd start never meet, although the ranges overlap.
    QTest::newRow("two network ports, even and odd")
        << quint64(0x001122000000) << quint64(0x001122FFFFFF) << quint64(2) << quint64(0x001122000001)
        << quint64(0x001122000101) << quint64(2) << none;
    QTest::newRow("steps of 2 and 3") << quint64(0) << quint64(100) << quint64(2) << quint64(1) << quint64(100)
                                      << quint64(3) << std::optional<std::uint64_t>(4);
    // 1, 5, 9 meets 3, 9: the starts differ by 2, a multiple of the steps' common divisor 2.
    QTest::newRow("steps of 4 and 6") << quint64(1) << quint64(100) << quint64(4) << quint64(3) << quint64(100)
                                      << quint64(6) << std::optional<std::uint64_t>(9);
    // The starts differ by 3, which the common divisor 2 does not divide, so no length of run
    // would help.
    QTest::newRow("steps of 4 and 6, never")
        << quint64(0) << quint64(100) << quint64(4) << quint64(3) << quint64(100) << quint64(6) << none;
    // 0, 4, 8 and 6, 12 would first meet at 12, but the first run ends at 11.
    QTest::newRow("the shared number past the end")
        << quint64(0) << quint64(11) << quint64(4) << quint64(6) << quint64(100) << quint64(6) << none;
    QTest::newRow("a step beyond the other run") << quint64(5) << quint64(5) << quint64(1000) << quint64(0)
                                                 << quint64(10) << quint64(5) << std::optional<std::uint64_t>(5);
    // The first run holds kTop - 9, - 6, - 3 and kTop; the second begins at kTop - 4. Stepping
    // past the end here would wrap round to small numbers.
    QTest::newRow("at the top of 64 bits")
        << kTop - 9 << kTop << quint64(3) << kTop - 4 << kTop << quint64(1) << std::optional<std::uint64_t>(kTop - 3);
    QTest::newRow("wide steps at the top")
        << quint64(0) << kTop << kTop / 3 << quint64(0) << kTop << kTop / 5 << std::optional<std::uint64_t>(0);
    // The steps' common divisor is kTop / 15, far more than the starts' difference of 1. Products
    // of such steps do not fit in 64 bits.
    QTest::newRow("wide steps at the top, apart")
        << quint64(1) << kTop << kTop / 3 << quint64(2) << kTop << kTop / 5 << none;
}

void TestNumberSpaces::firstShared()
{
    QFETCH(quint64, aFirst);
    QFETCH(quint64, aLast);
    QFETCH(quint64, aStep);
    QFETCH(quint64, bFirst);
    QFETCH(quint64, bLast);
    QFETCH(quint64, bStep);
    QFETCH(std::optional<std::uint64_t>, shared);
    const NumberRun a{aFirst, aLast, aStep};
    const NumberRun b{bFirst, bLast, bStep};
    // The leading :: is needed: inside the class the plain name finds the test slot instead of the
    // function under test.
    QCOMPARE(::firstShared(a, b), shared);
    // The answer must not depend on which run comes first.
    QCOMPARE(::firstShared(b, a), shared);
}

void TestNumberSpaces::recordedAgainst_data()
{
    QTest::addColumn<bool>("mac");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("job"); // the job's numbered fields
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("against");
    const QStringList one{"serial"};
    QTest::newRow("every MAC address") << true << "a"
                                       << "eth1" << QStringList{"eth1"} << "mac" << true;
    // The format decides, not the name: a field called "mac" in Mac format does not meet serial
    // numbers recorded under that name.
    QTest::newRow("a MAC field and serial numbers") << true << "a"
                                                    << "mac" << QStringList{"mac"} << "serial:a/mac" << false;
    QTest::newRow("its own numbers") << false << "a"
                                     << "serial" << one << "serial:a/serial" << true;
    // "sn" is not among the job's fields, so its numbers still count against "serial"; in the next
    // row "board" is a present field and keeps its own.
    QTest::newRow("a name the job no longer has") << false << "a"
                                                  << "serial" << one << "serial:a/sn" << true;
    QTest::newRow("another field of the job")
        << false << "a"
        << "serial" << QStringList{"serial", "board"} << "serial:a/board" << false;
    QTest::newRow("another product") << false << "a"
                                     << "serial" << one << "serial:b/serial" << false;
    // The product must match up to the slash, not just as a prefix.
    QTest::newRow("a product that begins as its own") << false << "a"
                                                      << "serial" << one << "serial:ab/serial" << false;
    QTest::newRow("a product with a slash") << false << "a/b"
                                            << "serial" << one << "serial:a/b/serial" << true;
    // What follows "serial:a/" is "b/serial", which is no field of the job either, yet it must not
    // be taken for a lost name of product "a".
    QTest::newRow("a product that ends in its own") << false << "a"
                                                    << "serial" << one << "serial:a/b/serial" << false;
    QTest::newRow("no product") << false << ""
                                << "serial" << one << "serial:/serial" << true;
    QTest::newRow("MAC addresses") << false << "a"
                                   << "serial" << one << "mac" << false;
}

void TestNumberSpaces::recordedAgainst()
{
    QFETCH(bool, mac);
    QFETCH(QString, product);
    QFETCH(QString, name);
    QFETCH(QStringList, job);
    QFETCH(QString, recorded);
    QFETCH(bool, against);
    SerialField field;
    field.format = mac ? SerialFormat::Mac : SerialFormat::Decimal;
    field.width = mac ? 6 : 8;
    field.name = name;
    QCOMPARE(::recordedAgainst(numberSpaceOf(field, product, job), recorded), against);
}

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestNumberSpaces)
#include "tst_numberspaces.moc"
