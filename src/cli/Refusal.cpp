// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Refusal.h"

#include "programmer/BoxReport.h"
#include "cli/CliPrint.h"
#include "cli/JsonOutput.h"

#include <QJsonObject>

#include <iterator>

namespace {
// The Refusal entries of the table of keys, in the order of RefusalReason.
constexpr const char *kRefusalKeys[] = {
#define JSON_KEY(place, name, key) JSON_KEY_##place(key)
#define JSON_KEY_Refusal(key) key,
#define JSON_KEY_Outcome(key)
#define JSON_KEY_Port(key)
#define JSON_KEY_Warning(key)
#define JSON_KEY_Note(key)
#include "cli/JsonKeys.inc"
#undef JSON_KEY_Note
#undef JSON_KEY_Warning
#undef JSON_KEY_Port
#undef JSON_KEY_Outcome
#undef JSON_KEY_Refusal
#undef JSON_KEY
};
} // namespace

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
