// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Paced zazovod-sim programs, each a process of its own on a
// pseudo-terminal of its own: the boxes of a bench whose own CPU time must
// not hold the simulators' (they cost what a real box's firmware costs, on
// another machine).
class SimProcesses {
public:
    SimProcesses() = default;
    ~SimProcesses();
    SimProcesses(const SimProcesses &) = delete;
    SimProcesses &operator=(const SimProcesses &) = delete;

    // Starts `count` simulators with `options`, each keeping a link to its
    // pseudo-terminal in `folder`; exits the bench when one does not start.
    void start(int count, const QStringList &options, const QString &folder);
    // Their links, the ports a station opens.
    const QStringList &ports() const { return m_ports; }
    // The CPU seconds (user and system) the simulators have used so far.
    double cpuSeconds() const;

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QStringList m_ports;
};
