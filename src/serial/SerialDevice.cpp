// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/SerialDevice.h"

#ifdef Q_OS_UNIX
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif

// Looks at an open descriptor through system calls and keeps no state. The low-latency request
// runs the pseudo-terminal test first, so a device with no line to speed up is never sent the
// ioctls.
bool isPseudoTerminal(qintptr handle)
{
#if defined(Q_OS_LINUX)
    // The slaves of Unix98 pseudo-terminals have the major numbers 136 to 143.
    struct stat info {};
    if (::fstat(static_cast<int>(handle), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned int number = major(info.st_rdev);
    return number >= 136 && number <= 143;
#elif defined(Q_OS_UNIX)
    const char *name = ::ttyname(static_cast<int>(handle));
    return name && std::strncmp(name, "/dev/pts/", 9) == 0;
#else
    Q_UNUSED(handle);
    return false;
#endif
}

bool hasHungUp(qintptr handle)
{
#ifdef Q_OS_UNIX
    // No events are asked for, since poll reports these three regardless; the zero timeout makes
    // it return at once.
    pollfd device{static_cast<int>(handle), 0, 0};
    return ::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL));
#else
    Q_UNUSED(handle);
    return false;
#endif
}

LowLatency requestLowLatency(qintptr handle)
{
    if (isPseudoTerminal(handle))
        return LowLatency::Skipped;
#ifdef Q_OS_LINUX
    const int fd = static_cast<int>(handle);
    serial_struct serial {};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return LowLatency::Refused;
    // A flag that is already set counts as success without a second ioctl.
    if (serial.flags & ASYNC_LOW_LATENCY)
        return LowLatency::Set;
    // The settings just read go back with one bit added, so the others keep their values.
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0 ? LowLatency::Set : LowLatency::Refused;
#else
    return LowLatency::Refused;
#endif
}
