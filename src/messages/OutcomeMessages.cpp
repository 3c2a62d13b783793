// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/OutcomeMessages.h"

#include "link/Protocol.h"
#include "messages/ReplyCodeMessages.h"

#include <array>

namespace {

// The success message of each operation and, for the operations that
// report every failure of their reply with a message of their own, that
// message. The others report the box's code through the reply-code table
// and a bad frame with the frame message.
struct OperationTexts {
    Operation operation;
    TextKey done;
    std::optional<TextKey> ownFailure;
};

constexpr std::array<OperationTexts, 7> kOperationTexts{{
    {Operation::Erase, TextKey::SEraseOk, TextKey::SEraseFailed},
    {Operation::Write, TextKey::SWriteDone, std::nullopt},
    {Operation::Read, TextKey::SReadDone, std::nullopt},
    {Operation::Verify, TextKey::SVerifyOk, std::nullopt},
    {Operation::RegRead, TextKey::SRegReadOk, TextKey::SRegReadFailed},
    {Operation::RegWrite, TextKey::SRegWriteOk, TextKey::SRegWriteFailed},
    {Operation::BlankCheck, TextKey::SChipBlank, std::nullopt},
}};

const OperationTexts &textsOf(Operation operation)
{
    for (const OperationTexts &row : kOperationTexts) {
        if (row.operation == operation)
            return row;
    }
    return kOperationTexts.front();
}

OutcomeMessage error(TextKey text, Language language)
{
    return {TextKey::SCaptionError, Text(text, language)};
}

} // namespace

std::optional<OutcomeMessage> outcomeMessage(const OperationOutcome &outcome, Language language)
{
    const OperationTexts &texts = textsOf(outcome.operation);
    switch (outcome.kind) {
    case OutcomeKind::Done:
        return OutcomeMessage{TextKey::SCaptionInfo, Text(texts.done, language)};
    case OutcomeKind::Mismatch:
        return OutcomeMessage{TextKey::SVerifyError, Text(TextKey::SVerifyErrorCountPrefix, language)
                                                         + QString::number(outcome.progress.differences)
                                                         + Text(TextKey::SVerifyErrorCountSuffix, language)};
    case OutcomeKind::NotBlank:
        return OutcomeMessage{TextKey::SVerifyError, Text(TextKey::SChipNotBlank, language)};
    case OutcomeKind::NoReply:
    case OutcomeKind::LineLost:
    case OutcomeKind::PortNotOpen:
        return error(TextKey::SErrNoProgrammer, language);
    case OutcomeKind::LineEchoes:
        // The watchdog's message, and under it what was found on the line.
        return OutcomeMessage{TextKey::SCaptionError, Text(TextKey::SErrNoProgrammer, language) + u'\n'
                                                          + Text(TextKey::SErrLineEchoes, language)};
    case OutcomeKind::LineUnsteady:
        return error(TextKey::SErrLineUnsteady, language);
    case OutcomeKind::Interrupted:
        return std::nullopt;
    case OutcomeKind::BoxError:
    case OutcomeKind::BadFrame:
        break;
    }
    if (texts.ownFailure)
        return error(*texts.ownFailure, language);
    if (outcome.operation == Operation::Write) {
        // Program reports the box's error codes through the code table. An
        // acknowledgement where none was due (11 to a data pack) and an
        // acknowledgement that cannot be told from noise have no code of
        // their own: they are an unusable answer of the box.
        if (outcome.kind == OutcomeKind::BoxError && outcome.code && *outcome.code != ReplyCode::PageAck)
            if (const auto message = replyCodeMessage(*outcome.code))
                return error(*message, language);
        return error(TextKey::SErrProgrammerUnavailable, language);
    }
    if (outcome.kind == OutcomeKind::BadFrame)
        return error(TextKey::SErrReplyFrameCrc, language);
    // Read, Verify, Blank check: the code table; 11 has no message.
    if (const auto message = replyCodeMessage(outcome.code.value_or(0)))
        return error(*message, language);
    return std::nullopt;
}
