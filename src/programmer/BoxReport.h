// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/ByteDifferences.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The exit statuses of zazovod-cli; with several boxes the highest wins.
namespace ExitStatus {
inline constexpr int Ok = 0;
inline constexpr int Mismatch = 1; // a verify found differences, or a chip is not blank
inline constexpr int Usage = 2;    // the command line or a file was refused
inline constexpr int PortFailed = 3;
inline constexpr int LinkFailed = 4;
// Stopped by signal n: 128 + n, the run's status and every box's it interrupted.
inline constexpr int interruptedBy(int signalNumber)
{
    return 128 + signalNumber;
}
} // namespace ExitStatus

// Refused: the chip was not run because it already holds a number of the
// run's fields (neither a pass nor a failure).
enum class BoxResult { Ok, Mismatch, NotBlank, Error, Interrupted, Refused };

// A field written into a chip: its name and format, where it lies, and
// its value as written and as a number.
struct ChipFieldValue {
    QString name;
    QString format;
    int address = 0;
    QString text;
    std::uint64_t value = 0;
};

// The serial number a chip was given: as written into it, and its value
// (of the first field), and every field written.
struct ChipSerial {
    QString text;
    std::uint64_t value = 0;
    std::vector<ChipFieldValue> fields;
};

// A remark on a box's run: a stable key for scripts ("file-shorter",
// "chip-all-zero", ...) and the sentence in the run's language.
struct ReportRemark {
    QString key;
    QString message;
};

// What one box did, for the text and JSON reports.
struct BoxReport {
    QString port;
    QString device;       // the device the port resolved to
    QString chip;
    QString command;
    BoxResult result = BoxResult::Error;
    int status = ExitStatus::Ok;
    QStringList messages; // the texts the window would have shown, in order
    QString reason;       // why the box ended as it did: a stable key ("no-reply", "box-error", ...)
    QString portProblem;  // a port that did not open: missing, not-serial, permission, busy, ...
    std::optional<int> code; // the box's reply code where the failing reply carried one
    int bytes = 0;        // chip bytes really read, or programmed and acknowledged
    std::optional<int> bytesCompared; // a verify or blank check that failed on the line: how far it came
    double seconds = 0;
    // Of the chip data as read, programmed or verified; none without data.
    std::optional<std::uint32_t> crc32;
    QString sha256;
    // A program of some pages (a patch, --only-changed): the SHA-256 of
    // those pages as read back, in address order; empty when none was.
    QString writtenSha256;
    bool chipReadBack = false; // the data above is what was read back from the chip, every byte of it
    bool verified = false;     // a verify compared the chip with the image and found it equal
    bool listsMismatches = false; // a verify ran: `mismatches` is meaningful
    bool listsNotBlank = false;   // a blank check ran: `notBlank` is meaningful
    std::vector<ByteDifference> mismatches;
    std::vector<ByteDifference> notBlank;
    std::optional<int> registerValue;
    bool programs = false; // the command writes pages: the text report shows them
    int pagesWritten = 0; // pages of 128 bytes whose every pack the box acknowledged
    int pagesTotal = 0;   // the chip's pages
    std::vector<ReportRemark> warnings; // what looks wrong but did not fail
    std::vector<ReportRemark> notes;    // what is worth knowing and is no fault (a blank chip read)
    QString file;         // the file programmed, verified or read into; empty: none
    std::optional<qint64> fileSize; // its size in bytes, where known
    std::optional<int> fileDefines; // a patch: how many bytes the file gives
    std::optional<ChipSerial> serial; // the number written into this chip (--serial)
    std::optional<ChipFieldValue> numberHeld; // a refused chip: the number of a field it already held
    int round = 0;        // station mode: the box's chip count, from 1; 0 otherwise
    std::chrono::steady_clock::time_point started{};
    std::chrono::steady_clock::time_point ended{};
};

// "ok", "mismatch", "not-blank" or "error".
inline QString resultName(BoxResult result)
{
    switch (result) {
    case BoxResult::Ok: return QStringLiteral("ok");
    case BoxResult::Mismatch: return QStringLiteral("mismatch");
    case BoxResult::NotBlank: return QStringLiteral("not-blank");
    case BoxResult::Error: return QStringLiteral("error");
    case BoxResult::Interrupted: return QStringLiteral("interrupted");
    case BoxResult::Refused: return QStringLiteral("refused");
    }
    return {};
}
