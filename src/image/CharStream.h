// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

class QIODevice;

// A file read front to back one character at a time, with one character of
// look-ahead. The end of the file is the end of its bytes or a 0x1A (Ctrl+Z)
// byte, whatever follows it. Reads go through a buffer of whole chunks.
class CharStream {
public:
    static constexpr std::uint8_t kEndOfFile = 0x1A;

    explicit CharStream(QIODevice &device);

    // True when no byte follows, or the next byte is 0x1A.
    bool atEnd();
    // The next byte; at the end 0x1A, without moving on.
    std::uint8_t read();
    // Consumes the next byte if it is `c`; never moves past the end.
    bool skip(std::uint8_t c);
    // A read failed; the stream has behaved as ended since.
    bool failed() const { return m_failed; }

private:
    // Makes sure a byte is buffered unless the device is exhausted.
    bool fill();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_exhausted = false;
    bool m_failed = false;
};
