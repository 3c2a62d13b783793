// zazovod-cli: the programmer's chip operations from a terminal, on one
// box or several at once.

#include "cli/CliOptionNames.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/BoxReport.h"
#include "cli/Refusal.h"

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
    QString reason;
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<CliOptions> options = parseCliOptions(parser, arguments, &error, &reason);
    if (!options) {
        // A script that asked for JSON gets JSON, by either name.
        const bool json = parser.isSet(CliOption::Json) || arguments.contains(QStringLiteral("--json"));
        printRefusal(stdout, stderr, json, reason,
                     json ? error : error + QStringLiteral("\n(zazovod-cli --help lists the commands and options)"),
                     ExitStatus::Usage);
        return ExitStatus::Usage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return runCli(*options);
}
