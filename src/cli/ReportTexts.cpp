// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportTexts.h"

#include "cli/CliTexts.h"
#include "cli/ProductionTexts.h"
#include "texts/TextEntry.h"

namespace {
// The enum ReportText is made from the same .inc by another TEXT macro, so the rows here stand in
// the order of the enum's values. A text is added in the .inc alone, and both follow.
constexpr TextEntry kReportTexts[] = {
#define TEXT(key, chinese, english) {#key, chinese, english},
#include "cli/ReportTexts.inc"
#undef TEXT
};
} // namespace

QString reportText(ReportText key)
{
    return textIn(kReportTexts, key, cliLanguage());
}

// The words of a problem with a report's sources.
QString reportProblemText(const ReportProblem &problem)
{
    struct Row {
        ReportProblemKind kind;
        ReportText text;
    };
    static constexpr Row kTexts[] = {
        {ReportProblemKind::LogCannotRead, ReportText::LogCannotRead},
        {ReportProblemKind::DatabaseCannotRead, ReportText::DatabaseCannotRead},
        {ReportProblemKind::StateCannotRead, ReportText::StateCannotRead},
        {ReportProblemKind::StateNotANumber, ReportText::StateNotANumber},
        {ReportProblemKind::SpoolCannotRead, ReportText::SpoolCannotRead},
        {ReportProblemKind::SpoolNeedsDatabase, ReportText::SpoolNeedsDatabase},
    };
    // The words for this kind are among the production texts, so it is handed on with its values
    // and has no row above.
    if (problem.kind == ReportProblemKind::DatabasePasswordInUri)
        return productionText({ProductionProblemKind::DatabasePasswordInUri, problem.values});
    for (const Row &row : kTexts) {
        if (row.kind == problem.kind) {
            QString text = reportText(row.text);
            // Each arg() fills the lowest-numbered place left, so the order of the values matters:
            // the first goes to %1, the second to %2.
            for (const QString &value : problem.values)
                text = text.arg(value);
            return text;
        }
    }
    // A kind without a row gives an empty string, so a new kind needs a row or a branch above.
    return {};
}
