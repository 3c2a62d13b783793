#include "cli/ProgressDisplay.h"

#include <algorithm>

namespace {
constexpr int kBarWidth = 30;
constexpr int kRedrawMs = 100;

int percent(int position, int maximum)
{
    return maximum > 0 ? static_cast<int>(100LL * std::clamp(position, 0, maximum) / maximum) : 0;
}
} // namespace

ProgressDisplay::ProgressDisplay(const QStringList &labels, bool terminal, std::FILE *out)
    : m_terminal(terminal), m_out(out)
{
    for (const QString &label : labels)
        m_bars.push_back({label, {}, 0, 0, -1});
}

void ProgressDisplay::update(int box, const QString &step, int position, int maximum)
{
    if (box < 0 || box >= static_cast<int>(m_bars.size()))
        return;
    Bar &bar = m_bars[static_cast<std::size_t>(box)];
    if (bar.step != step)
        bar.tenthsPrinted = -1;
    bar.step = step;
    bar.position = position;
    bar.maximum = maximum;
    if (m_terminal) {
        if (!m_sinceRedraw.isValid() || m_sinceRedraw.elapsed() >= kRedrawMs)
            redraw();
        return;
    }
    const int tenths = percent(position, maximum) / 10;
    if (tenths > bar.tenthsPrinted) {
        bar.tenthsPrinted = tenths;
        std::fprintf(m_out, "%s\n", qPrintable(barLine(bar)));
        std::fflush(m_out);
    }
}

void ProgressDisplay::finish()
{
    if (m_terminal && m_drawn)
        redraw();
}

void ProgressDisplay::redraw()
{
    m_sinceRedraw.start();
    QString text;
    if (m_drawn)
        text += QStringLiteral("\x1b[%1A").arg(m_bars.size()); // back to the first bar
    for (const Bar &bar : m_bars)
        text += QStringLiteral("\r\x1b[2K") + barLine(bar) + u'\n';
    m_drawn = true;
    std::fputs(text.toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
}

QString ProgressDisplay::barLine(const Bar &bar) const
{
    const int p = percent(bar.position, bar.maximum);
    if (!m_terminal)
        return QStringLiteral("%1 %2 %3%").arg(bar.label, bar.step).arg(p);
    const int filled = p * kBarWidth / 100;
    return QStringLiteral("%1 %2 [%3%4] %5%")
        .arg(bar.label, bar.step.leftJustified(9), QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
        .arg(p, 3);
}
