// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/CharStream.h"

#include <QIODevice>

namespace {
constexpr qsizetype kChunk = 16 * 1024;
}

CharStream::CharStream(QIODevice &device) : m_device(device) {}

bool CharStream::fill()
{
    if (m_pos < m_buffer.size())
        return true;
    // Once the device has given nothing or an error it is not read again, so the end stays the
    // end.
    if (m_exhausted)
        return false;
    m_buffer.resize(kChunk);
    const qint64 got = m_device.read(m_buffer.data(), kChunk);
    m_pos = 0;
    if (got <= 0) {
        m_buffer.clear();
        m_exhausted = true;
        m_failed = got < 0;
        return false;
    }
    // A short read shrinks the buffer to what came, since its size is the limit m_pos is tested
    // against.
    m_buffer.resize(got);
    return true;
}

bool CharStream::atEnd()
{
    // The 0x1A is only looked at, not consumed, so later calls stop at it too.
    return !fill() || static_cast<std::uint8_t>(m_buffer[m_pos]) == kEndOfFile;
}

std::uint8_t CharStream::read()
{
    if (atEnd())
        return kEndOfFile;
    return static_cast<std::uint8_t>(m_buffer[m_pos++]);
}

bool CharStream::skip(std::uint8_t c)
{
    if (atEnd() || static_cast<std::uint8_t>(m_buffer[m_pos]) != c)
        return false;
    ++m_pos;
    return true;
}
