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
    // Goes by code points, not by QString's size: a character beyond U+FFFF fills two QChars
    // there. "A中" gives 1 + 2 = 3 columns.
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
    // The mark's column is reserved from the start: "abcdef" in 4 columns becomes "abc…". A wide
    // character that would need one column too many is left out whole, so the result can be a
    // column short of `width`.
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
    // Same count as in head(), but walking from the last character back: "/dev/ttyUSB0" in 8
    // columns becomes "…ttyUSB0".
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
    // Fills up by columns, so that names with wide characters still line up. Text already wider
    // than `width` comes back unchanged, not cut; boxLine cuts it first.
    return text + QString(std::max(0, width - columns(text)), u' ');
}

bool passed(const BoxReport &report)
{
    return report.result == BoxResult::Ok;
}

bool refused(const BoxReport &report)
{
    return report.result == BoxResult::Refused;
}

// PASS, FAIL, or SKIP for a chip neither passed nor failed.
enum class Verdict { Pass, Fail, Skip };

Verdict verdictOf(const BoxReport &report)
{
    // Fail is what remains: a result other than Ok and Refused, an interruption for example, shows
    // as FAIL.
    return passed(report) ? Verdict::Pass : (refused(report) ? Verdict::Skip : Verdict::Fail);
}

QString statusWord(Verdict verdict, bool colour)
{
    // Indexed by the value of Verdict, so the entries must stay in the enum's order. The colour
    // codes take no columns on the terminal, which is why boxLine leaves them out of its sum.
    static const struct {
        const char *word;
        const char *colour;
    } kWords[] = {{"PASS", "\x1b[1;32m"}, {"FAIL", "\x1b[1;31m"}, {"SKIP", "\x1b[1;33m"}};
    const auto &shown = kWords[static_cast<int>(verdict)];
    const QString word = QLatin1String(shown.word);
    if (!colour)
        return word;
    return QLatin1String(shown.colour) + word + QStringLiteral("\x1b[0m");
}

// A chip that passed: its number, the time it took, and the keys of what
// looked wrong.
QString passInBrief(const BoxReport &report)
{
    QStringList words;
    if (report.serial)
        words << cliText(CliText::ReportSerial).arg(report.serial->text);
    words << cliText(CliText::ReportSeconds).arg(report.seconds, 0, 'f', 2);
    // Keys instead of full messages, to keep the brief short enough for one line.
    QStringList warnings;
    for (const ReportRemark &warning : report.warnings)
        warnings << warning.key;
    if (!warnings.isEmpty())
        words << cliText(CliText::ReportWarning).arg(warnings.join(QStringLiteral(", ")));
    return words.join(kGap);
}

QString boxLine(Verdict verdict, const QString &port, const QString &brief, int portWidth, bool colour)
{
    // What is left for the brief: the status word takes 4 columns, the space 1 and the gap 2. With
    // a port width of 20 that makes 79 - 4 - 1 - 20 - 2 = 52. A status word of another length
    // would need a change here.
    const int room = kColumns - 4 - 1 - portWidth - static_cast<int>(kGap.size());
    return statusWord(verdict, colour) + u' ' + padded(tail(port, portWidth), portWidth) + kGap + head(brief, room);
}

QString boxLine(const BoxReport &report, int portWidth, bool colour)
{
    const QString brief = passed(report) ? passInBrief(report) : failureInBrief(report);
    return boxLine(verdictOf(report), report.port, brief, portWidth, colour);
}

// `items` joined, as many as fit in `width` columns with "N more" after
// them; at least the first.
QString fitted(const QStringList &items, int width)
{
    const QString separator = cliText(CliText::ListComma);
    // Tries the whole list first, then one item less each time, down to two. With three items that
    // is "a, b, c", then "a, b" and 1 more. "a" and 2 more is left to the return below, which does
    // not measure, so the result can be wider than `width`.
    for (qsizetype shown = items.size(); shown > 1; --shown) {
        QString listed = items.mid(0, shown).join(separator);
        if (shown < items.size())
            listed += separator + cliText(CliText::StationRoundMore).arg(items.size() - shown);
        if (columns(listed) <= width)
            return listed;
    }
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    return items.size() > 1 ? items.first() + separator + cliText(CliText::StationRoundMore).arg(items.size() - 1)
                            : items.value(0);
}

QStringList awayItems(const std::vector<BoxReport> &away)
{
    QStringList items;
    for (const BoxReport &report : away)
        items << cliText(CliText::StationAwayBox).arg(tail(report.port, kPortColumns), failureInBrief(report));
    return items;
}

