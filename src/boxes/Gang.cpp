// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/Gang.h"

#include <QEventLoop>

#include <algorithm>
#include <functional>

BoxRun &Gang::add(const BoxJob &job)
{
    m_boxes.push_back(std::make_unique<BoxRun>(job, m_sentences));
    return *m_boxes.back();
}

namespace {
// Begins `count` things at once (`begin(i, done)`, each calling `done` once
// from the event loop when it ends) and runs the event loop until all have.
template <typename Begin>
void untilAllDone(std::size_t count, Begin begin)
{
    QEventLoop loop;
    std::size_t running = count;
    for (std::size_t i = 0; i < count; ++i) {
        begin(i, [&] {
            if (--running == 0)
                loop.quit();
        });
    }
    // Every box reports its end from the event loop, never from the call
    // that began it.
    if (running > 0)
        loop.exec();
}
} // namespace

void Gang::run()
{
    untilAllDone(m_boxes.size(), [this](std::size_t i, std::function<void()> done) {
        m_boxes[i]->start(std::move(done));
    });
}

std::vector<BoxRun *> Gang::open()
{
    std::vector<BoxRun *> all;
    for (const std::unique_ptr<BoxRun> &box : m_boxes)
        all.push_back(box.get());
    return open(all);
}

std::vector<BoxRun *> Gang::open(const std::vector<BoxRun *> &boxes)
{
    std::vector<bool> opened(boxes.size(), false);
    untilAllDone(boxes.size(), [&boxes, &opened](std::size_t i, std::function<void()> done) {
        boxes[i]->open([&opened, i, done = std::move(done)](bool ok) {
            opened[i] = ok;
            done();
        });
    });
    std::vector<BoxRun *> ready;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (opened[i])
            ready.push_back(boxes[i]);
    }
    return ready;
}

std::vector<bool> Gang::peek(const std::vector<BoxRun *> &boxes, const std::vector<std::int32_t> &blocks)
{
    std::vector<bool> read(boxes.size(), false);
    untilAllDone(boxes.size(), [&boxes, &blocks, &read](std::size_t i, std::function<void()> done) {
        boxes[i]->peek(blocks, [&read, i, done = std::move(done)](bool ok) {
            read[i] = ok;
            done();
        });
    });
    return read;
}

void Gang::runChips(const std::vector<BoxRun *> &boxes)
{
    untilAllDone(boxes.size(), [&boxes](std::size_t i, std::function<void()> done) {
        boxes[i]->runChip(std::move(done));
    });
}

std::vector<BoxReport> Gang::reports() const
{
    std::vector<BoxReport> reports;
    for (const std::unique_ptr<BoxRun> &box : m_boxes)
        reports.push_back(box->report());
    return reports;
}

void Gang::interrupt(int signalNumber)
{
    if (m_signal == 0)
        m_signal = signalNumber;
    for (const std::unique_ptr<BoxRun> &box : m_boxes)
        box->interrupt(m_signal);
}

void Gang::stopAfterChips(int signalNumber)
{
    if (m_signal == 0)
        m_signal = signalNumber;
    for (const std::unique_ptr<BoxRun> &box : m_boxes) {
        if (box->isOpening())
            box->interrupt(m_signal);
    }
}
