#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

// Progress of several boxes on standard output. On a terminal each box has
// a live bar on a line of its own, redrawn at most ten times a second;
// elsewhere (a pipe, a file) a plain line is printed each time a box passes
// another tenth of its step.
class ProgressDisplay {
public:
    ProgressDisplay(const QStringList &labels, bool terminal, std::FILE *out = stdout);

    void update(int box, const QString &step, int position, int maximum);
    // Draws the last state once more (the bars end where the boxes ended).
    void finish();

private:
    struct Bar {
        QString label;
        QString step;
        int position = 0;
        int maximum = 0;
        int tenthsPrinted = -1;
    };
    void redraw();
    QString barLine(const Bar &bar) const;

    std::vector<Bar> m_bars;
    bool m_terminal;
    std::FILE *m_out;
    bool m_drawn = false;
    QElapsedTimer m_sinceRedraw;
};
