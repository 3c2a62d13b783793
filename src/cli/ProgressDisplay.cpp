// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressDisplay.h"

#include "cli/CliPrint.h"

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {
constexpr int kRedrawMs = 100;
constexpr int kStepWidth = 7;   // "program", the longest step name
constexpr int kMinBarWidth = 10;

int percent(int position, int maximum)
{
    // Multiplies in 64 bits, since 100 times a position above some 21 million would overflow an
    // int. A maximum of 0 gives 0 rather than a division by zero.
    return maximum > 0 ? static_cast<int>(100LL * std::clamp(position, 0, maximum) / maximum) : 0;
}

QString minutesAndSeconds(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The end of a long text, marked as cut.
QString tail(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    // The mark takes one of the columns: "/dev/ttyUSB0" cut to 8 becomes "…ttyUSB0". With a single
    // column there is no room for it.
    return width <= 1 ? text.right(width) : QStringLiteral("…") + text.right(width - 1);
}
} // namespace

ProgressDisplay::ProgressDisplay(const QStringList &labels, const QString &command, bool terminal, std::FILE *out,
                                 int width)
    : m_terminal(terminal), m_out(out), m_width(width)
{
    for (const QString &label : labels) {
        Bar bar;
        bar.state.label = label;
        // Until the first update() the bar shows the command in place of a step.
        bar.state.step = command;
        m_bars.push_back(bar);
    }
}

int ProgressDisplay::terminalWidth(int fd)
{
#ifdef Q_OS_UNIX
    winsize size{};
    // A window size of 0 columns counts as unknown and falls through to COLUMNS.
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#else
    Q_UNUSED(fd);
#endif
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

void ProgressDisplay::update(int box, const QString &step, int position, int maximum)
{
    if (box < 0 || box >= static_cast<int>(m_bars.size()))
        return;
    Bar &bar = m_bars[static_cast<std::size_t>(box)];
    // The clock test matters for the first update: its step may bear the same name as the command
    // set by the constructor, and the clock must start all the same.
    if (bar.state.step != step || !bar.clock.isValid()) {
        bar.tenthsPrinted = -1;
        bar.clock.start();
    }
    bar.state.step = step;
    bar.state.position = position;
    bar.state.maximum = maximum;
    if (m_terminal) {
        // An update that comes too soon is not lost: its state is stored above and appears with
        // the next redraw, at the latest in finish().
        if (!m_sinceRedraw.isValid() || m_sinceRedraw.elapsed() >= kRedrawMs)
            redraw();
        return;
    }
    const int tenths = percent(position, maximum) / 10;
    // Starting from -1, a step prints a line at 0% too. A jump from 5% to 35% prints one line, not
    // three.
    if (tenths > bar.tenthsPrinted) {
        bar.tenthsPrinted = tenths;
        std::fprintf(m_out, "%s %s %d%% %d/%d B\n", qPrintable(bar.state.label), qPrintable(step),
                     percent(position, maximum), std::clamp(position, 0, std::max(maximum, 0)), maximum);
        std::fflush(m_out);
    }
}

void ProgressDisplay::finish(const std::vector<bool> &succeeded)
{
    if (!m_terminal)
        return;
    // update() does not clear this mark, so finish() belongs after the last update.
    for (std::size_t i = 0; i < m_bars.size() && i < succeeded.size(); ++i)
        m_bars[i].state.ended = succeeded[i] ? 1 : 0;
    redraw();
}

void ProgressDisplay::clear()
{
    if (!m_terminal || !m_drawn)
        return;
    // Up to the first bar, then everything below it goes.
    std::fprintf(m_out, "\x1b[%zuA\r\x1b[J", m_bars.size());
    std::fflush(m_out);
    m_drawn = false;
}

void ProgressDisplay::note(const QString &message)
{
    const bool wasDrawn = m_drawn;
    clear();
    printNote(m_out, message);
    if (wasDrawn)
        redraw();
}

ProgressDisplay::BarState ProgressDisplay::stateOf(const Bar &bar) const
{
    BarState state = bar.state;
    // The time is taken at each drawing, so every redraw also moves on the clocks of boxes that
    // sent no update.
    state.elapsedMs = bar.clock.isValid() ? bar.clock.elapsed() : 0;
    return state;
}

void ProgressDisplay::redraw()
{
    m_sinceRedraw.start();
#ifdef Q_OS_UNIX
    // The terminal may have been made narrower or wider since the last
    // redraw: the bars follow it.
    if (::isatty(::fileno(m_out)) == 1)
        m_width = terminalWidth(::fileno(m_out));
#endif
    QString text;
    if (m_drawn)
        text += QStringLiteral("\x1b[%1A").arg(m_bars.size()); // back to the first bar
    for (const Bar &bar : m_bars)
        text += QStringLiteral("\r\x1b[2K") + terminalLine(stateOf(bar), m_width) + u'\n';
    m_drawn = true;
    std::fputs(text.toUtf8().constData(), m_out);
    std::fflush(m_out);
}

QString ProgressDisplay::terminalLine(const BarState &bar, int width)
{
    // One column less than the terminal's: a line as wide as the terminal
    // would put the cursor past its edge on some terminals.
    const int usable = std::max(width - 1, 1);
    if (bar.maximum <= 0) {
        // No step under way: nothing to measure, the command and its state.
        const QString state = bar.ended < 0 ? QStringLiteral("starting")
                                            : (bar.ended ? QStringLiteral("ok") : QStringLiteral("failed"));
        const int labelWidth = std::max(4, usable - static_cast<int>(bar.step.size() + state.size()) - 2);
        return QStringLiteral("%1 %2 %3").arg(tail(bar.label, labelWidth), bar.step, state).left(usable);
    }
    const int p = percent(bar.position, bar.maximum);
    // What stands after the bar, most needed first: the percentage and how
    // the box ended always; the bytes, the time spent and the time left
    // while the terminal has room for them beside the shortest bar.
    const QString ended = bar.ended < 0 ? QString() : (bar.ended ? QStringLiteral(" ok") : QStringLiteral(" failed"));
    QStringList extras{
        QStringLiteral(" %1/%2 B").arg(std::clamp(bar.position, 0, std::max(bar.maximum, 0))).arg(bar.maximum),
        QStringLiteral(" ") + minutesAndSeconds(bar.elapsedMs)};
    if (bar.ended < 0 && bar.position > 0 && bar.position < bar.maximum) {
        const qint64 left = bar.elapsedMs * (bar.maximum - bar.position) / bar.position;
        extras << QStringLiteral(" left ") + minutesAndSeconds(left);
    }
    const auto fixedWidth = [](const QString &stats) { return kStepWidth + static_cast<int>(stats.size()) + 5; };
    QString stats = QStringLiteral("%1%").arg(p, 3);
    for (const QString &extra : extras) {
        if (fixedWidth(stats + extra + ended) + 4 + kMinBarWidth > usable)
            break;
        stats += extra;
    }
    stats += ended;
    // The line stays within the terminal (a wrapped line would break the
    // redraw): the label gives way first, then the bar.
    const int fixed = fixedWidth(stats); // spaces and brackets
    const int labelWidth = std::clamp(usable - fixed - kMinBarWidth, 4, std::max(4, usable / 3));
    const QString label = tail(bar.label, labelWidth);
    const int barWidth = std::max(usable - fixed - static_cast<int>(label.size()), 1);
    const int filled = p * barWidth / 100;
    const QString line = QStringLiteral("%1 %2 [%3%4] %5")
                             .arg(label, bar.step.leftJustified(kStepWidth), QString(filled, u'#'),
                                  QString(barWidth - filled, u'.'), stats);
    return line.left(usable);
}
