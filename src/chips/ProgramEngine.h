#pragma once

#include "chips/ChipFamily.h"
#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"
#include "link/Link.h"
#include "core/WindowServices.h"

// Program: writes the first BufferSize bytes of the image into the chip in
// pages of 128 bytes, each a page-write request followed by data packs of 8
// bytes, every pack acknowledged before the next goes out.
class ProgramEngine {
public:
    ProgramEngine(Link &link, ChipParams &chip, const ImageBuffer &image, WindowServices &windows);

    // Start handler: the confirm button of the Program dialog.
    void start();

    // Page-request builders, one per family, and the data-pack builder.
    void Write24Cxx();
    void Write93Cxx();
    void Write25Cxx();
    void WriteData();

    // Reply handler, called by the receive dispatch while Writing is set.
    void WriteICStr(const std::uint8_t *Buffer, int count);

private:
    void sendPageRequest();
    void buildPageRequest(RequestAddress address);
    void await();
    void sendDataOrFail();
    void fail();

    Link &m_link;
    LinkState &m_state;
    ChipParams &m_chip;
    const ImageBuffer &m_image;
    WindowServices &m_windows;
};
