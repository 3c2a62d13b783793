// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/TypingDistance.h"

#include <algorithm>
#include <vector>

int typingDistance(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // d[i][j] is the distance between the first i letters of `a` and the first j of `b`. The extra
    // row and column stand for the empty prefix, reached by i deletions or j insertions.
    std::vector<std::vector<int>> d(static_cast<std::size_t>(n + 1), std::vector<int>(static_cast<std::size_t>(m + 1)));
    auto at = [&d](qsizetype i, qsizetype j) -> int & { return d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
    for (qsizetype i = 0; i <= n; ++i)
        at(i, 0) = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j)
        at(0, j) = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swapped pair costs one slip on top of the prefixes before it: "24C01" and "24C10"
            // are 1 apart, where two substitutions would make 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(n, m);
}

QStringList nearestNames(const QString &typed, const QStringList &names)
{
    const int allowed = typed.size() > 4 ? 2 : 1;
    QStringList nearest;
    // Distances are tried in rising order and the loop ends at the first that finds a name. Names
    // equally near are all returned, in the order of `names`.
    for (int distance = 0; distance <= allowed && nearest.isEmpty(); ++distance) {
        for (const QString &name : names) {
            if (typingDistance(typed.toLower(), name.toLower()) == distance)
                nearest << name;
        }
    }
    return nearest;
}
