// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutcomeText.h"

#include "cli/CliTexts.h"
#include "messages/OutcomeMessages.h"

QString outcomeText(const OperationOutcome &outcome)
{
    // The report names what was found on the line rather than repeat the
    // watchdog's message above it.
    if (outcome.kind == OutcomeKind::LineEchoes)
        return Text(TextKey::SErrLineEchoes, cliLanguage());
    // Goes before the cases below, which only serve outcomes that have no window message.
    if (const auto message = outcomeMessage(outcome, cliLanguage()))
        return message->text;
    if (outcome.kind == OutcomeKind::Interrupted)
        return cliText(CliText::Interrupted);
    if (outcome.code)
        return cliText(CliText::AnsweredWhereBlockDue).arg(*outcome.code);
    return cliText(CliText::NoUsableReply);
}
