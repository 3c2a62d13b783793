// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A pseudo-terminal whose master side the simulated box speaks through; a
// program opens the slave side (`path()`) as its serial port.
//
// The slave is put into raw mode (no echo, no line editing, no character
// translation, 8 data bits) and kept open here as well, so that the line
// stays usable when a program closes the port and opens it again.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // False with a readable reason when the system gives no pseudo-terminal.
    bool open(QString *error);
    void close();

    int masterFd() const { return m_master; }
    QString path() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
