// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-line: the line's dashboard, a small web server over the line's
// database that only reads.

#include "line/AccessToken.h"
#include "line/LineOptions.h"
#include "line/LineServer.h"
#include "line/LineTexts.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// Starts the dashboard's server and runs it until SIGTERM or SIGINT. main() reads the options,
// blanks the URI in the process list, loads the token, connects to the database and only then
// listens and enters the event loop. Wrong options or an unreadable token file end it with status
// 2, a database or port that cannot be opened with 1. Messages go to standard error through say(),
// the help to standard output.
void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Blanks the URI where the system shows the command line (ps, /proc),
// once it is read: the environment file keeps it out of there from the
// start.
void hideFromProcessList(int argc, char *argv[], const QString &uri)
{
    const QByteArray shown = uri.toLocal8Bit();
    for (int i = 1; i < argc; ++i) {
        // Only an argument equal to the whole URI is overwritten, at its own length; a URI from
        // the environment normally matches none.
        if (shown == argv[i])
            std::memset(argv[i], ' ', std::strlen(argv[i]));
    }
}

void quitOn(int)
{
    QCoreApplication::quit();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zazovod-line"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAZOVOD_VERSION));
    // Writing to a connection the browser has closed would otherwise end the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, quitOn);
    std::signal(SIGINT, quitOn);

    QCommandLineParser parser;
    QString error;
    const std::optional<LineOptions> options =
        parseLineOptions(parser, QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(), &error);
    if (!options) {
        say(QStringLiteral("zazovod-line: ") + error);
        return 2;
    }
    if (options->help) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // showVersion() ends the program itself, so the empty database of this case goes no further.
    if (options->version)
        parser.showVersion();
    hideFromProcessList(argc, argv, options->database);

    const QString where = listenAddressText(options->address, options->port);
    QByteArray token;
    if (!options->tokenFile.isEmpty()) {
        const std::optional<QByteArray> read = readAccessToken(options->tokenFile, &error);
        if (!read) {
            say(QStringLiteral("zazovod-line: ") + error);
            return 2;
        }
        token = *read;
    } else if (!options->address.isLoopback()) {
        say(QStringLiteral("zazovod-line: ") + lineText(LineText::UsageNeedsToken).arg(where));
        return 2;
    }

    LineServer server(options->database, {options->shifts, options->refreshSeconds}, token);
    QString problem;
    // Tried before listening, so that a wrong database shows at the start; later failures are met
    // request by request.
    if (!server.connectDatabase(&problem)) {
        say(lineText(LineText::DatabaseCannotOpen).arg(problem));
        return 1;
    }
    const quint16 port = server.listen(options->address, options->port);
    if (port == 0) {
        say(QStringLiteral("zazovod-line: ") + lineText(LineText::CannotListen).arg(where));
        return 1;
    }
    // Names the port really taken, which differs from `where` when port 0 was asked for.
    say(lineText(LineText::Listening).arg(listenAddressText(options->address, port)));
    return app.exec();
}
