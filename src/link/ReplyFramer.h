// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Operation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Cuts the received byte stream into replies.
//
// Early hand-over (the normal mode): a reply goes to its handler as soon as
// it is there whole and intact.
//
// A block reply carries its sum, so it is known wherever it starts: 12
// bytes starting with the success code and carrying their sum. Bytes in
// front of it are strays (noise, late surplus of the previous reply) and
// are skipped. When the burst ends without an intact block, fewer than 12
// bytes holding the success code are a reply cut short by a pause, perhaps
// behind strays, and wait for the rest (the watchdog bounds that wait);
// otherwise the burst is handed over as it starts, at most 12 bytes: an
// error report, or a whole reply that fails its sum.
//
// A status byte or a register reply carries no sum and cannot be told from
// noise. It is handed over at once only when the burst holds exactly the
// reply, or the reply repeated. Any other burst waits for its end: a burst that holds the success code among other bytes is garbled (a stray
// success code in front of an error report must never be taken for
// success, nor stray bytes for a register value); a burst without the
// success code is an error report, whose code is its last byte (noise comes
// in front of a reply, not after it).
//
// Bytes after a reply that was handed over are surplus and dropped, as are
// bytes that come while nothing waits.
//
// A burst that begins with the request just sent, byte for byte, is the
// line echoing it (a loopback plug, a half-duplex adapter), not a reply:
// the echo is reported instead of handing anything over. Bytes that begin
// like the request are held until they are the whole request or stop being
// like it (an echoed block-read request starts with the block code and
// carries its sum; an echoed register-read request starts with 6).
//
// Classic bursts (kept for measurements): everything received up to a
// silence is handed over as one event, at most 2048 bytes, as the old serial
// component did.
class ReplyFramer {
public:
    using Deliver = std::function<void(const std::uint8_t *data, int count)>;
    using Garbled = std::function<void()>;
    using Echoed = std::function<void()>;

    ReplyFramer(Deliver deliver, Garbled garbled, Echoed echoed = {});

    void setClassicBursts(bool on);
    bool classicBursts() const { return m_classic; }

    // Forget a partly received reply (a new request is on its way).
    void reset();
    // The same, and remember `request` (12 bytes) as the request just sent.
    void reset(const std::uint8_t *request);

    // `expected` is the shape of the reply now awaited, or nothing.
    void bytes(const std::uint8_t *data, int count, std::optional<ReplyShape> expected);
    void silence(std::optional<ReplyShape> expected);

private:
    std::optional<std::size_t> intactReplyAt(const ReplyShape &shape) const;
    void handOver(std::size_t from, std::size_t count);
    void blockBurstEnded(const ReplyShape &shape);
    void statusBurstEnded(const ReplyShape &shape);
    bool isRepeatedReply(const ReplyShape &shape) const;
    enum class Echo { No, Partly, Whole };
    Echo echoOfRequest() const;
    void echoed();

    Deliver m_deliver;
    Garbled m_garbled;
    Echoed m_echoed;
    std::vector<std::uint8_t> m_request; // the request just sent; empty: none
    std::vector<std::uint8_t> m_pending;
    bool m_overflowed = false; // bytes were dropped from the front of a long burst
    bool m_classic = false;
};
