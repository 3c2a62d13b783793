// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/LineOptions.h"

#include "line/LineTexts.h"
#include "production/PgConnection.h"

namespace {
// Turns the command line and the environment into one LineOptions, or into nothing with a message
// in the program's language. parseLineOptions() declares the options through setUp(), lets a
// request for help or the version end the work early, and then checks the database URI, the
// listening address, the shifts and the refresh interval in that order. The first value that fails
// ends it through refused(), so a caller sees one message at a time. The names are constants
// because the declaration and the later lookups must agree on them.
const QString kListen = QStringLiteral("listen");
const QString kTokenFile = QStringLiteral("token-file");
const QString kShift = QStringLiteral("shift");
const QString kRefresh = QStringLiteral("refresh");

// Has to run before parse(), which knows only the options declared by then. An option with a value
// name, such as FROM-TO, expects a value.
void setUp(QCommandLineParser &parser)
{
    parser.setApplicationDescription(lineText(LineText::HelpDescription));
    // Help of its own, without Qt's --help-all: the program takes no Qt
    // options.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, lineText(LineText::HelpHelp)});
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("URI"), lineText(LineText::HelpDatabase), QStringLiteral("[URI]"));
    parser.addOptions({
        {kListen, lineText(LineText::HelpListen), QStringLiteral("ADDRESS:PORT")},
        {kTokenFile, lineText(LineText::HelpTokenFile), QStringLiteral("FILE")},
        {kShift, lineText(LineText::HelpShift), QStringLiteral("FROM-TO")},
        {kRefresh, lineText(LineText::HelpRefresh), QStringLiteral("SECONDS")},
    });
}

// Lets a check set the message and leave in one statement. `error` is written without a test, so
// it must not be null.
std::optional<LineOptions> refused(QString *error, const QString &message)
{
    *error = message;
    return std::nullopt;
}
} // namespace

std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    // -1 means no colon and 0 an empty host, so ":8470" is refused rather than taken for every
    // interface.
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    // "[::1]:8470" was split at its last colon into "[::1]" and "8470"; here the host becomes
    // "::1".
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return std::nullopt; // IPv6 without brackets: where the port begins is unclear
    bool ok = false;
    // Read wider than a port, so that 70000 fails the range check below instead of wrapping to
    // 4464. An empty port clears `ok`.
    const uint port = text.mid(colon + 1).toUInt(&ok);
    QHostAddress address;
    if (!ok || port > 65535 || !address.setAddress(host))
        return std::nullopt;
    return std::make_pair(address, static_cast<quint16>(port));
}

QString listenAddressText(const QHostAddress &address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return host + u':' + QString::number(port);
}

std::optional<LineOptions> parseLineOptions(QCommandLineParser &parser, const QStringList &arguments,
                                            const QProcessEnvironment &environment, QString *error)
{
    setUp(parser);
    if (!parser.parse(arguments))
        return refused(error, parser.errorText());
    LineOptions options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    // Returned before the database is looked at, so that --help works without a URI.
    if (options.help || options.version)
        return options;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return refused(error, lineText(LineText::UsageArguments).arg(positional.mid(1).join(u' ')));
    // The environment counts only when no URI is given; an empty argument does not fall back to it
    // and is refused below.
    options.database = positional.isEmpty() ? environment.value(QLatin1String(kDatabaseVariable)) : positional.front();
    if (options.database.isEmpty())
        return refused(error, lineText(LineText::UsageNoDatabase));
    // The URI is never repeated in a message: a mistyped one may hold a
    // password after all.
    if (!PgConnection::isUri(options.database))
        return refused(error, lineText(LineText::UsageNotUri).arg(QStringLiteral("URI")));
    const ProductionProblem problem = PgConnection::uriProblem(options.database);
    if (problem.kind == ProductionProblemKind::DatabasePasswordInUri)
        return refused(error, lineText(LineText::UsagePasswordInUri));
    if (problem.kind != ProductionProblemKind::None)
        return refused(error, lineText(LineText::UsageNotUri).arg(QStringLiteral("URI")));
    if (parser.isSet(kListen)) {
        const auto listen = parseListenAddress(parser.value(kListen));
        if (!listen)
            return refused(error, lineText(LineText::UsageListen).arg(parser.value(kListen)));
        options.address = listen->first;
        options.port = listen->second;
    }
    options.tokenFile = parser.value(kTokenFile);
    // --shift may be repeated: the shifts keep the order given, and one bad value refuses them
    // all.
    for (const QString &text : parser.values(kShift)) {
        const std::optional<ShiftHours> hours = parseShiftHours(text);
        if (!hours)
            return refused(error, lineText(LineText::UsageShift).arg(text));
        options.shifts.push_back(*hours);
    }
    // Without --refresh the default of LineOptions stands; with it, 1 and 3600 are both still
    // accepted.
    if (parser.isSet(kRefresh)) {
        bool ok = false;
        options.refreshSeconds = parser.value(kRefresh).toInt(&ok);
        if (!ok || options.refreshSeconds < 1 || options.refreshSeconds > 3600)
            return refused(error, lineText(LineText::UsageRefresh).arg(parser.value(kRefresh)));
    }
    return options;
}
