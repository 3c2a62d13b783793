#include "link/ReplyFramer.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kMaxBurst = 2048;
}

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

void ReplyFramer::handOver()
{
    // The handler may send the next request, which resets the framer: give
    // it a copy that stays valid during the call.
    std::vector<std::uint8_t> reply;
    reply.swap(m_pending);
    if (!reply.empty())
        m_deliver(reply.data(), static_cast<int>(reply.size()));
}

void ReplyFramer::bytes(const std::uint8_t *data, int count, std::optional<ReplyShape> expected)
{
    if (count <= 0)
        return;
    if (m_classic) {
        const int room = kMaxBurst - static_cast<int>(m_pending.size());
        m_pending.insert(m_pending.end(), data, data + std::min(count, room));
        if (static_cast<int>(m_pending.size()) == kMaxBurst)
            handOver();
        return;
    }
    if (!expected) {
        m_pending.clear();
        return;
    }
    const int missing = expected->length - static_cast<int>(m_pending.size());
    m_pending.insert(m_pending.end(), data, data + std::min(count, missing));
    if (static_cast<int>(m_pending.size()) >= expected->length)
        handOver(); // the rest of this read is surplus and dropped
}

void ReplyFramer::silence(std::optional<ReplyShape> expected)
{
    if (m_pending.empty())
        return;
    if (m_classic) {
        handOver();
        return;
    }
    if (!expected) {
        m_pending.clear();
        return;
    }
    // A short error report ends with its burst; a success reply cut short
    // waits for the rest (the watchdog bounds that wait).
    if (m_pending.front() != expected->successCode)
        handOver();
}
