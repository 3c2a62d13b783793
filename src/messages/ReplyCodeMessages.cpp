// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/ReplyCodeMessages.h"

#include <array>

namespace {

struct ReplyCodeRow {
    std::uint8_t code;
    std::optional<TextKey> message;
};

// Codes with a message of their own; every other code is reported as
// "programmer unavailable or communication error".
constexpr std::array<ReplyCodeRow, 7> kReplyCodes{{
    {10, TextKey::SErrFrameFormat},
    {11, std::nullopt},
    {12, TextKey::SErrSentFrameCrc},
    {13, TextKey::SErrCommandTimeout},
    {14, TextKey::SErrComm},
    {15, TextKey::SErrIcWrite},
    {19, TextKey::SErrPowerControl},
}};

} // namespace

std::optional<TextKey> replyCodeMessage(std::uint8_t code)
{
    for (const ReplyCodeRow &row : kReplyCodes) {
        if (row.code == code)
            return row.message;
    }
    return TextKey::SErrProgrammerUnavailable;
}
