// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/InputProblem.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Why the input could not be read; the front end words it, with the
// input's name().
struct InputFault {
    enum Kind {
        NotOpened,  // `problem` says why it cannot be opened
        OpenFailed, // the open failed for `systemReason`
        ReadFailed, // a read failed for `systemReason`
    };
    Kind kind = OpenFailed;
    InputProblem problem;
    QString systemReason;
};

// The file that program and verify load, read before any box starts, so
// that every box of a gang loads the same bytes and the file is read once.
// "-" is standard input. It is read no further than an image of the chip
// can need, so that an endless device or stream ends the reading.
class InputFile {
public:
    // Opens it and reads its first bytes (enough to tell its format); false
    // with the fault when it cannot be opened or read.
    bool open(const QString &given, InputFault *fault);
    // Reads on until `limit` bytes and one more are in, or the input ends;
    // false with the fault when a read fails.
    bool readUpTo(qint64 limit, InputFault *fault);
    // The input holds more than the limit it was read to.
    bool holdsMore() const { return m_bytes.size() > m_limit; }
    // Its whole size: the size of a regular file, else the bytes read when
    // it ended; -1 when it holds more than was read and its size is unknown.
    qint64 size() const;

    QString path() const { return isStandardInput() ? QString() : m_given; } // empty: standard input
    QString name() const { return m_name; }                                   // for messages
    const QByteArray &bytes() const { return m_bytes; }
    bool isStandardInput() const { return m_given == QLatin1String("-"); }

private:
    QString m_given;
    QString m_name;
    QByteArray m_bytes;
    std::unique_ptr<QFile> m_source;
    qint64 m_limit = 0;
    qint64 m_fileSize = -1; // a regular file's size
};

// What a raw binary file's size means next to the chip's; the front end
// words the refusal or the warning.
struct FileSizeFit {
    enum Kind {
        Fits,           // as large as the chip, or its size unknown: nothing to say
        TooLarge,       // refused: larger than the chip
        StreamTooLarge, // refused: a stream that holds more than the chip
        LongerLeftOut,  // larger and allowed: the bytes past the chip's are left out
        StreamLeftOut,  // a stream larger and allowed: the same
        Shorter,        // smaller: the rest of the image is 0xFF
    };
    Kind kind = Fits;
    qint64 fileBytes = 0;
    qint64 chipBytes = 0;
    bool programs = false; // program (else verify): the rest is programmed as 0xFF (else compared with it)

    bool refused() const { return kind == TooLarge || kind == StreamTooLarge; }
    // The stable key of the warning: "file-longer", "input-longer" or
    // "file-shorter"; empty without one.
    QString warningKey() const;
};

// A file larger than the chip is refused unless `allowLarger` (then its
// first chipBytes bytes are used); a smaller one leaves the rest of the
// image at 0xFF, which the warning says. `programs`: program (else verify).
// `fileBytes` -1: unknown. `holdsMore`: the file holds more than the chip
// and its size is not known (a stream read as far as the chip's size).
FileSizeFit fitFileSize(qint64 fileBytes, qint64 chipBytes, bool allowLarger, bool programs, bool holdsMore = false);
