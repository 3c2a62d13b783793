// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/OperationRequests.h"

#include "programmer/Programmer.h"

namespace {

// Turns what the operation dialogs ask for into calls on the Programmer. A table pairs five
// dialogs with the call that starts each one's operation, and start() runs the matching row; the
// other methods forward directly.
struct DialogStart {
    Dialog dialog;
    void (*start)(Programmer &);
};

constexpr DialogStart kStarts[] = {
    {Dialog::Read, [](Programmer &p) { p.startRead(); }},
    {Dialog::Program, [](Programmer &p) { p.startProgram(); }},
    {Dialog::Verify, [](Programmer &p) { p.startVerify(); }},
    {Dialog::BlankCheck, [](Programmer &p) { p.startBlankCheck(); }},
    {Dialog::Erase, [](Programmer &p) { p.startErase(); }},
};

} // namespace

void OperationRequests::start(Dialog dialog)
{
    // Dialog::Register has no row, so nothing starts for it; its work goes through writeRegister()
    // and readRegister().
    for (const DialogStart &row : kStarts) {
        if (row.dialog == dialog)
            row.start(m_programmer);
    }
}

void OperationRequests::writeRegister(std::uint8_t value)
{
    m_programmer.startRegisterWrite(value);
}

void OperationRequests::readRegister()
{
    m_programmer.startRegisterRead();
}

void OperationRequests::stop()
{
    m_programmer.requestStop();
}

void OperationRequests::dialogClosed()
{
    m_programmer.clearLinkState();
}
