// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportTables.h"
#include "cli/ReportViews.h"

#include <QJsonArray>

namespace {
// There is no yield when no chip passed or failed, and words stand in its place. Otherwise it has
// one decimal: 3 passed and 1 failed give 75.0.
QString yieldText(const ShiftCount &count)
{
    const std::optional<double> yield = yieldPercent(count);
    return yield ? reportText(ReportText::YieldPercent).arg(*yield, 0, 'f', 1) : reportText(ReportText::YieldNone);
}

// Times are turned into local time whatever zone they were written in. An invalid time gives the
// words for an open end, which lets the window line pass an unset end straight in.
QString localTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : reportText(ReportText::WindowOpen);
}

// A missing number reads as unknown, which differs from a known 0.
QString textOptionalNumber(const std::optional<std::uint64_t> &value)
{
    return value ? decimalText(*value) : reportText(ReportText::NumbersUnknown);
}

// A key as a person reads it: its parts joined, an empty one named.
QString keyText(const CountTable &table, const QStringList &key)
{
    // The parts are joined without a separator for this test: with a space between them, a key of
    // two empty parts would not look empty. Only the jobs table has words of its own for an empty
    // key; the others share the operator's.
    if (key.join(QString()).isEmpty())
        return reportText(qstrcmp(table.name, "jobs") == 0 ? ReportText::NoJob : ReportText::NoOperator);
    return key.join(u' ');
}

// Lays out one table in two passes over the same counts, the first for the width of the key column
// and the second for the lines. An empty table gives an empty string, which reportTextView drops
// together with its heading.
QString countsText(const CountTable &table, const LogTally &tally)
{
    const LogTally::Counts &counts = (tally.*table.counts)();
    if (counts.empty())
        return {};
    qsizetype width = 0;
    // The width is taken from keyText, not from the raw key, because the words put in for an empty
    // key may be the longest entry.
    for (const auto &[key, count] : counts)
        width = std::max(width, keyText(table, key).size());
    QString text = reportText(table.heading) + u'\n';
    for (const auto &[key, count] : counts)
        text += reportText(ReportText::CountLine)
                    .arg(keyText(table, key).leftJustified(width))
                    .arg(count.pass)
                    .arg(count.fail)
                    .arg(count.notRun)
                    .arg(count.refused)
                    .arg(yieldText(count))
                + u'\n';
    return text;
}

// Takes every outcome other than "fail" and "not-run" as refused, so a new outcome needs a branch
// of its own here.
QString outcomeText(const QString &outcome)
{
    if (outcome == QLatin1String("fail"))
        return reportText(ReportText::OutcomeFail);
    if (outcome == QLatin1String("not-run"))
        return reportText(ReportText::OutcomeNotRun);
    return reportText(ReportText::OutcomeRefused);
}

// A reason in words, with its key for the log and the box's code.
QString reasonText(const QString &reason, const QString &code)
{
    // The keys must match the reasons as the log writes them. A reason without a row is still
    // shown, by its key alone.
    static const struct {
        const char *reason;
        ReportText words;
    } kWords[] = {
        {"mismatch", ReportText::ReasonMismatch},
        {"not-blank", ReportText::ReasonNotBlank},
        {"box-error", ReportText::ReasonBoxError},
        {"bad-frame", ReportText::ReasonBadFrame},
        {"no-reply", ReportText::ReasonNoReply},
        {"line-lost", ReportText::ReasonLineLost},
        {"line-echoes", ReportText::ReasonLineEchoes},
        {"port-not-open", ReportText::ReasonPortNotOpen},
        {"interrupted", ReportText::ReasonInterrupted},
        {"serial-used-up", ReportText::ReasonUsedUp},
        {"already-numbered", ReportText::ReasonAlreadyNumbered},
        {"log-not-kept", ReportText::ReasonLogNotKept},
        {"line-unsteady", ReportText::ReasonLineUnsteady},
    };
    if (reason.isEmpty())
        return reportText(ReportText::NoReason);
    // Starting from the key itself makes it the fallback, and lets the last line tell whether a
    // row was found.
    QString words = reason;
    for (const auto &entry : kWords) {
        if (reason == QLatin1String(entry.reason))
            words = reportText(entry.words);
    }
    // With a code, the words, the code and the key are all shown, even when the words are just the
    // key.
    if (!code.isEmpty())
        return reportText(ReportText::ReasonWithCode).arg(words, code, reason);
    // A key that has no words is printed once instead of being repeated behind itself.
    return words == reason ? reason : reportText(ReportText::ReasonWithKey).arg(words, reason);
}

QString reasonsText(const LogTally &tally)
{
    if (tally.reasons().empty())
        return {};
    QString text = reportText(ReportText::SectionReasons) + u'\n';
    // The key holds the outcome, the reason and the code, in that order. value() gives an empty
    // string for a part that is not there, which reasonText takes as no reason or no code.
    for (const auto &[key, count] : tally.reasonsByCount()) {
        text += reportText(ReportText::ReasonLine)
                    .arg(outcomeText(key.value(0)), reasonText(key.value(1), key.value(2)))
                    .arg(count)
                + u'\n';
    }
    return text;
}

