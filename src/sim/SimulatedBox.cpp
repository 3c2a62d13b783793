// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimulatedBox.h"

#include "sim/BoxChipTypes.h"

#include <utility>

namespace {
// Plays the programmer box: handle() takes one request, finds the fault due, checks the pack, has
// carryOut() act on the memory, page or status register, and returns the reply. A page write spans
// several requests, so its state waits in m_page between them. Faults in how a reply is sent are
// not played here but handed to the line through m_last, which the next handle() resets, so it has
// to be read before that.
constexpr int kMaxPacksPerPage = kPacksPerPage;
constexpr int kDataBytes = kDataPackSize;

std::uint8_t chipType(const std::uint8_t *request)
{
    return request[6];
}
} // namespace

std::uint16_t packSum(const std::uint8_t *pack)
{
    // Ten bytes add up to at most 2550, so 16 bits cannot overflow. The request 04 00 a0 00 00 00
    // 01 00 00 00 sums to 0xA5, and its bytes 10 and 11 must be 00 a5.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum = static_cast<std::uint16_t>(sum + pack[i]);
    return sum;
}

SimulatedBox::SimulatedBox()
{
    m_memory.fill(0xFF);
}

void SimulatedBox::setFault(const BoxFault &fault)
{
    m_fault = fault;
    m_faultCountdown = fault.kind == BoxFault::Kind::None ? 0 : fault.atRequest;
}

void SimulatedBox::setRandomFaults(int percent, std::uint32_t seed)
{
    m_randomPercent = percent;
    m_random.seed(seed);
}

BoxFault::Kind SimulatedBox::armedFaultDueNow()
{
    // Counts down once per request, so call it exactly once for each. Armed for request 2, the
    // first call leaves 1 and gives None, the second reaches 0 and gives the kind. Zero then means
    // disarmed, so the fault comes once.
    if (m_faultCountdown > 0 && --m_faultCountdown == 0)
        return m_fault.kind;
    return BoxFault::Kind::None;
}

BoxFault::Kind SimulatedBox::randomFaultFor(const Reply &reply)
{
    // The draw is 0 to 99, so 25 percent accepts 0 to 24 and 100 accepts all. At 0 nothing is
    // drawn and the random sequence does not advance.
    if (m_randomPercent <= 0 || std::uniform_int_distribution<int>(0, 99)(m_random) >= m_randomPercent)
        return BoxFault::Kind::None;
    const bool blockData = reply.size() == kRequestSize && reply[0] == BlockRead;
    std::vector<BoxFault::Kind> fitting;
    for (const HarmlessFault &fault : kHarmlessFaults) {
        if (blockData || !fault.blockRepliesOnly)
            fitting.push_back(fault.kind);
    }
    ++m_randomFaults;
    // At least one harmless kind must fit any reply: with an empty list, size() - 1 would wrap
    // round.
    return fitting[std::uniform_int_distribution<std::size_t>(0, fitting.size() - 1)(m_random)];
}

namespace {
// The kinds that the line carries out on a reply that the box made as usual.
bool carriedByTheLine(BoxFault::Kind kind)
{
    using K = BoxFault::Kind;
    switch (kind) {
    case K::SplitReply:
    case K::ExtraBytes:
    case K::LateSurplus:
    case K::DoubledReply:
    case K::BytePerWrite:
    case K::NoiseInFront:
    case K::LookalikeNoise:
    case K::StrayThenSplit:
    case K::StrayByte:
    case K::LateReply:
        return true;
    default:
        return false;
    }
}
} // namespace

