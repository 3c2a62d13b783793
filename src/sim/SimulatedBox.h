// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Protocol.h"

#include "sim/BoxAddress.h"
#include "sim/BoxFault.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

// A programmer box without hardware: it takes 12-byte request packs and
// answers them as the real box does, over one chip memory.
//
// Requests and replies:
// - every request's sum (bytes 10 high, 11 low = plain sum of bytes 0..9) is
//   checked first; a bad one is answered 12 and not carried out;
// - 4 (block read) is answered [4, eight bytes, 0, sum high, sum low];
// - 2 (page-write start) is answered 11 and opens a page of byte 5 data
//   packs (1..16) at the request's address; 3 (data) is answered 16 and
//   adds its eight bytes to the page, and the page's last pack writes the
//   whole page into the memory;
// - 5 (erase) fills the memory with 0xFF and is answered 16;
// - 6 (register read) is answered [6, status register];
// - 7 (register write) stores byte 1 in the status register, answered 16.
//
// Choices of this box where the real one is not pinned down:
// - Memory: one 64 KiB memory for every chip type, 0xFF (blank) at start,
//   byte-addressed in image order; addresses wrap inside the space that the
//   request's addressing reaches (see BoxAddress.h), never outside 64 KiB.
//   The box does not know a chip's capacity: the 12-byte MicroWire chips
//   keep the four bytes past their end that Program and Read touch.
// - Byte 9 of a block-data reply is 0.
// - Answered 10 (frame format error): a request that is not 12 bytes long, an
//   unknown command, an unknown family in byte 6, a MicroWire address width
//   of 0 or beyond 64 KiB, a page of 0 or more than 16 packs, a data pack
//   without an open page, erase of a chip that is not MicroWire, register
//   read or write on a chip that is not SPI. Error replies are one byte.
// - Any request other than a data pack abandons an unfinished page; its
//   bytes are not written.
// - The status register is plain storage: all eight bits read back as
//   written, and no bit protects the memory. It is 0 at start.
// - A request answered by an injected error code (alone or behind stray
//   bytes), silence, or a refusal is not carried out (see BoxFault.h for the
//   fault kinds).
class SimulatedBox {
public:
    static constexpr int kRequestSize = 12;
    static constexpr int kMemorySize = 65536;
    using Memory = std::array<std::uint8_t, kMemorySize>;
    using Reply = std::vector<std::uint8_t>;

    enum Code : std::uint8_t {
        PageWrite = Request::PageWriteStart,
        Data = Request::PageData,
        BlockRead = Request::BlockRead,
        Erase = Request::Erase,
        RegisterRead = Request::RegisterRead,
        RegisterWrite = Request::RegisterWrite,
        FrameError = 10,
        PageAccepted = ReplyCode::PageAck,
        RequestSumError = 12,
        Done = ReplyCode::Done,
    };

    // What the last handled request did besides its reply.
    struct LastRequest {
        bool wrotePage = false;    // a page went into the memory
        bool erased = false;       // the memory was erased
        BoxFault::Kind delivery = BoxFault::Kind::None; // a fault of the line's due now
        int delayMs = 0;           // how long after the request a late reply goes out
    };

    SimulatedBox();

    // Handles one request of `n` bytes and returns the reply (empty: silence).
    Reply handle(const std::uint8_t *request, int n);

    Memory &memory() { return m_memory; }
    const Memory &memory() const { return m_memory; }
    std::uint8_t statusRegister() const { return m_status; }
    void setStatusRegister(std::uint8_t value) { m_status = value; }

    // Arms a fault for the fault's Nth request from now; Kind::None disarms.
    void setFault(const BoxFault &fault);
    // Besides the armed fault, gives each request with the chance of
    // `percent` in 100 one of the harmless faults that fit its reply (see
    // kHarmlessFaults), picked at random from a sequence that `seed` fixes;
    // 0 stops it.
    void setRandomFaults(int percent, std::uint32_t seed);
    // How many random faults were given so far.
    int randomFaults() const { return m_randomFaults; }
    const LastRequest &lastRequest() const { return m_last; }
    // Requests handled since the start, bad ones included.
    int requestCount() const { return m_requests; }
    // Counts every change of the memory (page written, erase).
    int memoryChanges() const { return m_changes; }

private:
    struct Page {
        ChipAddress start{};
        int packsExpected = 0;
        int packsReceived = 0;
        std::vector<std::uint8_t> bytes;
    };

    BoxFault::Kind armedFaultDueNow();
    BoxFault::Kind randomFaultFor(const Reply &reply);
    Reply carryOut(const std::uint8_t *request);
    Reply startPage(const std::uint8_t *request);
    Reply takeData(const std::uint8_t *request);
    Reply readBlock(const std::uint8_t *request) const;
    Reply erase(const std::uint8_t *request);
    void writePage();

    Memory m_memory;
    std::uint8_t m_status = 0;
    std::optional<Page> m_page;
    Reply m_previousReply; // the last reply carried out, for StaleReply
    BoxFault m_fault;
    int m_faultCountdown = 0;
    int m_randomPercent = 0;
    std::mt19937 m_random;
    int m_randomFaults = 0;
    int m_requests = 0;
    int m_changes = 0;
    LastRequest m_last;
};

// The pack sum as the box checks and writes it: the plain sum of bytes 0..9.
std::uint16_t packSum(const std::uint8_t *pack);
