// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LogTally.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The station's shift line counts the shift under way, not the run: at the
// first round, and again when a new shift begins, it starts from the chips
// the log already holds of this host's ports in that shift (as report
// counts them), so that a restart loses none.
class ReportShiftCount {
public:
    ReportShiftCount(QString log, QString host, QStringList ports, std::vector<ShiftHours> shifts);

    // The shift's chips so far when `now` falls in another shift than at
    // the last call (or at the first); nothing while the shift goes on.
    // When the log cannot be read the shift starts from zero and `problem`
    // says why.
    std::optional<ShiftCount> newShift(const QDateTime &now, QString *problem);

private:
    QString m_log;
    QString m_host;
    QStringList m_ports;
    std::vector<ShiftHours> m_shifts;
    QString m_shift; // the name of the shift counted; empty before the first
};