SimulatedBox::Reply SimulatedBox::handle(const std::uint8_t *request, int n)
{
    using K = BoxFault::Kind;
    ++m_requests;
    m_last = {};
    const K armed = armedFaultDueNow();

    // These kinds return before the request is looked at, so an open page stays open and
    // m_previousReply keeps the older reply.
    switch (armed) {
    case K::ErrorCode:
        return {m_fault.code};
    case K::Silence:
        return {};
    case K::NoisyErrorCode: {
        Reply reply = m_fault.noise;
        reply.push_back(m_fault.code);
        return reply;
    }
    case K::Unplug:
        m_last.delivery = armed;
        return {};
    default:
        break;
    }

    Reply reply;
    // The length goes first, because the checks after it read up to byte 11.
    if (n != kRequestSize) {
        reply = {FrameError};
    } else if (const std::uint16_t sum = packSum(request); request[10] != (sum >> 8) || request[11] != (sum & 0xFF)) {
        reply = {RequestSumError};
    } else if (armed == K::DataRefused && request[0] == Data) {
        reply = {PageAccepted}; // the pack's bytes are not taken
    } else if (armed == K::ReadRefused && request[0] == BlockRead) {
        reply = {PageAccepted};
    } else {
        reply = carryOut(request);
    }
    // Stored before a fault alters it, so a later stale reply repeats the unspoilt one. On the
    // first request there is no previous reply and the fresh one goes out.
    const Reply previous = std::exchange(m_previousReply, reply);
    if (armed == K::StaleReply && !previous.empty())
        reply = previous;
    // Only a 12-byte reply carries a sum. Adding one makes its low byte wrong even at FF, which
    // wraps to 00.
    if (armed == K::WrongChecksum && reply.size() == kRequestSize)
        ++reply[11];
    if (carriedByTheLine(armed)) {
        m_last.delivery = armed;
        m_last.delayMs = m_fault.delayMs;
    }
    else if (armed == K::None)
        m_last.delivery = randomFaultFor(reply);
    return reply;
}

SimulatedBox::Reply SimulatedBox::carryOut(const std::uint8_t *request)
{
    // A pack refused in handle() does not get here, so a bad sum leaves the open page as it was
    // and the pack can be sent again.
    if (request[0] != Data)
        m_page.reset();
    switch (request[0]) {
    case PageWrite:
        return startPage(request);
    case Data:
        return takeData(request);
    case BlockRead:
        return readBlock(request);
    case Erase:
        return erase(request);
    case RegisterRead:
        if (chipType(request) != BoxChipType::Spi)
            return {FrameError};
        return {RegisterRead, m_status};
    case RegisterWrite:
        if (chipType(request) != BoxChipType::Spi)
            return {FrameError};
        m_status = request[1];
        return {Done};
    default:
        return {FrameError};
    }
}

SimulatedBox::Reply SimulatedBox::startPage(const std::uint8_t *request)
{
    const auto start = decodeAddress(request);
    const int packs = request[5];
    if (!start || packs < 1 || packs > kMaxPacksPerPage)
        return {FrameError};
    m_page = Page{*start, packs, 0, {}};
    m_page->bytes.reserve(static_cast<std::size_t>(packs * kDataBytes));
    return {PageAccepted};
}

SimulatedBox::Reply SimulatedBox::takeData(const std::uint8_t *request)
{
    if (!m_page)
        return {FrameError};
    m_page->bytes.insert(m_page->bytes.end(), request + 1, request + 1 + kDataBytes);
    // With two packs expected, the second brings the count to 2 and writes both packs' bytes;
    // until then the memory is unchanged.
    if (++m_page->packsReceived == m_page->packsExpected)
        writePage();
    return {Done};
}

void SimulatedBox::writePage()
{
    for (std::size_t k = 0; k < m_page->bytes.size(); ++k)
        m_memory[m_page->start.at(static_cast<std::uint32_t>(k))] = m_page->bytes[k];
    // Only after the loop, since the page owns the bytes being copied.
    m_page.reset();
    m_last.wrotePage = true;
    ++m_changes;
}

SimulatedBox::Reply SimulatedBox::readBlock(const std::uint8_t *request) const
{
    const auto start = decodeAddress(request);
    if (!start)
        return {FrameError};
    Reply reply(kRequestSize, 0);
    reply[0] = BlockRead;
    for (int k = 0; k < kDataBytes; ++k)
        reply[static_cast<std::size_t>(1 + k)] = m_memory[start->at(static_cast<std::uint32_t>(k))];
    // Taken once bytes 0 to 9 are final. Eight blank bytes give 4 + 8 * 255 = 2044, or 0x07FC, so
    // the reply ends in 07 FC.
    const std::uint16_t sum = packSum(reply.data());
    reply[10] = static_cast<std::uint8_t>(sum >> 8);
    reply[11] = static_cast<std::uint8_t>(sum & 0xFF);
    return reply;
}

SimulatedBox::Reply SimulatedBox::erase(const std::uint8_t *request)
{
    if (chipType(request) != BoxChipType::MicroWire)
        return {FrameError};
    m_memory.fill(0xFF);
    m_last.erased = true;
    ++m_changes;
    return {Done};
}
