// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/ProgramEngine.h"

#include "link/Protocol.h"

#include <cmath>

namespace {
constexpr std::uint8_t kPacksOfSmallMicroWire = 2; // the 12-byte 93C06
} // namespace

std::int32_t programPageCount(const ChipParams &chip)
{
    return chip.BufferSize <= 64 ? 1 : static_cast<std::int32_t>(std::lround(chip.BufferSize / 8.0 / 16.0));
}

ProgramEngine::ProgramEngine(Link &link, ChipParams &chip, const ImageBuffer &image)
    : m_link(link), m_state(link.state()), m_chip(chip), m_image(image)
{
}

void ProgramEngine::start()
{
    std::vector<std::int32_t> all(static_cast<std::size_t>(programPageCount(m_chip)));
    for (std::size_t page = 0; page < all.size(); ++page)
        all[page] = static_cast<std::int32_t>(page);
    startPages(std::move(all));
}

void ProgramEngine::startPages(std::vector<std::int32_t> pages)
{
    m_pages = std::move(pages);
    m_nextPage = 0;
    m_link.beginOperation(Operation::Write, m_chip.BufferSize);
    m_link.clearReply();
    m_state.BlockIndex = 0;
    m_state.NextByte = 0;
    await();
    sendPageRequest();
}

void ProgramEngine::await()
{
    m_link.setAwaiting(Operation::Write, true);
    m_link.startWatchdog();
}

void ProgramEngine::sendPageRequest()
{
    // The next page of the plan, or the closing request past the last page.
    // Each page's data starts at its own address in the image.
    const std::int32_t page = m_nextPage < m_pages.size() ? m_pages[m_nextPage++] : programPageCount(m_chip);
    m_state.BlockIndex = page;
    m_state.NextByte = kProgramPageSize * page;
    switch (m_chip.ChipType) {
    case ChipFamily::I2C: requestI2cPage(); break;
    case ChipFamily::MicroWire: requestMicroWirePage(); break;
    case ChipFamily::SPI: requestSpiPage(); break;
    default: break; // no chip selected: nothing goes out and the watchdog reports it
    }
}

void ProgramEngine::requestI2cPage()
{
    m_state.PacksLeft = kPacksPerPage;
    buildPageRequest(i2cAddress(m_chip, kProgramPageSize * m_state.BlockIndex));
}

void ProgramEngine::requestMicroWirePage()
{
    m_state.PacksLeft = m_chip.BufferSize == 12 ? kPacksOfSmallMicroWire : kPacksPerPage;
    const std::int32_t units = twoByteMode(m_chip) ? 64 * m_state.BlockIndex : 128 * m_state.BlockIndex;
    buildPageRequest(microWireAddress(m_chip, units));
}

void ProgramEngine::requestSpiPage()
{
    m_state.PacksLeft = kPacksPerPage;
    buildPageRequest(spiAddress(m_chip, kProgramPageSize * m_state.BlockIndex));
}

void ProgramEngine::buildPageRequest(RequestAddress address)
{
    fillAddressedRequest(m_state.SendBuf, Request::PageWriteStart, address, m_state.PacksLeft, m_chip);
    ++m_state.BlockIndex;
    m_link.sumRequest();
    m_link.sendRequest();
}

void ProgramEngine::sendDataPack()
{
    TPack &pack = m_state.SendBuf;
    pack[0] = Request::PageData;
    for (int i = 0; i < kDataPackSize; ++i) {
        pack[static_cast<std::size_t>(1 + i)] = m_image.BinCode[static_cast<std::size_t>(m_state.NextByte)];
        ++m_state.NextByte;
    }
    m_link.reportProgress(m_state.NextByte);
    --m_state.PacksLeft;
    m_link.sumRequest();
    m_link.sendRequest();
}

void ProgramEngine::sendDataOrFail()
{
    // A box that acknowledges past the end of the image (a closing page
    // request answered 16, or data packs answered 11) would make the next
    // pack come from beyond the 64 KiB image: end as on an unexpected reply.
    if (m_state.NextByte < 0 || m_state.NextByte + kDataPackSize > kImageSize) {
        fail();
        return;
    }
    sendDataPack();
}

void ProgramEngine::fail(OutcomeKind kind)
{
    m_link.setAwaiting(Operation::Write, false);
    m_link.endOperation(kind, kind == OutcomeKind::BoxError ? std::optional(m_state.ReplyCode) : std::nullopt);
}

void ProgramEngine::replyGarbled()
{
    fail(OutcomeKind::BadFrame);
}

void ProgramEngine::programReplied(const std::uint8_t *Buffer, int)
{
    m_link.setAwaiting(Operation::Write, false);
    m_link.stopWatchdog();
    const std::uint8_t code = Buffer[0];
    m_state.ReplyCode = code;
    // 11 acknowledges only a page-write request: to a data pack it means the
    // pack was not taken, and the page would be reported written when it
    // was not.
    const bool answersPageRequest = m_state.SendBuf[0] == Request::PageWriteStart;

    if (code == ReplyCode::PageAck && answersPageRequest) {
        if (programPageCount(m_chip) < m_state.BlockIndex) {
            m_link.endOperation(OutcomeKind::Done);
            return;
        }
        await();
        sendDataOrFail();
        return;
    }
    if (code == ReplyCode::Done) {
        if (m_state.PacksLeft == 0 && !answersPageRequest)
            ++m_link.progress().pagesAcknowledged;
        if (m_state.PacksLeft == 0 && m_link.stopRequested()) {
            // The page under way is written; stop before the next one.
            m_link.endOperation(OutcomeKind::Interrupted);
            return;
        }
        await();
        if (m_state.PacksLeft == 0)
            sendPageRequest();
        else
            sendDataOrFail();
        return;
    }
    fail();
}
