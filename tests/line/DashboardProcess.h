// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// zazovod-line as a child process: started on a free port (or where the
// test says), it is ready once it has said where it serves.
struct DashboardProcess {
    QProcess process;
    QString err;  // what it wrote to standard error so far
    QString base; // "http://127.0.0.1:PORT"

    // Starts it with `arguments` and `environment`; false when it ended, or
    // did not say where it serves in time.
    bool start(const QStringList &arguments, const QProcessEnvironment &environment = systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZAZOVOD_LINE_PROGRAM), arguments);
        if (!process.waitForStarted())
            return false;
        static const QRegularExpression kServing(QStringLiteral("serving the dashboard on (http://\\S+)/"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            readWhatCame();
            const QRegularExpressionMatch match = kServing.match(err);
            if (match.hasMatch()) {
                base = match.captured(1);
                return true;
            }
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
        }
        return false;
    }

    // Runs it to its end (a refusal at start); its exit status, -1 when it
    // did not end in time.
    int runToEnd(const QStringList &arguments, const QProcessEnvironment &environment = systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZAZOVOD_LINE_PROGRAM), arguments);
        if (!process.waitForFinished(60000))
            return -1;
        readWhatCame();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    void readWhatCame()
    {
        err += QString::fromLocal8Bit(process.readAllStandardError());
        err += QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    static QProcessEnvironment systemEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        return environment;
    }

    ~DashboardProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
};
