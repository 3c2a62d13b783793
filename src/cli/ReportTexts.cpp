// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportTexts.h"

#include "cli/CliTexts.h"
#include "texts/TextEntry.h"

namespace {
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
