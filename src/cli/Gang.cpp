/*
 * Runs several boxes side by side and waits for them in a local event loop. After the boxes are
 * added, run() takes them all through at once, or open() returns those that opened, for runChips()
 * to work on. Each wait counts callbacks down and quits the loop at zero. A signal noted by
 * interrupt() later outranks the boxes' own statuses in exitStatus().
 */
#include "cli/Gang.h"

#include <QEventLoop>

#include <algorithm>

BoxRun &Gang::add(const BoxJob &job)
{
    // Each box has its own heap allocation, so the returned reference stays valid when the vector
    // grows.
    m_boxes.push_back(std::make_unique<BoxRun>(job));
    return *m_boxes.back();
}

bool Gang::loadFile(const QString &path, QString *message)
{
    // all_of stops at the first box that fails, so later boxes are not loaded.
    return std::all_of(m_boxes.begin(), m_boxes.end(),
                       [&](const std::unique_ptr<BoxRun> &box) { return box->loadFile(path, message); });
}

void Gang::run()
{
    QEventLoop loop;
    std::size_t running = m_boxes.size();
    for (const std::unique_ptr<BoxRun> &box : m_boxes) {
        box->start([&] {
            if (--running == 0)
                loop.quit();
        });
    }
    // Every box reports its end from the event loop, never from start().
    if (running > 0)
        loop.exec();
}

std::vector<BoxRun *> Gang::open()
{
    QEventLoop loop;
    std::size_t opening = m_boxes.size();
    std::vector<bool> opened(m_boxes.size(), false);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        // The index is captured by value because the loop variable moves on before the callback
        // comes.
        m_boxes[i]->open([&, i](bool ok) {
            opened[i] = ok;
            if (--opening == 0)
                loop.quit();
        });
    }
    if (opening > 0)
        loop.exec();
    std::vector<BoxRun *> ready;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (opened[i])
            ready.push_back(m_boxes[i].get());
    }
    return ready;
}

void Gang::runChips(const std::vector<BoxRun *> &boxes)
{
    QEventLoop loop;
    std::size_t running = boxes.size();
    for (BoxRun *box : boxes) {
        box->runChip([&] {
            if (--running == 0)
                loop.quit();
        });
    }
    // With no boxes no callback would ever quit the loop, and exec() would wait forever.
    if (running > 0)
        loop.exec();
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
    // The first signal decides the exit status; repeated ones still reach the boxes.
    if (m_signal == 0)
        m_signal = signalNumber;
    for (const std::unique_ptr<BoxRun> &box : m_boxes)
        box->interrupt();
}

int Gang::exitStatus() const
{
    // The shell's convention: SIGINT, number 2, gives 130.
    if (m_signal != 0)
        return 128 + m_signal;
    int worst = ExitStatus::Ok;
    for (const std::unique_ptr<BoxRun> &box : m_boxes)
        worst = std::max(worst, box->report().status);
    return worst;
}
