// zazovod-cli: the programmer's chip operations from a terminal, on one
// box or several at once.

#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/BoxReport.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zazovod-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAZOVOD_VERSION));
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    QString error;
    const std::optional<CliOptions> options = parseCliOptions(parser, QCoreApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "zazovod-cli: %s\n(zazovod-cli --help lists the commands and options)\n",
                     qPrintable(error));
        return ExitStatus::Usage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return runCli(*options);
}
