// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-sim: the simulated programmer box on a pseudo-terminal.

#include "sim/BoxLine.h"
#include "sim/MemoryFile.h"
#include "sim/PseudoTerminal.h"
#include "sim/RequestLog.h"
#include "sim/SimOptions.h"
#include "sim/StableLink.h"
#include "core/ShowVersion.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// Runs a simulated box on a pseudo-terminal until its line stops or fails. Options and files are
// checked first, so that a mistake there ends the program before a terminal is opened. The
// terminal's path is then printed, and the line gets its callbacks for unplugging, logging and
// saving before run() takes over. This pointer gives the signal handler its way to that line.
BoxLine *g_line = nullptr;

void stopOnSignal(int)
{
    // Null once run() has returned, so that a late signal does nothing.
    if (g_line)
        g_line->stop();
}

void catchStopSignals()
{
    // The flags stay zero: without SA_RESTART, a blocking read() fails with EINTR after a signal
    // instead of carrying on.
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // A write to a pipe whose reader has gone then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// Hands the code back so that main() can report and exit in one statement: 2 for options and
// files, 1 for the terminal, its link or the line. The callbacks ignore the result.
int fail(const QString &message, int code)
{
    std::fprintf(stderr, "zazovod-sim: %s\n", qPrintable(message));
    return code;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zazovod-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAZOVOD_VERSION));

    QCommandLineParser parser;
    QString error;
    const std::optional<SimOptions> options = parseSimOptions(parser, QCoreApplication::arguments(), &error);
    if (!options)
        return fail(error + QStringLiteral("\n(--help lists the options)"), 2);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        showVersionAndLicence();

    SimulatedBox box;
    if (!options->memoryFile.isEmpty() && !loadMemoryFile(options->memoryFile, box.memory(), &error))
        return fail(error, 2);

    // Each line is out before the box answers its request: whoever has seen
    // the reply finds the line.
    QFile requests(options->requestsFile);
    if (!options->requestsFile.isEmpty()
        && !requests.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot write %1: %2").arg(options->requestsFile, requests.errorString()), 2);

    PseudoTerminal terminal;
    if (!terminal.open(&error))
        return fail(error, 1);
    if (!options->linkPath.isEmpty() && !placeStableLink(terminal.path(), options->linkPath, &error))
        return fail(error, 1);
    std::printf("%s\n", qPrintable(terminal.path()));
    // Output to a pipe is buffered in blocks; without the flush, a program waiting there for the
    // path would not get it yet.
    std::fflush(stdout);

    BoxLine line(box, terminal.masterFd());
    line.setTiming(options->timing);
    line.setFault(options->fault);
    box.setRandomFaults(options->randomFaultPercent, static_cast<std::uint32_t>(options->seed));
    // Unplugged: the old pseudo-terminal goes, and after a while a new one
    // comes back under the link path.
    line.onUnplug = [&]() -> int {
        // Goes before the terminal closes, so that the link does not dangle during the gap.
        if (!options->linkPath.isEmpty())
            removeStableLink(terminal.path(), options->linkPath);
        terminal.close();
        std::fprintf(stderr, "zazovod-sim: unplugged\n");
        // Blocks the calling thread for the whole gap.
        std::this_thread::sleep_for(std::chrono::milliseconds(options->replugAfterMs));
        QString replugError;
        if (!terminal.open(&replugError)
            || (!options->linkPath.isEmpty() && !placeStableLink(terminal.path(), options->linkPath, &replugError))) {
            fail(replugError, 0);
            // Takes the descriptor's place, also when the terminal did open but its link could not
            // be placed.
            return -1;
        }
        std::printf("%s\n", qPrintable(terminal.path()));
        std::fflush(stdout);
        return terminal.masterFd();
    };
    if (requests.isOpen())
        line.onRequest = [&requests](const std::vector<std::uint8_t> &request) {
            requests.write(requestLogLine(request));
        };
    if (!options->memoryFile.isEmpty()) {
        line.onSettled = [&](const SimulatedBox &settled) {
            QString saveError;
            // A failed save is reported and nothing more: the callback has no result to pass on.
            if (!saveMemoryFile(options->memoryFile, settled.memory(), &saveError))
                fail(saveError, 0);
        };
    }
    // Set before the handlers are installed, so that the first signal they catch finds the line.
    g_line = &line;
    catchStopSignals();
    const bool served = line.run();
    g_line = nullptr;

    // After a replug, path() names the newest terminal, which is the one the link points at by
    // then.
    if (!options->linkPath.isEmpty())
        removeStableLink(terminal.path(), options->linkPath);
    return served ? 0 : fail(line.error(), 1);
}
