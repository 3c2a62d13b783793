// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How a chip counts in a shift's yield and in a report, from its log
// line's result and reason: a chip that passed; one that failed; one that
// was never touched (its port did not open, its numbers were used up); one
// refused before anything was written (it already held a number). Only
// pass and fail count in the yield.
enum class ChipOutcome { Pass, Fail, NotRun, Refused };

inline ChipOutcome chipOutcome(const QString &result, const QString &reason)
{
    if (result == QLatin1String("ok"))
        return ChipOutcome::Pass;
    if (result == QLatin1String("refused"))
        return ChipOutcome::Refused;
    if (reason == QLatin1String("port-not-open") || reason == QLatin1String("serial-used-up"))
        return ChipOutcome::NotRun;
    return ChipOutcome::Fail;
}

// The outcome's key in the report's CSV and JSON: pass, fail, not-run,
// refused.
inline QString chipOutcomeName(ChipOutcome outcome)
{
    switch (outcome) {
    case ChipOutcome::Pass: return QStringLiteral("pass");
    case ChipOutcome::Fail: return QStringLiteral("fail");
    case ChipOutcome::NotRun: return QStringLiteral("not-run");
    case ChipOutcome::Refused: return QStringLiteral("refused");
    }
    return {};
}
