// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli: the programmer's chip operations from a terminal, on one
// box or several at once.

#include "cli/CliTexts.h"
#include "cli/CliOptionNames.h"
#include "cli/ParseCliOptions.h"
#include "cli/CliRun.h"
#include "programmer/BoxReport.h"
#include "cli/Refusal.h"
#include "core/ShowVersion.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {
// The command the refused command line names, for its JSON; empty when it
// names none that is known.
QString knownCommandName(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    const CliCommandInfo *command = positional.isEmpty() ? nullptr : findCliCommand(positional[0]);
    return command ? QString::fromLatin1(command->name) : QString();
}
} // namespace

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
        const QString message =
            json ? error : error + QLatin1Char('\n') + cliText(CliText::HelpHint);
        printRefusal(stdout, stderr, json, knownCommandName(parser), {reason, message}, ExitStatus::Usage);
        return ExitStatus::Usage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        showVersionAndLicence();
    return runCli(*options);
}
