#include "cli/OutcomeText.h"

#include "cli/CliTexts.h"
#include "messages/OutcomeMessages.h"

#include <array>

namespace {
struct ReasonRow {
    OutcomeKind kind;
    const char *reason;
};

constexpr std::array<ReasonRow, 10> kReasons{{
    {OutcomeKind::Done, "done"},
    {OutcomeKind::Mismatch, "mismatch"},
    {OutcomeKind::NotBlank, "not-blank"},
    {OutcomeKind::BoxError, "box-error"},
    {OutcomeKind::BadFrame, "bad-frame"},
    {OutcomeKind::NoReply, "no-reply"},
    {OutcomeKind::LineLost, "line-lost"},
    {OutcomeKind::LineEchoes, "line-echoes"},
    {OutcomeKind::PortNotOpen, "port-not-open"},
    {OutcomeKind::Interrupted, "interrupted"},
}};
} // namespace

QString outcomeReason(OutcomeKind kind)
{
    for (const ReasonRow &row : kReasons) {
        if (row.kind == kind)
            return QString::fromLatin1(row.reason);
    }
    return {};
}

QString outcomeText(const OperationOutcome &outcome)
{
    // The report names what was found on the line rather than repeat the
    // watchdog's message above it.
    if (outcome.kind == OutcomeKind::LineEchoes)
        return Text(TextKey::SErrLineEchoes, cliLanguage());
    if (const auto message = outcomeMessage(outcome, cliLanguage()))
        return message->text;
    if (outcome.kind == OutcomeKind::Interrupted)
        return cliText(CliText::Interrupted);
    if (outcome.code)
        return cliText(CliText::AnsweredWhereBlockDue).arg(*outcome.code);
    return cliText(CliText::NoUsableReply);
}
