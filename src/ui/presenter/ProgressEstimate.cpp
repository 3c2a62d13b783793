// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/ProgressEstimate.h"

#include "texts/WindowTexts.h"

#include <algorithm>

namespace {
// Samples closer together than this are merged, so that a read of 8192
// blocks keeps a hundred samples in its window, not a thousand.
constexpr std::int64_t kSampleSpacingMs = 50;

// "0:21", "12:05"; whole seconds, rounded up, so that the last second
// left reads 0:01 and not 0:00.
QString minutesAndSeconds(std::int64_t ms)
{
    const std::int64_t seconds = (std::max<std::int64_t>(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

void ProgressEstimate::start(int total, std::int64_t nowMs)
{
    m_total = std::max(total, 0);
    m_samples.clear();
    m_samples.push_back({nowMs, 0});
}

void ProgressEstimate::progressed(int position, std::int64_t nowMs)
{
    if (m_samples.empty() || nowMs < m_samples.back().ms)
        return;
    const Sample sample{nowMs, std::clamp(position, 0, m_total)};
    if (m_samples.size() > 1 && sample.ms - m_samples[m_samples.size() - 2].ms < kSampleSpacingMs)
        m_samples.back() = sample;
    else
        m_samples.push_back(sample);
    // The oldest sample kept is the last one at or before the window's start.
    while (m_samples.size() > 2 && m_samples[1].ms <= nowMs - kRateWindowMs)
        m_samples.pop_front();
}

int ProgressEstimate::done() const
{
    return m_samples.empty() ? 0 : m_samples.back().position;
}

int ProgressEstimate::percent() const
{
    if (m_total == 0)
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(done()) * 100 / m_total);
}

std::optional<std::int64_t> ProgressEstimate::millisecondsLeft() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample &from = m_samples.front();
    const Sample &to = m_samples.back();
    const std::int64_t elapsed = to.ms - from.ms;
    const std::int64_t bytes = to.position - from.position;
    if (elapsed < kFirstEstimateMs || bytes <= 0)
        return std::nullopt;
    return (static_cast<std::int64_t>(m_total - to.position) * elapsed + bytes - 1) / bytes;
}

QString progressLine(const ProgressEstimate &estimate)
{
    const QString percent = QString::number(estimate.percent());
    const QString done = QString::number(estimate.done());
    const QString total = QString::number(estimate.total());
    if (const auto left = estimate.millisecondsLeft())
        return Text(WindowText::ProgressWithTimeLeft).arg(percent, done, total, minutesAndSeconds(*left));
    return Text(WindowText::ProgressDone).arg(percent, done, total);
}
