// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportShiftCount.h"

#include "cli/ReportTexts.h"
#include "production/Report.h"

ReportShiftCount::ReportShiftCount(QString log, QString host, QStringList ports, std::vector<ShiftHours> shifts)
    : m_log(std::move(log)),
      m_host(std::move(host)),
      m_ports(std::move(ports)),
      m_shifts(std::move(shifts))
{
}

std::optional<ShiftCount> ReportShiftCount::newShift(const QDateTime &now, QString *problem)
{
    const std::optional<ShiftWorked> shift = shiftAt(now, m_shifts);
    const QString name = shift ? shift->name() : QString();
    // `m_shift` is null only before the first call, so that call gets past this test whatever the
    // time.
    if (!m_shift.isNull() && name == m_shift)
        return std::nullopt;
    // Time outside every shift has a null name; it is stored as a non-null string, or it would
    // pass for no call made yet. The name is kept before the log is read, so a failed read is not
    // tried again until the shift changes.
    m_shift = name.isNull() ? QLatin1String("") : name;
    std::vector<QJsonObject> lines;
    ReportProblem why;
    if (!linesOfShift(m_log, m_host, m_shifts, now, &lines, &why)) {
        *problem = reportProblemText(why);
        return ShiftCount{};
    }
    return shiftSoFar(lines, m_host, m_ports, m_shifts, now);
}
