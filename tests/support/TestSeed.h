// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRandomGenerator>
#include <QTest>
#include <QtGlobal>

#include <optional>

// The seed of a test that draws at random. ZAZOVOD_TEST_SEED, when set to a
// number, is the seed (to replay a failure); otherwise the test's own fixed
// seed, or a fresh one when it has none. A test function that fails says
// which seed it ran with as it ends.
class TestSeed {
public:
    explicit TestSeed(std::optional<quint32> fixed = std::nullopt)
        : m_seed(chosen(fixed))
    {
        qInfo("seed %u", m_seed);
    }
    ~TestSeed()
    {
        if (QTest::currentTestFailed())
            qWarning("failed with seed %u; ZAZOVOD_TEST_SEED=%u runs it again", m_seed, m_seed);
    }
    TestSeed(const TestSeed &) = delete;
    TestSeed &operator=(const TestSeed &) = delete;

    quint32 value() const { return m_seed; }

private:
    static quint32 chosen(std::optional<quint32> fixed)
    {
        bool isNumber = false;
        const quint32 given = qEnvironmentVariable("ZAZOVOD_TEST_SEED").toUInt(&isNumber);
        if (isNumber)
            return given;
        return fixed ? *fixed : QRandomGenerator::global()->generate();
    }

    quint32 m_seed;
};
