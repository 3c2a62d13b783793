// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/HexReach.h"
#include "boxes/InputFile.h"
#include "chips/ChipCatalogue.h"
#include "image/ImageLoader.h"
#include "production/SerialField.h"
#include "programmer/BoxReport.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The file that program and verify load, as the front end was asked for it.
struct InputRequest {
    QString file;                  // "-": standard input
    std::optional<bool> hexFormat; // given: Intel HEX (true) or raw binary (false) whatever the name
    const ChipRow *chip = nullptr;
    bool checkChecksums = true;    // a HEX record's wrong checksum refuses the file
    bool strictHex = false;        // HEX records that give an address two different bytes refuse the file
    QString fileSha256;            // the SHA-256 the file must have (a job's); empty: any
    bool programs = false;         // program (else verify)
    bool merge = false;            // the file goes over the chip's own bytes where it has none
    bool pad = false;              // a HEX file's gaps are 0xFF: the whole chip is written
    bool allowEmpty = false;       // an empty file or a HEX file without data is meant
    bool allowLarger = false;      // a binary file larger than the chip gives its first bytes
};

// The input read, loaded once for every box, and what it gives the chip.
struct InputPlan {
    InputFile input;
    std::shared_ptr<const LoadedImage> image;
    std::vector<bool> patch; // a patch: the addresses the file (or a field) gives; empty: the whole chip
    bool partial = false;    // a HEX file, not padded, that defines only a part of the chip
    FileSizeFit size;        // a raw binary file's size next to the chip's
};

// Why the input cannot be run; the front end words it with the input's name.
struct InputPlanProblem {
    enum Kind {
        Unreadable,    // `fault`
        HexTooLong,    // a HEX text longer than `limit` bytes, more than the chip can need
        Sha256Changed, // the file's SHA-256 is `sha256`, not the one asked for
        FormatNotRead, // a name of a format (`format`) that is not read here
        LoadRefused,   // `load`; data past the chip: how far it `reach`es
        MergeNeedsHex, // merge asked for with a binary file
        NoDataRecord,  // a HEX file without data, and nothing said that it is meant
        Empty,         // an empty binary file, the same
        SizeRefused,   // a binary file larger than the chip: `size`
        Overlapping,   // HEX records give an address two different bytes (`overlap`), and strictHex
    };
    Kind kind = Unreadable;
    InputFault fault;
    qint64 limit = 0;
    QString sha256;
    QString format;
    LoadRefusal load;
    std::optional<HexReach> reach;
    FileSizeFit size;
    HexOverlap overlap;
};

// The steps of planning the input, in the order a run takes them; each gives
// the problem that stops it. Only for a command that loads a file.

// Opens it and reads it as far as an image of the chip can need.
std::optional<InputPlanProblem> openInput(const InputRequest &request, InputPlan &plan);
// The file is the one asked for by its SHA-256.
std::optional<InputPlanProblem> checkInputSha256(const InputRequest &request, const InputPlan &plan);
// Loads the image, as its format; with `strictHex`, records that contradict
// each other refuse it.
std::optional<InputPlanProblem> loadInput(const InputRequest &request, InputPlan &plan);
// A HEX file that defines only part of the chip is a patch unless padded;
// an empty file is refused unless meant.
std::optional<InputPlanProblem> planPatch(const InputRequest &request, InputPlan &plan);
// A raw binary file larger than the chip is refused; `plan.size` says how
// it fits otherwise.
std::optional<InputPlanProblem> fitInputSize(const InputRequest &request, InputPlan &plan);

// What a box's report says of the file loaded (`file`: as given).
void describeInput(BoxReport &report, const QString &file, const InputPlan &plan);

// The fields are written like the file's own bytes, also into a patch; a
// patch whose file and fields together give every byte of the chip is the
// whole chip (written without reading it first).
void patchFields(const std::vector<ChipField> &fields, std::vector<bool> &patch);

// The SHA-256 of `bytes`, in hex.
QString sha256Hex(const QByteArray &bytes);
