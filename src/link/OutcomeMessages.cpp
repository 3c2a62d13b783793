#include "link/OutcomeMessages.h"

#include "link/ReplyCodes.h"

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

OutcomeMessage error(TextKey text)
{
    return {TextKey::SCaptionError, Text(text)};
}

} // namespace

std::optional<OutcomeMessage> outcomeMessage(const OperationOutcome &outcome)
{
    const OperationTexts &texts = textsOf(outcome.operation);
    switch (outcome.kind) {
    case OutcomeKind::Done:
        return OutcomeMessage{TextKey::SCaptionInfo, Text(texts.done)};
    case OutcomeKind::Mismatch:
        return OutcomeMessage{TextKey::SVerifyError, Text(TextKey::SVerifyErrorCountPrefix)
                                                         + QString::number(outcome.progress.differences)
                                                         + Text(TextKey::SVerifyErrorCountSuffix)};
    case OutcomeKind::NotBlank:
        return OutcomeMessage{TextKey::SVerifyError, Text(TextKey::SChipNotBlank)};
    case OutcomeKind::NoReply:
    case OutcomeKind::LineLost:
    case OutcomeKind::PortNotOpen:
        return error(TextKey::SErrNoProgrammer);
    case OutcomeKind::Interrupted:
        return std::nullopt;
    case OutcomeKind::BoxError:
    case OutcomeKind::BadFrame:
        break;
    }
    if (texts.ownFailure)
        return error(*texts.ownFailure);
    if (outcome.operation == Operation::Write) {
        // Program reports the box's error codes through the code table. An
        // acknowledgement where none was due (11 to a data pack) and an
        // acknowledgement that cannot be told from noise have no code of
        // their own: they are an unusable answer of the box.
        if (outcome.kind == OutcomeKind::BoxError && outcome.code && *outcome.code != ReplyCode::PageAck)
            if (const auto message = replyCodeMessage(*outcome.code))
                return error(*message);
        return error(TextKey::SErrProgrammerUnavailable);
    }
    if (outcome.kind == OutcomeKind::BadFrame)
        return error(TextKey::SErrReplyFrameCrc);
    // Read, Verify, Blank check: the code table; 11 has no message.
    if (const auto message = replyCodeMessage(outcome.code.value_or(0)))
        return error(*message);
    return std::nullopt;
}
