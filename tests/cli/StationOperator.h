// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliProcess.h"

#include "sim/PseudoTerminal.h"

#include <QElapsedTimer>

#include <unistd.h>

// An operator at a station: zazovod-cli reads its answers from a terminal
// the test types on (or from a pipe, whose end the test can close), and
// the test reads its standard error for the questions as they come.
struct StationOperator {
    PseudoTerminal terminal;
    CliChild cli;
    bool onTerminal = true;
    QString err;    // standard error so far
    QByteArray out; // standard output so far

    bool start(const QStringList &arguments, const QString &config)
    {
        QString error;
        if (onTerminal && !terminal.open(&error))
            return false;
        if (onTerminal)
            cli.process.setStandardInputFile(terminal.path());
        else
            cli.keepsInputOpen = true;
        cli.start(arguments, config);
        return cli.process.state() != QProcess::NotRunning;
    }
    // The input ends (the pipe's only writer closes it).
    void endInput() { cli.process.closeWriteChannel(); }
    void readWhatCame()
    {
        err += QString::fromLocal8Bit(cli.process.readAllStandardError());
        out += cli.process.readAllStandardOutput();
    }
    int questions() const { return static_cast<int>(err.count(QStringLiteral("press Enter"))); }
    // Waits until the station has asked `count` questions in all.
    bool waitForQuestion(int count)
    {
        QElapsedTimer waited;
        waited.start();
        for (readWhatCame(); questions() < count; readWhatCame()) {
            if (cli.process.state() == QProcess::NotRunning || waited.elapsed() > 60000)
                return false;
            cli.process.waitForReadyRead(100);
        }
        return true;
    }
    bool type(const QByteArray &keys)
    {
        if (!onTerminal)
            return cli.process.write(keys) == keys.size() && cli.process.waitForBytesWritten();
        return ::write(terminal.masterFd(), keys.constData(), static_cast<size_t>(keys.size())) == keys.size();
    }
    CliResult finish()
    {
        readWhatCame();
        CliResult run = cli.finish();
        run.err.prepend(err);
        run.out.prepend(out);
        return run;
    }
};
