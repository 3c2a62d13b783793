// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PseudoTerminal.h"

#include "core/SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Opens a master and slave pair, sets the slave up as a raw 57600 baud line, and holds both
// descriptors until close(). open() drops an earlier pair first, and its failure paths close what
// they opened, so the object holds either a full pair or nothing.
PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open(QString *error)
{
    close();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = failedCallText("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = failedCallText("grantpt/unlockpt");
        close();
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        *error = failedCallText("ptsname");
        close();
        return false;
    }
    // ptsname() may return a static buffer that a later call overwrites, so the object keeps its
    // own copy.
    m_path = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    termios raw{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0) {
        *error = failedCallText("open slave");
        close();
        return false;
    }
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B57600);
    if (::tcsetattr(m_slave, TCSANOW, &raw) != 0) {
        *error = failedCallText("tcsetattr");
        close();
        return false;
    }
    return true;
}

void PseudoTerminal::close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // -1 marks a descriptor as closed, so a repeated close(), such as the destructor's, does
    // nothing more.
    m_slave = m_master = -1;
    m_path.clear();
}
