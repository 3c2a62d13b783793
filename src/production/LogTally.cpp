// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/LogTally.h"

#include "production/LoggedValue.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {
// The text of a member that may be null.
QString textOf(const QJsonObject &line, const char *member)
{
    // Null, a missing member and a number all come out as empty text, so such lines share the
    // empty key in the counts.
    return line.value(QLatin1String(member)).toString();
}

// The job of a line: its path ({path, sha256}), or the name it was given.
QString jobOf(const QJsonObject &line)
{
    const QJsonValue job = line.value(QStringLiteral("job"));
    return job.isObject() ? job.toObject().value(QStringLiteral("path")).toString() : job.toString();
}
} // namespace

QString ShiftHours::name() const
{
    // Two digits each, so that the names sort as text in the order of their hours: 6 and 14 give
    // "06-14".
    return QStringLiteral("%1-%2").arg(from, 2, 10, QLatin1Char('0')).arg(to, 2, 10, QLatin1Char('0'));
}

std::optional<ShiftHours> parseShiftHours(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d\\d?)-(\\d\\d?)$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    ShiftHours hours{match.captured(1).toInt(), match.captured(2).toInt()};
    // "22-00" ends at midnight.
    if (hours.to == 0)
        hours.to = 24;
    // Since 0 has become 24 by now, "00-00" passes as the whole day, while "06-06" and "24-06" are
    // refused.
    if (hours.from > 23 || hours.to > 24 || hours.from == hours.to)
        return std::nullopt;
    return hours;
}

QDateTime ShiftWorked::start() const
{
    return QDateTime(began, QTime(hours.from, 0));
}

QDateTime ShiftWorked::end() const
{
    // For 22-06 begun on 3 January, 6 is not after 22, so the end falls on 4 January at 06:00.
    const QDate endDay = hours.to > hours.from ? began : began.addDays(1);
    // QTime has no hour 24, so such an end is written as midnight of the next day: 14-24 begun on
    // the 3rd ends on the 4th at 00:00.
    return hours.to == 24 ? QDateTime(endDay.addDays(1), QTime(0, 0)) : QDateTime(endDay, QTime(hours.to, 0));
}

QString ShiftWorked::name() const
{
    return began.toString(Qt::ISODate) + u' ' + hours.name();
}

std::optional<ShiftWorked> shiftAt(const QDateTime &moment, const std::vector<ShiftHours> &shifts)
{
    if (!moment.isValid())
        return std::nullopt;
    // Log times are UTC, but shift hours are local, so both the hour and the day must be taken
    // after this conversion.
    const QDateTime local = moment.toLocalTime();
    const int hour = local.time().hour();
    if (shifts.empty())
        return ShiftWorked{ShiftHours{}, local.date()};
    // The first shift that covers the hour wins, so the order of `shifts` matters where they
    // overlap.
    for (const ShiftHours &hours : shifts) {
        const bool wraps = hours.to <= hours.from;
        if (!wraps && hour >= hours.from && hour < hours.to)
            return ShiftWorked{hours, local.date()};
        if (wraps && hour >= hours.from)
            return ShiftWorked{hours, local.date()};
        // The hours after midnight belong to the shift begun the day before: with 22-06, 02:00 on
        // the 4th counts for the 3rd, as 23:00 on the 3rd does.
        if (wraps && hour < hours.to)
            return ShiftWorked{hours, local.date().addDays(-1)};
    }
    return std::nullopt;
}

QDateTime lineTime(const QJsonObject &line)
{
    return QDateTime::fromString(textOf(line, "time"), Qt::ISODateWithMs);
}

ChipOutcome lineOutcome(const QJsonObject &line)
{
    return chipOutcome(textOf(line, "result"), textOf(line, "reason"));
}

std::vector<std::pair<QString, std::uint64_t>> lineFieldValues(const QJsonObject &line)
{
    std::vector<std::pair<QString, std::uint64_t>> values;
    const QJsonValue fields = line.value(QStringLiteral("fields"));
    // Only a line without a `fields` array falls back to its serial; an empty array gives no
    // values at all.
    if (!fields.isArray()) {
        if (const std::optional<std::uint64_t> value = loggedValue(line.value(QStringLiteral("serial_value"))))
            values.emplace_back(QStringLiteral("serial"), *value);
        return values;
    }
    for (const QJsonValue &entry : fields.toArray()) {
        const QJsonObject field = entry.toObject();
        if (const std::optional<std::uint64_t> value = loggedValue(field.value(QStringLiteral("value"))))
            values.emplace_back(field.value(QStringLiteral("name")).toString(), *value);
    }
    return values;
}

std::vector<std::pair<QStringList, int>> LogTally::reasonsByCount() const
{
    std::vector<std::pair<QStringList, int>> reasons(m_reasons.begin(), m_reasons.end());
    // The map hands the reasons over in key order, and a stable sort keeps that order among equal
    // counts, so the same log lists them the same way each time.
    std::stable_sort(reasons.begin(), reasons.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return reasons;
}

void LogTally::add(const QJsonObject &line)
{
    const ChipOutcome outcome = lineOutcome(line);
    m_total.add(outcome);
    m_stations[{textOf(line, "host"), textOf(line, "port")}].add(outcome);
    m_operators[{textOf(line, "operator")}].add(outcome);
    m_jobs[{jobOf(line)}].add(outcome);
    // A line without a readable time, or outside the given shifts, gets no shift but still counts
    // in the total, so the shifts may add up to less than it.
    if (const std::optional<ShiftWorked> shift = shiftAt(lineTime(line), m_shifts))
        m_shiftCounts[{shift->name()}].add(outcome);
    if (outcome != ChipOutcome::Pass) {
        const QJsonValue code = line.value(QStringLiteral("code"));
        // The code is part of the key, so one reason with two codes makes two entries; a code that
        // is not a number counts as none.
        ++m_reasons[{chipOutcomeName(outcome), textOf(line, "reason"),
                     code.isDouble() ? QString::number(code.toInt()) : QString()}];
    }
    for (const auto &[field, value] : lineFieldValues(line)) {
        // Sets hold a number once however often it is logged, and what is programmed is always
        // among what is logged.
        m_logged[field].insert(value);
        if (outcome == ChipOutcome::Pass)
            m_programmed[field].insert(value);
    }
}
