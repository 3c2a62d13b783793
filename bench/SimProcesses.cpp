// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimProcesses.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {
[[noreturn]] void simProcessesFailed(const QString &why)
{
    std::fprintf(stderr, "zazovod-bench: %s\n", qPrintable(why));
    std::exit(1);
}

// The user and system CPU seconds of process `pid`, from /proc (fields 14
// and 15 of its stat line, after the command's name in parentheses).
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, utime field 14 and stime field 15.
    if (fields.size() < 13)
        return 0;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}
} // namespace

SimProcesses::~SimProcesses()
{
    for (const std::unique_ptr<QProcess> &process : m_processes) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
    }
}

void SimProcesses::start(int count, const QStringList &options, const QString &folder)
{
    for (int i = 0; i < count; ++i) {
        const QString link = QStringLiteral("%1/box%2").arg(folder).arg(i + 1);
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), options + QStringList{link});
        // It prints its pseudo-terminal's path once the link is in place.
        if (!process->waitForStarted())
            simProcessesFailed(QStringLiteral("%1 does not start").arg(QStringLiteral(ZAZOVOD_SIM_PROGRAM)));
        while (!process->canReadLine()) {
            if (!process->waitForReadyRead(10000))
                simProcessesFailed(QStringLiteral("zazovod-sim %1 did not give its pseudo-terminal").arg(i + 1));
        }
        process->readLine();
        m_ports << link;
        m_processes.push_back(std::move(process));
    }
}

double SimProcesses::cpuSeconds() const
{
    double seconds = 0;
    for (const std::unique_ptr<QProcess> &process : m_processes)
        seconds += processCpuSeconds(process->processId());
    return seconds;
}
