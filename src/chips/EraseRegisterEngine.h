#pragma once

#include "chips/ChipParams.h"
#include "link/Link.h"
#include "core/WindowServices.h"

#include <optional>

// Erase, status-register read and status-register write: one request and
// one short reply each.
class EraseRegisterEngine {
public:
    EraseRegisterEngine(Link &link, const ChipParams &chip, WindowServices &windows);

    // Start handlers: the Erase dialog's confirm button, the register
    // dialog's read (Button2) and write (Button1) buttons.
    void startErase();
    void startRegisterRead();
    void startRegisterWrite();

    // Reply handlers.
    void ErasureStr(const std::uint8_t *Buffer, int count);
    void ReadRegStr(const std::uint8_t *Buffer, int count);
    void WriteRegStr(const std::uint8_t *Buffer, int count);
    // The reply to `op` could not be told from line noise around it.
    void replyGarbled(Operation op);

private:
    void sendSimpleRequest(Operation op, std::uint8_t command, std::optional<std::uint8_t> byte1 = std::nullopt);
    void enableRegisterButtons(bool on);
    void endWithCode(std::uint8_t success, std::optional<std::uint8_t> registerValue = std::nullopt);
    void showRegister(std::uint8_t value);

    Link &m_link;
    LinkState &m_state;
    const ChipParams &m_chip;
    WindowServices &m_windows;
};
