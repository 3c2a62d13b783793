// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <cstdint>

class Programmer;

// What the operation dialogs' buttons ask of the logic: the dialog's own
// operation started, the status register written or read, the running
// operation stopped, and the link state cleared once a dialog has closed.
// The dialogs only show and ask; the logic is started here.
class OperationRequests {
public:
    explicit OperationRequests(Programmer &programmer) : m_programmer(programmer) {}

    // The start button of Read, Program, Verify, Blank check or Erase.
    void start(Dialog dialog);
    // The register dialog's write button with the value of its boxes, and
    // its read button.
    void writeRegister(std::uint8_t value);
    void readRegister();
    // The Cancel button: the operation ends after the exchange or page under way.
    void stop();
    // An operation dialog has closed, whatever closed it.
    void dialogClosed();

private:
    Programmer &m_programmer;
};
