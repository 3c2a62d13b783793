// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ReplyFramer.h"

#include "link/LinkState.h"

#include <algorithm>
#include <utility>

namespace {
// The most bytes one burst holds; also the most kept while looking for a
// reply behind a stream of noise.
constexpr std::size_t kMaxBurst = 2048;
} // namespace

ReplyFramer::ReplyFramer(Deliver deliver, Garbled garbled, Echoed echoed)
    : m_deliver(std::move(deliver)), m_garbled(std::move(garbled)), m_echoed(std::move(echoed))
{
}

void ReplyFramer::setClassicBursts(bool on)
{
    m_classic = on;
    m_pending.clear();
    m_overflowed = false;
}

void ReplyFramer::reset()
{
    if (!m_classic) {
        m_pending.clear();
        m_overflowed = false;
    }
}

void ReplyFramer::reset(const std::uint8_t *request)
{
    reset();
    m_request.assign(request, request + std::tuple_size_v<TPack>);
}

ReplyFramer::Echo ReplyFramer::echoOfRequest() const
{
    if (m_request.empty() || m_pending.empty())
        return Echo::No;
    const std::size_t compared = std::min(m_pending.size(), m_request.size());
    if (!std::equal(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(compared), m_request.begin()))
        return Echo::No;
    return compared == m_request.size() ? Echo::Whole : Echo::Partly;
}

void ReplyFramer::echoed()
{
    m_pending.clear();
    m_overflowed = false;
    if (m_echoed)
        m_echoed();
}

void ReplyFramer::handOver(std::size_t from, std::size_t count)
{
    // The handler may send the next request, which resets the framer, and
    // whatever else is pending is not part of this reply: give the handler
    // its own copy and forget the rest.
    std::vector<std::uint8_t> reply(m_pending.begin() + static_cast<std::ptrdiff_t>(from),
                                    m_pending.begin() + static_cast<std::ptrdiff_t>(from + count));
    m_pending.clear();
    m_overflowed = false;
    if (!reply.empty())
        m_deliver(reply.data(), static_cast<int>(reply.size()));
}

std::optional<std::size_t> ReplyFramer::intactReplyAt(const ReplyShape &shape) const
{
    const std::size_t length = static_cast<std::size_t>(shape.length);
    if (!shape.summed) {
        // Without a sum only a burst that is exactly the reply (or the reply
        // repeated) is known.
        if (isRepeatedReply(shape))
            return 0;
        return std::nullopt;
    }
    for (std::size_t at = 0; at + length <= m_pending.size(); ++at) {
        if (m_pending[at] == shape.successCode && frameCarriesItsSum(&m_pending[at]))
            return at;
    }
    return std::nullopt;
}

void ReplyFramer::bytes(const std::uint8_t *data, int count, std::optional<ReplyShape> expected)
{
    if (count <= 0)
        return;
    if (m_classic) {
        const int room = static_cast<int>(kMaxBurst - m_pending.size());
        m_pending.insert(m_pending.end(), data, data + std::min(count, room));
        if (m_pending.size() == kMaxBurst)
            handOver(0, m_pending.size());
        return;
    }
    if (!expected) {
        m_pending.clear();
        return;
    }
    m_pending.insert(m_pending.end(), data, data + count);
    switch (echoOfRequest()) {
    case Echo::Whole: return echoed();
    case Echo::Partly: return; // the rest tells whether it is the echo
    case Echo::No: break;
    }
    if (const auto at = intactReplyAt(*expected)) {
        handOver(*at, static_cast<std::size_t>(expected->length)); // the rest is dropped
        return;
    }
    // A long stream of noise: keep only what could still begin a reply.
    if (m_pending.size() > kMaxBurst) {
        m_pending.erase(m_pending.begin(), m_pending.end() - (expected->length - 1));
        m_overflowed = true;
    }
}

void ReplyFramer::silence(std::optional<ReplyShape> expected)
{
    if (m_pending.empty())
        return;
    if (m_classic) {
        if (echoOfRequest() == Echo::Whole)
            return echoed();
        handOver(0, m_pending.size());
        return;
    }
    if (!expected) {
        m_pending.clear();
        return;
    }
    if (expected->summed)
        blockBurstEnded(*expected);
    else
        statusBurstEnded(*expected);
}

void ReplyFramer::blockBurstEnded(const ReplyShape &shape)
{
    const std::size_t length = static_cast<std::size_t>(shape.length);
    if (m_pending.size() >= length) {
        // A whole frame's worth that holds no intact block: an error frame,
        // or a block that fails its sum, judged by its first byte.
        handOver(0, length);
        return;
    }
    // Less than a block: with a success code in it, the start of a reply cut
    // short by a pause (strays may come in front): wait for its rest, which
    // the watchdog bounds. Without one, an error report.
    if (std::find(m_pending.begin(), m_pending.end(), shape.successCode) == m_pending.end())
        handOver(0, m_pending.size());
}

bool ReplyFramer::isRepeatedReply(const ReplyShape &shape) const
{
    const std::size_t length = static_cast<std::size_t>(shape.length);
    if (m_overflowed || m_pending.empty() || m_pending.size() % length != 0
        || m_pending.front() != shape.successCode)
        return false;
    for (std::size_t at = length; at < m_pending.size(); ++at) {
        if (m_pending[at] != m_pending[at % length])
            return false;
    }
    return true;
}

void ReplyFramer::statusBurstEnded(const ReplyShape &shape)
{
    const std::size_t length = static_cast<std::size_t>(shape.length);
    if (m_pending.size() < length) {
        // The success code with the rest still to come waits for it; anything
        // else is an error report.
        if (m_pending.front() != shape.successCode)
            handOver(0, m_pending.size());
        return;
    }
    if (m_pending.size() == length) {
        handOver(0, length); // an error report (a success would have gone at once)
        return;
    }
    if (isRepeatedReply(shape)) {
        handOver(0, length);
        return;
    }
    const bool holdsSuccess = m_overflowed
                              || std::find(m_pending.begin(), m_pending.end(), shape.successCode) != m_pending.end();
    if (!holdsSuccess) {
        handOver(m_pending.size() - 1, 1); // the error report behind the noise
        return;
    }
    m_pending.clear();
    m_overflowed = false;
    if (m_garbled)
        m_garbled();
}
