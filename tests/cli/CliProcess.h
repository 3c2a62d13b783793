// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The base of a test class whose every test function starts in a fresh
// temporary folder; the programs keep their settings in its "config".
class CliTestCase : public QObject {
protected:
    void renewFolder()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    QString folder() const { return m_dir->path(); }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // `name` in the test folder for an argument "@name", else the argument.
    QStringList inFolder(QStringList arguments) const
    {
        for (QString &argument : arguments) {
            if (argument.startsWith(u'@'))
                argument = path(argument.mid(1));
        }
        return arguments;
    }
    QString config() const { return path(QStringLiteral("config")); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// zazovod-sim as a child process on a pseudo-terminal of its own, reached
// through a link in a test folder.
struct SimProcess {
    QProcess process;
    QString link;

    bool start(const QString &linkPath, const QStringList &options = {})
    {
        link = linkPath;
        process.start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), options + QStringList{linkPath});
        if (!process.waitForStarted())
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        return !process.readLine().trimmed().isEmpty();
    }

    // Stops it; its memory file (if any) is complete afterwards.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    ~SimProcess() { stop(); }
};

// What a run of zazovod-cli left behind.
struct CliResult {
    int status = -1;
    QByteArray out;
    QString err;
    qint64 milliseconds = 0;

    // The JSON output on standard output; empty when there is none.
    const QJsonObject output() const { return QJsonDocument::fromJson(out).object(); }
    // Its boxes.
    QJsonArray json() const { return output()[QStringLiteral("boxes")].toArray(); }
    // The object of a run on one box; empty when the output is not exactly one.
    const QJsonObject onlyBox() const
    {
        const QJsonArray boxes = json();
        return boxes.size() == 1 ? boxes[0].toObject() : QJsonObject();
    }
    // The refusal of a run that did not start: {reason, message}.
    const QJsonObject error() const { return output()[QStringLiteral("error")].toObject(); }
    QString text() const { return QString::fromLocal8Bit(out); }
};

// Every JSON output of the suite is checked against the schema the
// package ships: a run with --json or -j leaves its output (and its command
// line, for the message of a failure) in the folder ZAZOVOD_JSON_OUTPUTS
// names, which the test cli_json_schema validates after the suite.
inline void keepJsonOutput(const QStringList &arguments, const CliResult &result)
{
    const QString folder = qEnvironmentVariable("ZAZOVOD_JSON_OUTPUTS");
    if (folder.isEmpty() || !(arguments.contains(QStringLiteral("--json")) || arguments.contains(QStringLiteral("-j"))))
        return;
    // read - puts the chip's bytes on standard output and the report on
    // standard error.
    const bool readToOutput = arguments.contains(QStringLiteral("-"))
                              && (arguments.contains(QStringLiteral("read")) || arguments.contains(QStringLiteral("dump")));
    QDir().mkpath(folder);
    static int count = 0;
    const QString stem = QStringLiteral("%1/%2-%3-%4")
                             .arg(folder, QCoreApplication::applicationName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(++count);
    QFile json(stem + QStringLiteral(".json"));
    QFile line(stem + QStringLiteral(".args"));
    if (json.open(QIODevice::WriteOnly))
        json.write(readToOutput ? result.err.toUtf8() : result.out);
    if (line.open(QIODevice::WriteOnly))
        line.write(arguments.join(u' ').toUtf8());
}

// zazovod-cli started with its settings in `configHome`, to be finished
// (and perhaps signalled) by the test.
struct CliChild {
    QProcess process;
    QElapsedTimer timer;
    QStringList arguments;
    // Its JSON output is kept for the schema check when it finishes; a test
    // that sends standard output elsewhere keeps it itself.
    bool keepsJson = true;
    // The locale it runs in; the tests' expectations are in English unless
    // they say otherwise.
    QString lang = QStringLiteral("C.UTF-8");
    // Standard input stays open for the test to write to (an operator's
    // answers) until it closes it.
    bool keepsInputOpen = false;

    void start(const QStringList &arguments, const QString &configHome, const QByteArray &standardInput = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), lang);
        process.setProcessEnvironment(env);
        this->arguments = arguments;
        timer.start();
        process.start(QStringLiteral(ZAZOVOD_CLI_PROGRAM), arguments);
        if (process.waitForStarted() && !keepsInputOpen) {
            process.write(standardInput);
            process.closeWriteChannel();
        }
    }

    // Waits for its end; status -1 when it did not end in time (it is then
    // killed) or did not exit normally.
    CliResult finish(int timeoutMs = 120000)
    {
        CliResult result;
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            result.out = process.readAllStandardOutput();
            result.err = QString::fromLocal8Bit(process.readAllStandardError());
            return result;
        }
        result.milliseconds = timer.elapsed();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        if (keepsJson)
            keepJsonOutput(arguments, result);
        return result;
    }
};

// Runs zazovod-cli to its end with its settings in `configHome`.
inline CliResult runCli(const QStringList &arguments, const QString &configHome, int timeoutMs = 120000,
                        const QString &lang = QStringLiteral("C.UTF-8"))
{
    CliChild child;
    child.lang = lang;
    child.start(arguments, configHome);
    return child.finish(timeoutMs);
}

// The same with `standardInput` on its standard input.
inline CliResult runCliWithInput(const QStringList &arguments, const QString &configHome,
                                 const QByteArray &standardInput)
{
    CliChild child;
    child.start(arguments, configHome, standardInput);
    return child.finish();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Distinct bytes without a run of 0xFF.
inline QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + (i >> 8)) % 251);
    return bytes;
}

// A 64 KiB chip contents file for the simulator: `head` first, 0xFF after.
inline QByteArray chipMemory(const QByteArray &head)
{
    return head + QByteArray(65536 - head.size(), char(0xFF));
}
