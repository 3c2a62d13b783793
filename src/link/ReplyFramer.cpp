#include "link/ReplyFramer.h"

#include "link/LinkState.h"

#include <algorithm>
#include <utility>

namespace {
// The most bytes one burst holds; also the most kept while looking for a
// reply behind a stream of noise.
constexpr std::size_t kMaxBurst = 2048;

bool carriesItsSum(const std::uint8_t *frame)
{
    const int sum = frameSum(frame);
    return frame[10] == ((sum >> 8) & 0xFF) && frame[11] == (sum & 0xFF);
}
} // namespace

ReplyFramer::ReplyFramer(Deliver deliver) : m_deliver(std::move(deliver)) {}

void ReplyFramer::setClassicBursts(bool on)
{
    m_classic = on;
    m_pending.clear();
}

void ReplyFramer::reset()
{
    if (!m_classic)
        m_pending.clear();
}

void ReplyFramer::handOver(std::size_t from, std::size_t count)
{
    // The handler may send the next request, which resets the framer, and
    // whatever else is pending is not part of this reply: give the handler
    // its own copy and forget the rest.
    std::vector<std::uint8_t> reply(m_pending.begin() + static_cast<std::ptrdiff_t>(from),
                                    m_pending.begin() + static_cast<std::ptrdiff_t>(from + count));
    m_pending.clear();
    if (!reply.empty())
        m_deliver(reply.data(), static_cast<int>(reply.size()));
}

std::optional<std::size_t> ReplyFramer::intactReplyAt(const ReplyShape &shape) const
{
    const std::size_t length = static_cast<std::size_t>(shape.length);
    for (std::size_t at = 0; at + length <= m_pending.size(); ++at) {
        if (m_pending[at] == shape.successCode && (!shape.summed || carriesItsSum(&m_pending[at])))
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
    if (const auto at = intactReplyAt(*expected)) {
        handOver(*at, static_cast<std::size_t>(expected->length)); // the rest is dropped
        return;
    }
    // A long stream of noise: keep only what could still begin a reply.
    if (m_pending.size() > kMaxBurst)
        m_pending.erase(m_pending.begin(), m_pending.end() - (expected->length - 1));
}

void ReplyFramer::silence(std::optional<ReplyShape> expected)
{
    if (m_pending.empty())
        return;
    if (m_classic) {
        handOver(0, m_pending.size());
        return;
    }
    if (!expected) {
        m_pending.clear();
        return;
    }
    const std::size_t length = static_cast<std::size_t>(expected->length);
    // A success reply cut short waits for its rest.
    if (m_pending.front() == expected->successCode && m_pending.size() < length)
        return;
    handOver(0, std::min(length, m_pending.size()));
}
