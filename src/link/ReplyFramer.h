#pragma once

#include "link/Operation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Cuts the received byte stream into replies.
//
// Early hand-over (the normal mode): a reply goes to its handler as soon as
// it is there whole and intact: 12 bytes starting with the success code and
// carrying their sum for a block, 2 bytes starting with the success code for
// a register read, the awaited success code for a status byte. Bytes in
// front of an intact reply are strays (noise, late surplus of the previous
// reply) and are skipped; bytes after it in the same read are surplus and
// dropped, as are bytes that come while nothing waits.
//
// Without an intact reply the end of the burst (a silence of more than
// 100 ms) decides, as the silence-delimited component would have: a burst
// that starts with the success code but is too short waits for the rest
// (the watchdog bounds that wait); any other burst is handed over as it
// starts, at most the reply's length: an error report (a lone byte that is
// not the awaited code), or a whole reply that fails its sum.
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
    std::optional<std::size_t> intactReplyAt(const ReplyShape &shape) const;
    void handOver(std::size_t from, std::size_t count);

    Deliver m_deliver;
    std::vector<std::uint8_t> m_pending;
    bool m_classic = false;
};
