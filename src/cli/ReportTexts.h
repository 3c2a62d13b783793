// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ReportSources.h"
#include "texts/Language.h"

#include <QString>

// Keys of report's texts; the texts are in ReportTexts.inc.
enum class ReportText {
#define TEXT(key, chinese, english) key,
#include "cli/ReportTexts.inc"
#undef TEXT
};

// A report text in the command line's language.
QString reportText(ReportText key);

// The words of a problem with a report's sources.
QString reportProblemText(const ReportProblem &problem);
