#pragma once

#include "core/Texts.h"

#include <cstdint>
#include <optional>

// Success codes that the reply handlers test themselves.
namespace ReplyCode {
inline constexpr std::uint8_t BlockData = 4;
inline constexpr std::uint8_t RegisterData = 6;
inline constexpr std::uint8_t PageAck = 11;
inline constexpr std::uint8_t Done = 16; // data pack, erase and register write acknowledged
} // namespace ReplyCode

// The message of an error code from the box; nothing for 11, which is
// reported without a message.
std::optional<TextKey> replyCodeMessage(std::uint8_t code);
