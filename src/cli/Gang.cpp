#include "cli/Gang.h"

#include <QEventLoop>

#include <algorithm>

BoxRun &Gang::add(const BoxJob &job)
{
    m_boxes.push_back(std::make_unique<BoxRun>(job));
    return *m_boxes.back();
}

bool Gang::loadFile(const QString &path, QString *message)
{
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
        box->interrupt();
}

int Gang::exitStatus() const
{
    if (m_signal != 0)
        return 128 + m_signal;
    int worst = ExitStatus::Ok;
    for (const std::unique_ptr<BoxRun> &box : m_boxes)
        worst = std::max(worst, box->report().status);
    return worst;
}
