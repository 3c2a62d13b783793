// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ReportTexts.h"
#include "production/LinesCsv.h"
#include "production/LogTally.h"

#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cstdint>

// The report's tables of counts: their name (--table, the JSON member),
// the columns of their key, where the tally keeps them and their heading.
struct CountTable {
    const char *name;
    std::vector<const char *> keyColumns;
    const LogTally::Counts &(LogTally::*counts)() const;
    ReportText heading;
};

inline const std::array<CountTable, 4> &countTables()
{
    static const std::array<CountTable, 4> tables{{
        {"stations", {"host", "port"}, &LogTally::stations, ReportText::SectionStations},
        {"operators", {"operator"}, &LogTally::operators, ReportText::SectionOperators},
        {"shifts", {"shift"}, &LogTally::shifts, ReportText::SectionShifts},
        {"jobs", {"job"}, &LogTally::jobs, ReportText::SectionJobs},
    }};
    return tables;
}

// The columns of a count, after its key.
inline const std::array<const char *, 5> kCountColumns{"pass", "fail", "not_run", "refused", "yield_percent"};
