// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipParams.h"
#include "link/Link.h"

#include <optional>

// Erase, status-register read and status-register write: one request and
// one short reply each.
class EraseRegisterEngine {
public:
    EraseRegisterEngine(Link &link, const ChipParams &chip);

    void startErase();
    void startRegisterRead();
    // Writes `value` (bit 0 = B0) into the status register.
    void startRegisterWrite(std::uint8_t value);

    // The replies, called by the receive dispatch while their flag is set.
    void eraseReplied(const std::uint8_t *Buffer, int count);
    void registerReadReplied(const std::uint8_t *Buffer, int count);
    void registerWriteReplied(const std::uint8_t *Buffer, int count);
    // The reply to `op` could not be told from line noise around it.
    void replyGarbled(Operation op);

private:
    void sendSimpleRequest(Operation op, std::uint8_t command, std::optional<std::uint8_t> byte1 = std::nullopt);
    void endWithCode(Operation op, std::uint8_t code);

    Link &m_link;
    LinkState &m_state;
    const ChipParams &m_chip;
};
