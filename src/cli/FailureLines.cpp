// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FailureLines.h"

#include "cli/CliTexts.h"
#include "cli/Reports.h"

namespace {
// Message boxes break their lines; a line on standard error keeps one.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    // This also trims the ends and folds runs of white space, so "a\r\nb" comes out as "a b" with
    // one space.
    return text.simplified();
}

// The warnings that --quiet keeps: they say which bytes go to the chip.
constexpr const char *kKeptWhenQuiet[] = {"hex-overlap"};

bool keptWhenQuiet(const ReportRemark &warning)
{
    for (const char *key : kKeptWhenQuiet) {
        if (warning.key == QLatin1String(key))
            return true;
    }
    return false;
}
} // namespace

QStringList failureLines(const std::vector<BoxReport> &reports, bool withWarnings)
{
    QStringList lines;
    for (const BoxReport &r : reports) {
        QStringList warnings;
        for (const ReportRemark &warning : r.warnings) {
            // Filtering happens before the box is judged as warned, so under --quiet a successful
            // box whose warnings are all dropped gets no line.
            if (withWarnings || keptWhenQuiet(warning))
                warnings << warning.message;
        }
        const bool failed = r.result != BoxResult::Ok;
        const bool warned = !warnings.isEmpty();
        if (!failed && !warned)
            continue;
        QString line = r.port + QStringLiteral(": ");
        if (failed) {
            line += QStringLiteral("%1 %2").arg(r.command, resultWord(r.result));
            // The reason and the messages are each added only when present, which avoids empty
            // brackets or a colon with nothing after it.
            if (!r.reason.isEmpty())
                line += QStringLiteral(" (%1)").arg(r.reason);
            const QString message = oneLine(r.messages.join(QStringLiteral(" / ")));
            if (!message.isEmpty())
                line += QStringLiteral(": ") + message;
        }
        if (warned) {
            // The separator is needed only after a failure; a box that just warned goes from
            // "COM1: " straight to the warning.
            if (failed)
                line += QStringLiteral("; ");
            line += cliText(CliText::ReportWarning).arg(oneLine(warnings.join(QStringLiteral(" / "))));
        }
        lines << line;
    }
    return lines;
}
