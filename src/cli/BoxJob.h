#pragma once

#include "chips/ChipCatalogue.h"

#include <QString>

#include <cstdint>
#include <vector>

// The chip operations a box runs one after the other. ReadBefore reads the
// whole chip before anything is written (for a backup and for the pages that
// differ) and keeps the image; ProgramChanged writes only the pages in which
// the chip differs from the image, VerifyWritten reads back only those.
enum class BoxStep { Program, Verify, Read, BlankCheck, Erase, RegRead, RegWrite, ReadBefore, ProgramChanged, VerifyWritten };

// What one box is to do.
struct BoxJob {
    QString port;   // as given: "COM1".."COM8" or a device path
    QString device; // for this run, the device the port opens; empty: the program's mapping
    const ChipRow *chip = nullptr;
    QString command; // the command's name, for the report
    std::vector<BoxStep> steps;
    std::uint8_t registerValue = 0; // what RegWrite writes
    QString backup;                 // where ReadBefore saves the chip's contents; empty: nowhere
    bool simulated = false;         // a simulated box: no settling wait after the port opens
    bool keepPortOpen = false;      // station mode: the port stays open from one chip to the next
    // The addresses the file gives a byte; where it gives none, the chip's
    // own byte (read by ReadBefore) is programmed. Empty: the whole image.
    std::vector<bool> fileCovers;
};
