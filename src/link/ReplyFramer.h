#pragma once

#include "link/Operation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Cuts the received byte stream into replies.
//
// Early hand-over (the normal mode): a reply goes to its handler as soon as
// it is complete: 12 bytes for a block, 2 for a register read, 1 for a
// status byte. A reply whose first byte is not the success code is an error
// report; it is handed over when the burst ends or the full length has
// arrived, whichever comes first. A success reply cut short by a silence is
// completed from the bytes that follow. Bytes beyond the reply in the same
// read are dropped, as are bytes that come while nothing waits.
//
// Classic bursts (kept for measurements): everything received up to a
// silence is handed over as one event, at most 2048 bytes, as the old serial
// component did.
class ReplyFramer {
public:
    using Deliver = std::function<void(const std::uint8_t *data, int count)>;

    explicit ReplyFramer(Deliver deliver);

    void setClassicBursts(bool on);
    bool classicBursts() const { return m_classic; }

    // Forget a partly received reply (a new request is on its way).
    void reset();

    // `expected` is the shape of the reply now awaited, or nothing.
    void bytes(const std::uint8_t *data, int count, std::optional<ReplyShape> expected);
    void silence(std::optional<ReplyShape> expected);

private:
    void handOver();

    Deliver m_deliver;
    std::vector<std::uint8_t> m_pending;
    bool m_classic = false;
};
