// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeLeftBench.h"

#include "BenchRig.h"

#include "core/ProgramSettings.h"
#include "texts/Texts.h"
#include "ui/frame/MainWindow.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/system/Prompts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Message boxes answered at once; file dialogs cancelled.
class SilentPrompts : public Prompts {
public:
    // timeLeftBench() compares this count before and after the read to learn that it ended with
    // exactly one message.
    int messages = 0;
    void message(const QString &, const QString &) override { ++messages; }
    void error(const QString &) override { ++messages; }
    bool confirm(const QString &) override { return false; }
    void applicationError(const QString &) override { ++messages; }
    void setFileDialogFolder(const QString &) override {}
    std::optional<QString> fileToOpen() override { return std::nullopt; }
    std::optional<QString> fileToSave() override { return std::nullopt; }
    UnsavedWork askAboutUnsavedWork(const QString &) override { return UnsavedWork::Cancel; }
    bool offerRecovery(const QString &) override { return false; }
};

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "zazovod-bench: time left: %s\n", why);
    std::exit(1);
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Checked only between turns of about 10 ms, so the wait can run slightly past
        // `timeoutMs`.
        if (clock.elapsed() > timeoutMs)
            return false;
        // A nested loop rather than a sleep: the window and the port live on this thread and need
        // their events delivered meanwhile.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// "…，剩余 0:17" → 17.
double secondsLeftIn(const QString &line)
{
    // Anchored at the end of the line, so only a closing minutes:seconds counts: "1:05" gives 65.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+):(\\d\\d)$")).match(line);
    if (!m.hasMatch())
        fail(qPrintable(QStringLiteral("no time left in \"%1\"").arg(line)));
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

} // namespace

// Drives the window through its own actions while a timer samples the dialog, then compares the
// label caught at half-way with the time measured from there to the end.
TimeLeftBenchResult timeLeftBench()
{
    // Settings of its own, naming the simulated box's terminal as COM1.
    QTemporaryDir settings;
    // Comes before the settings are opened and the window is built, so that both use the temporary
    // folder and not the user's own settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    SimulatedBox box;
    BoxOnPty sim{box};
    startSimulatedBox(sim, LineTiming{true, kPacedPageWriteMs});
    openProgramSettings()->setValue(QStringLiteral("Ports/COM1"), sim.path());

    QSerialPortAdapter port;
    port.setLineKind(LineKind::SerialLine);
    auto prompts = std::make_unique<SilentPrompts>();
    // The window takes over the prompts, so this pointer is used only inside the block where the
    // window lives.
    SilentPrompts *seen = prompts.get();
    TimeLeftBenchResult result{};
    {
        MainWindow window(port, nullptr, std::move(prompts));
        window.show();
        if (!waitFor([&] { return window.startedUp() && window.windowTitle() == Text(TextKey::SMainCaption); },
                     20000))
            fail("the box did not become ready");
        window.item(QStringLiteral("A24C512"))->trigger();
        auto *dialog = qobject_cast<ProgressDialog *>(window.operationDialog(Dialog::Read));

        // Watches the dialog as a person would: starts the read once it is
        // open, notes the line at half-way.
        QElapsedTimer clock;
        bool started = false;
        qint64 halfWayMs = -1;
        // The trigger of readChip blocks until the dialog closes, so the click and the sampling
        // have to come from a timer that fires meanwhile.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!started && dialog->isVisible()) {
                started = true;
                clock.start();
                // `started` is set before the click, so a later tick cannot press the button
                // again.
                dialog->button(DialogButton::Button1)->click();
            } else if (started && halfWayMs < 0
                       && dialog->progressBar()->value() >= dialog->progressBar()->maximum() / 2) {
                // Noted once, at the first tick that finds the bar at half or beyond; the label is
                // taken in the same tick, so text and time belong together.
                halfWayMs = clock.elapsed();
                result.line = dialog->progressLabel()->text();
            }
        });
        watch.start();
        // Taken just before the read, so messages from start-up do not count.
        const int before = seen->messages;
        window.item(QStringLiteral("readChip"))->trigger(); // returns when the read has closed the dialog
        const qint64 endMs = clock.elapsed();
        watch.stop();
        // Anything but one new message, or a bar never seen at half-way, leaves nothing valid to
        // compare.
        if (seen->messages != before + 1 || halfWayMs < 0)
            fail("the read did not run to its end");
        // Half-way at 17000 ms and the end at 34500 ms give 17.5 seconds.
        result.realSeconds = (endMs - halfWayMs) / 1000.0;
    }
    // The window holds a reference to the port, so it is destroyed first, at the end of the block
    // above.
    port.close();
    sim.stop();
    result.shownSeconds = secondsLeftIn(result.line);
    return result;
}
