// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

// Progress of several boxes, on standard error so that standard output
// holds only the report.
//
// On a terminal each box has a live bar on a line of its own, fitted to the
// terminal's width (as it is at each redraw) and redrawn at most ten times
// a second: the port (cut
// from the left when long), the step, the bar, the bytes done, the time
// spent on the step and the time left; at the end each line says ok or
// failed; a box that has not begun a step (its port is opening, or did not
// open) shows the command and no bar. Notes written while the bars show
// stand above them. Elsewhere (a pipe, a file) a plain
// line is printed each time a box passes another tenth of its step.
class ProgressDisplay {
public:
    ProgressDisplay(const QStringList &labels, const QString &command, bool terminal, std::FILE *out,
                    int width = 80);

    void update(int box, const QString &step, int position, int maximum);
    // Draws the bars once more, each marked ok or failed.
    void finish(const std::vector<bool> &succeeded);
    // Takes the bars off the terminal, for lines that say the same in
    // their place.
    void clear();
    // A note for the operator ("zazovod-cli: message") during the run. On a
    // terminal it goes above the bars, which are drawn again below it, so
    // that no redraw writes over it, however many lines it wraps into.
    void note(const QString &message);

    // The columns of the terminal on `fd`: its window size, else $COLUMNS,
    // else 80.
    static int terminalWidth(int fd);

    // One bar's line as drawn on a terminal `width` columns wide.
    struct BarState {
        QString label;
        QString step;
        int position = 0;
        int maximum = 0;
        qint64 elapsedMs = 0;
        int ended = -1; // -1 running, 0 failed, 1 ok
    };
    static QString terminalLine(const BarState &bar, int width);

private:
    struct Bar {
        BarState state;
        QElapsedTimer clock; // since the step began
        int tenthsPrinted = -1;
    };
    void redraw();
    BarState stateOf(const Bar &bar) const;

    std::vector<Bar> m_bars;
    bool m_terminal;
    std::FILE *m_out;
    int m_width;
    bool m_drawn = false;
    QElapsedTimer m_sinceRedraw;
};
