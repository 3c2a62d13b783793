// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipFamily.h"
#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"
#include "link/Link.h"

#include <cstdint>
#include <vector>

// The pages Program writes: 128 bytes each; the 12-byte chips have one.
std::int32_t programPageCount(const ChipParams &chip);

// Program: writes the first BufferSize bytes of the image into the chip in
// pages of 128 bytes, each a page-write request followed by data packs of 8
// bytes, every pack acknowledged before the next goes out. After the last
// page one more page request, for the page just past the chip, closes the
// transfer.
class ProgramEngine {
public:
    ProgramEngine(Link &link, ChipParams &chip, const ImageBuffer &image);

    // Writes every page.
    void start();
    // Writes only the given pages (ascending page numbers below
    // programPageCount), each exactly as a whole Program writes it, then
    // sends the same closing request.
    void startPages(std::vector<std::int32_t> pages);

    // Page-request builders, one per family, and the data-pack builder.
    void requestI2cPage();
    void requestMicroWirePage();
    void requestSpiPage();
    void sendDataPack();

    // The reply to a page request or a data pack, called by the receive
    // dispatch while Writing is set.
    void programReplied(const std::uint8_t *Buffer, int count);
    // The acknowledgement could not be told from line noise around it.
    void replyGarbled();

private:
    void sendPageRequest();
    void buildPageRequest(RequestAddress address);
    void await();
    void sendDataOrFail();
    void fail(OutcomeKind kind = OutcomeKind::BoxError);

    std::vector<std::int32_t> m_pages; // the pages to write, in order
    std::size_t m_nextPage = 0;
    Link &m_link;
    LinkState &m_state;
    ChipParams &m_chip;
    const ImageBuffer &m_image;
};