// "round 17: 3 pass, 1 fail (COM2: no reply)", the failures as many as
// fit; the refused chips, the boxes not run and those away counted too.
QString roundLine(const StationRound &round)
{
    const std::vector<BoxReport> &reports = round.chips;
    const auto pass = std::count_if(reports.begin(), reports.end(), passed);
    const auto skipped = std::count_if(reports.begin(), reports.end(), refused);
    // Derived from the other two so that the three add up: 6 reports with 4 passed and 1 refused
    // leave 1 failure.
    const auto fail = static_cast<qsizetype>(reports.size()) - pass - skipped;
    QString counts = cliText(CliText::StationRound).arg(round.round).arg(pass).arg(fail);
    if (skipped > 0)
        counts += cliText(CliText::StationRoundRefused).arg(skipped);
    if (!round.notRun.isEmpty())
        counts += cliText(CliText::StationRoundNotRun).arg(round.notRun.size());
    if (!round.away.empty()) {
        const QString away = cliText(CliText::StationRoundAway).arg(round.away.size());
        // `away` still has a place open for the list. Filling it with nothing gives the width of
        // the words around it, and what remains of the line after those and the counts is the room
        // for fitted().
        counts += away.arg(fitted(awayItems(round.away), kColumns - columns(counts) - columns(away.arg(QString()))));
    }
    QStringList failures;
    for (const BoxReport &report : reports) {
        if (verdictOf(report) == Verdict::Fail)
            failures << cliText(CliText::StationRoundFailure).arg(tail(report.port, kPortColumns),
                                                                  failureInBrief(report));
    }
    // Cut all the same: the counts and the boxes away can fill more than a line by themselves.
    if (failures.isEmpty())
        return head(counts, kColumns);
    const QString separator = cliText(CliText::ListComma);
    // Like fitted(), but measures the finished line, since the counts and the words around the
    // list take columns too. It also tries a single failure, and falls through when even that is
    // too wide.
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
    // 3 passed and 1 failed give 75.0; before the first chip the yield shows as 0.0 instead of
    // dividing by zero.
    const double yield = chips > 0 ? 100.0 * shift.pass / chips : 0.0;
    return cliText(CliText::StationShift).arg(shift.pass).arg(shift.fail).arg(yield, 0, 'f', 1);
}
} // namespace

QString failureInBrief(const BoxReport &report)
{
    // Reasons whose words need a number or a name from the report come first, then the table of
    // fixed texts, then a general form. A new reason key therefore still shows something before it
    // gets words of its own.
    const QString &reason = report.reason;
    if (reason == QLatin1String("mismatch"))
        return report.mismatches.size() == 1
                   ? cliText(CliText::BriefMismatchOne)
                   : cliText(CliText::BriefMismatch).arg(report.mismatches.size());
    if (reason == QLatin1String("not-blank"))
        return cliText(CliText::BriefNotBlank).arg(report.notBlank.size());
    if (reason == QLatin1String("box-error"))
        return report.code ? cliText(CliText::BriefBoxErrorCode).arg(*report.code) : cliText(CliText::BriefBoxError);
    // Without the number held there is nothing to fill in; the reason then goes on to the general
    // form at the end, as the table has no entry for it.
    if (reason == QLatin1String("already-numbered") && report.numberHeld)
        return cliText(CliText::BriefAlreadyNumbered).arg(report.numberHeld->name, report.numberHeld->text);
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
        {"serial-used-up", CliText::BriefNotRun},
        {"log-not-kept", CliText::BriefLogNotKept},
        {"line-unsteady", CliText::BriefLineUnsteady},
    };
    for (const auto &brief : kBriefs) {
        if (reason == QLatin1String(brief.reason))
            return cliText(brief.brief);
    }
    // A reason without words of its own: the result, and the key.
    return reason.isEmpty() ? resultWord(report.result)
                            : QStringLiteral("%1 (%2)").arg(resultWord(report.result), reason);
}

QString stationRoundView(const StationRound &round, ShiftCount shift, bool colour)
{
    // One width over both lists, so that the briefs of chips run and not run start in the same
    // column. One long port name widens it to kPortColumns at most; boxLine cuts the name to that.
    int portWidth = 0;
    for (const BoxReport &report : round.chips)
        portWidth = std::max(portWidth, std::min(columns(report.port), kPortColumns));
    for (const QString &port : round.notRun)
        portWidth = std::max(portWidth, std::min(columns(port), kPortColumns));
    QString out;
    for (const BoxReport &report : round.chips)
        out += boxLine(report, portWidth, colour) + u'\n';
    for (const QString &port : round.notRun)
        out += boxLine(Verdict::Skip, port, cliText(CliText::BriefNotRun), portWidth, colour) + u'\n';
    // Round 0 stands for reports from before the first round, such as ports that did not open:
    // they get their lines, but no counts for a round or shift.
    if (round.round > 0)
        out += roundLine(round) + u'\n' + shiftLine(shift) + u'\n';
    return out;
}

QString awayList(const std::vector<BoxReport> &away)
{
    // Not fitted to a line, unlike the same items in roundLine: each box away is listed, however
    // long the text gets.
    return awayItems(away).join(cliText(CliText::ListComma));
}