QString numbersText(const Report &report)
{
    // Without numbered fields the whole section goes, heading included.
    if (report.numbers.empty())
        return {};
    QString text = reportText(ReportText::SectionNumbers) + u'\n';
    for (const FieldNumbers &field : report.numbers) {
        // How many numbers were not logged can only be told against the numbers issued, so when
        // those are unknown this count is shown as unknown too, whatever `notLoggedCount` holds.
        text += reportText(ReportText::NumbersLine)
                    .arg(field.field, textOptionalNumber(field.issued), decimalText(field.programmed),
                         field.issued ? decimalText(field.notLoggedCount) : reportText(ReportText::NumbersUnknown),
                         textOptionalNumber(field.left))
                + u'\n';
        // Each gap gets a line below its field: a single number is named once, a longer run by its
        // first and last number and its count. The numbers are written by the field's own text().
        for (const NumberGap &gap : field.notLogged)
            text += (gap.count == 1 ? reportText(ReportText::NotLoggedOne).arg(field.text(gap.first))
                                    : reportText(ReportText::NotLoggedRange)
                                          .arg(field.text(gap.first), field.text(gap.last), decimalText(gap.count)))
                    + u'\n';
    }
    return text;
}

// What a line says of its chip: its result (and reason), its fields, what
// it held.
QString chipText(const QJsonObject &line)
{
    QStringList parts;
    for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = entry.toObject();
        parts << field.value(QStringLiteral("name")).toString() + u' ' + field.value(QStringLiteral("text")).toString();
    }
    const QString digest = lineMember(line, "chip_sha256");
    // The first 16 of a SHA-256's 64 hex digits keep the line short; a line without a digest
    // leaves the part out.
    if (!digest.isEmpty())
        parts << reportText(ReportText::HistoryDigest).arg(digest.left(16));
    return parts.join(QStringLiteral("  "));
}

// The log's own keys are shown here, not the words of reasonText: a result "fail" with reason
// "mismatch" reads "fail mismatch".
QString resultText(const QJsonObject &line)
{
    const QString reason = lineMember(line, "reason");
    return reason.isEmpty() ? lineMember(line, "result") : lineMember(line, "result") + u' ' + reason;
}

QString historyText(const Report &report, const ReportRequest &request)
{
    // No chip asked for gives no section, while a chip that was asked for but not found gets a
    // line saying so.
    if (request.chip.isEmpty())
        return {};
    if (report.history.empty())
        return reportText(ReportText::HistoryNone).arg(request.chip) + u'\n';
    QString text = reportText(ReportText::SectionHistory).arg(request.chip).arg(report.history.size()) + u'\n';
    for (const QJsonObject &line : report.history) {
        const QString name = lineMember(line, "operator");
        // The values go into one arg() call, which fills all places at once, so a percent sign and
        // digit inside a logged value is not taken for a place.
        text += reportText(ReportText::HistoryLine)
                    .arg(localTime(lineTime(line)), lineMember(line, "host"), lineMember(line, "port"),
                         resultText(line), name.isEmpty() ? reportText(ReportText::NoOperator) : name, chipText(line))
                + u'\n';
    }
    return text;
}

QString spoolText(const Report &report, const ReportRequest &request)
{
    // An unchecked spool gives no section; a checked one is reported even when nothing is pending,
    // so that silence is not mistaken for a good result.
    if (!report.spoolChecked)
        return {};
    if (report.spoolPending.empty())
        return reportText(ReportText::SpoolAllThere).arg(request.spool) + u'\n';
    QString text = reportText(ReportText::SpoolPending).arg(request.spool).arg(report.spoolPending.size()) + u'\n';
    for (const QJsonObject &line : report.spoolPending)
        text += reportText(ReportText::SpoolLine)
                    .arg(localTime(lineTime(line)), lineMember(line, "host"), lineMember(line, "port"),
                         resultText(line), chipText(line))
                + u'\n';
    return text;
}
} // namespace

// Builds the view as a list of sections, the heading first, and leaves it to each helper to return
// an empty string when it has nothing to say.
QString reportTextView(const Report &report, const ReportRequest &request)
{
    const ShiftCount &total = report.tally.total();
    QStringList sections{reportText(ReportText::Heading)
                             .arg(report.source)
                             .arg(report.lines)
                             .arg(total.pass)
                             .arg(total.fail)
                             .arg(total.notRun)
                             .arg(total.refused)
                             .arg(yieldText(total))};
    // One end is enough for the window line; the other then reads as open. It is added to the
    // heading's section, so no blank line parts them.
    if (request.window.since.isValid() || request.window.until.isValid())
        sections.back() +=
            u'\n'
            + reportText(ReportText::Window).arg(localTime(request.window.since), localTime(request.window.until));
    // Every section ends with a line end, so the one that join() adds makes a blank line between
    // sections.
    sections.back() += u'\n';
    for (const CountTable &table : countTables())
        sections << countsText(table, report.tally);
    sections << reasonsText(report.tally) << numbersText(report) << historyText(report, request)
             << spoolText(report, request);
    // Empty sections must go before the join, or each would leave an extra blank line.
    sections.removeAll(QString());
    return sections.join(u'\n');
}
