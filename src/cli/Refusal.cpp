// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Refusal.h"

#include "programmer/BoxReport.h"
#include "cli/CliPrint.h"
#include "cli/JsonOutput.h"

#include <QJsonObject>

#include <iterator>

QString refusalKey(RefusalReason reason)
{
    const auto index = static_cast<std::size_t>(reason);
    return index < std::size(kRefusalKeys) ? QString::fromLatin1(kRefusalKeys[index]) : QString();
}

void printRefusal(std::FILE *out, std::FILE *err, bool json, const QString &command, const Refusal &refusal,
                  int status)
{
    // Message boxes join their lines with a carriage return.
    QString text = refusal.message;
    text.replace(u'\r', u'\n');
    if (json) {
        QJsonObject output = jsonOutput(command, status);
        output.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), refusal.reason},
                                                           {QStringLiteral("message"), text}});
        printText(out, QString::fromUtf8(jsonText(output, out)));
        // Standard error says why too, on one line, for a script that
        // sends standard output elsewhere.
        text.replace(u'\n', u' ');
    }
    printText(err, QStringLiteral("zazovod-cli: %1\n").arg(text));
}

int refuseRun(std::FILE *out, std::FILE *err, bool json, const QString &command, const Refusal &refusal)
{
    printRefusal(out, err, json, command, refusal, ExitStatus::Usage);
    return ExitStatus::Usage;
}
