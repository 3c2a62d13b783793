// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"

#include <cstdint>
#include <optional>

// The message of an error code from the box; nothing for 11, which is
// reported without a message.
std::optional<TextKey> replyCodeMessage(std::uint8_t code);
