// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StationView.h"

#include "cli/CliTexts.h"
#include "cli/Reports.h"

#include <algorithm>

namespace {
constexpr int kColumns = 79;     // a line stays within an 80-column terminal
constexpr int kPortColumns = 20; // a longer port name is cut from the left

const QString kGap = QStringLiteral("  ");

// The columns a character takes on a terminal: two for the wide CJK ones.
int columnsOf(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                      || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                      || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int columns(const QString &text)
{
    int count = 0;
    for (char32_t c : text.toUcs4())
        count += columnsOf(c);
    return count;
}

// `text` cut at its end to `width` columns, marked as cut.
QString head(const QString &text, int width)
{
    if (columns(text) <= width)
        return text;
    QString kept;
    int used = 1; // the mark
    for (char32_t c : text.toUcs4()) {
        if (used + columnsOf(c) > width)
            break;
        used += columnsOf(c);
        kept += QString::fromUcs4(&c, 1);
    }
    return kept + QStringLiteral("…");
}

// `text` cut at its start: the end of a long device path tells it apart.
QString tail(const QString &text, int width)
{
    if (columns(text) <= width)
        return text;
    QString kept;
    int used = 1;
    const QList<uint> chars = text.toUcs4();
    for (auto at = chars.crbegin(); at != chars.crend(); ++at) {
        const char32_t c = *at;
        if (used + columnsOf(c) > width)
            break;
        used += columnsOf(c);
        kept.prepend(QString::fromUcs4(&c, 1));
    }
    return QStringLiteral("…") + kept;
}

QString padded(const QString &text, int width)
{
    return text + QString(std::max(0, width - columns(text)), u' ');
}

bool passed(const BoxReport &report)
{
    return report.result == BoxResult::Ok;
}

QString statusWord(bool pass, bool colour)
{
    const QString word = pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    if (!colour)
        return word;
    return (pass ? QStringLiteral("\x1b[1;32m") : QStringLiteral("\x1b[1;31m")) + word + QStringLiteral("\x1b[0m");
}

// A chip that passed: its number, the time it took, and the keys of what
// looked wrong.
QString passInBrief(const BoxReport &report)
{
    QStringList words;
    if (report.serial)
        words << cliText(CliText::ReportSerial).arg(report.serial->text);
    words << cliText(CliText::ReportSeconds).arg(report.seconds, 0, 'f', 2);
    QStringList warnings;
    for (const ReportRemark &warning : report.warnings)
        warnings << warning.key;
    if (!warnings.isEmpty())
        words << cliText(CliText::ReportWarning).arg(warnings.join(QStringLiteral(", ")));
    return words.join(kGap);
}

QString boxLine(const BoxReport &report, int portWidth, bool colour)
{
    const QString port = padded(tail(report.port, portWidth), portWidth);
    const QString brief = passed(report) ? passInBrief(report) : failureInBrief(report);
    const int room = kColumns - 4 - 1 - portWidth - static_cast<int>(kGap.size());
    return statusWord(passed(report), colour) + u' ' + port + kGap + head(brief, room);
}

// "round 17: 3 pass, 1 fail (COM2: no reply)", the failures as many as fit.
QString roundLine(const std::vector<BoxReport> &reports, int round)
{
    const auto pass = std::count_if(reports.begin(), reports.end(), passed);
    const auto fail = static_cast<qsizetype>(reports.size()) - pass;
    const QString counts = cliText(CliText::StationRound).arg(round).arg(pass).arg(fail);
    QStringList failures;
    for (const BoxReport &report : reports) {
        if (!passed(report))
            failures << cliText(CliText::StationRoundFailure).arg(tail(report.port, kPortColumns),
                                                                  failureInBrief(report));
    }
    if (failures.isEmpty())
        return counts;
    const QString separator = cliText(CliText::ListComma);
    for (qsizetype shown = failures.size(); shown > 0; --shown) {
        QString listed = failures.mid(0, shown).join(separator);
        if (shown < failures.size())
            listed += separator + cliText(CliText::StationRoundMore).arg(failures.size() - shown);
        const QString line = counts + cliText(CliText::StationRoundFailures).arg(listed);
        if (columns(line) <= kColumns)
            return line;
    }
    // Not even one failure fits: the first, cut.
    return head(counts + cliText(CliText::StationRoundFailures).arg(failures.first()), kColumns);
}

QString shiftLine(ShiftCount shift)
{
    const int chips = shift.pass + shift.fail;
    const double yield = chips > 0 ? 100.0 * shift.pass / chips : 0.0;
    return cliText(CliText::StationShift).arg(shift.pass).arg(shift.fail).arg(yield, 0, 'f', 1);
}
} // namespace

QString failureInBrief(const BoxReport &report)
{
    const QString &reason = report.reason;
    if (reason == QLatin1String("mismatch"))
        return report.mismatches.size() == 1
                   ? cliText(CliText::BriefMismatchOne)
                   : cliText(CliText::BriefMismatch).arg(report.mismatches.size());
    if (reason == QLatin1String("not-blank"))
        return cliText(CliText::BriefNotBlank).arg(report.notBlank.size());
    if (reason == QLatin1String("box-error"))
        return report.code ? cliText(CliText::BriefBoxErrorCode).arg(*report.code) : cliText(CliText::BriefBoxError);
    static const struct {
        const char *reason;
        CliText brief;
    } kBriefs[] = {
        {"no-reply", CliText::BriefNoReply},
        {"bad-frame", CliText::BriefBadFrame},
        {"line-lost", CliText::BriefLineLost},
        {"line-echoes", CliText::BriefLineEchoes},
        {"port-not-open", CliText::BriefPortNotOpen},
        {"port-unavailable", CliText::BriefPortUnavailable},
        {"interrupted", CliText::ResultInterrupted},
        {"reads-differ", CliText::BriefReadsDiffer},
        {"file-not-written", CliText::BriefBackupNotWritten},
        {"log-not-kept", CliText::BriefLogNotKept},
    };
    for (const auto &brief : kBriefs) {
        if (reason == QLatin1String(brief.reason))
            return cliText(brief.brief);
    }
    // A reason without words of its own: the result, and the key.
    return reason.isEmpty() ? resultWord(report.result)
                            : QStringLiteral("%1 (%2)").arg(resultWord(report.result), reason);
}

QString stationRoundView(const std::vector<BoxReport> &reports, int round, ShiftCount shift, bool colour)
{
    int portWidth = 0;
    for (const BoxReport &report : reports)
        portWidth = std::max(portWidth, std::min(columns(report.port), kPortColumns));
    QString out;
    for (const BoxReport &report : reports)
        out += boxLine(report, portWidth, colour) + u'\n';
    if (round > 0)
        out += roundLine(reports, round) + u'\n' + shiftLine(shift) + u'\n';
    return out;
}
