// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"

#include "image/Image.h"
#include "image/ImageFiles.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The chip operations a box runs one after the other. ReadBefore reads the
// whole chip before anything is written (for a backup and for the pages that
// differ) and keeps the image; ReadTouched reads only the pages a patch
// touches; ProgramChanged writes only the pages in which the chip differs
// from the image, VerifyWritten reads back only those; VerifyDefined
// compares only the bytes a patch defines; ReadAgain reads the chip a
// second time and fails where it differs from the first read.
enum class BoxStep {
    Program, Verify, Read, BlankCheck, Erase, RegRead, RegWrite,
    ReadBefore, ReadTouched, ProgramChanged, VerifyWritten, VerifyDefined, ReadAgain
};

// The steps a box runs for a command whose own steps are `command`, as the
// front end was asked for them.
struct StepsRequest {
    std::vector<BoxStep> command;
    bool programs = false;      // the command is program
    bool verifies = false;      // the command is verify
    bool patch = false;         // the file defines only part of the chip and is not padded
    bool onlyChanged = false;   // program only the pages that differ
    bool backup = false;        // the chip is saved first
    bool verifyAfter = false;   // program verifies what it wrote
    bool readTwice = false;     // read reads the chip a second time and compares
};
std::vector<BoxStep> boxSteps(const StepsRequest &request);

// What one box is to do.
struct BoxJob {
    QString port;   // as given: "COM1".."COM8" or a device path
    QString device; // for this run, the device the port opens; empty: the program's mapping
    const ChipRow *chip = nullptr;
    QString command; // the command's name, for the report
    std::vector<BoxStep> steps;
    std::uint8_t registerValue = 0; // what RegWrite writes
    QString backup;                 // where ReadBefore saves the chip's contents; empty: nowhere
    PipeReaderWait backupWait;      // how a backup into a named pipe waits for its reader
    bool simulated = false;         // a simulated box: no settling wait after the port opens
    bool keepPortOpen = false;      // station mode: the port stays open from one chip to the next
    // The image to program or verify; none: all 0xFF.
    std::shared_ptr<const Image> image;
    // A patch: the addresses its file (or a serial number) gives a byte;
    // where it gives none, the chip keeps its own byte and nothing is
    // compared. Empty: the whole chip.
    std::vector<bool> patch;
};
