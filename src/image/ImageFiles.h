// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/ImageLoader.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

// The description as the application's general error box shows it: a full
// stop is added unless it already ends in one, "." or "。".
QString withFullStop(const QString &description);

// A save that failed. It is left to the application's general error
// handler, which shows `description()` (the platform's description of the
// error, ending in a full stop by the rule of withFullStop) in an error box
// captioned with the application title.
class SaveError : public std::runtime_error {
public:
    explicit SaveError(const QString &description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// How a save into a named pipe waits for a program to read it: the pipe is
// opened without blocking and tried again until a reader comes, for at
// most `timeoutMs`; `waiting` is called once when the wait begins, and
// `stop` (asked between tries; a signal cuts a try short) ends the wait
// early. Without a reader the save fails and says why.
struct PipeReaderWait {
    int timeoutMs = 30000;
    std::function<void()> waiting;
    std::function<bool()> stop;
};

// Writes `size` bytes to `path` through a temporary file that replaces the
// target only when all of them are written, so a failed save (SaveError)
// leaves an earlier file of that name as it was. A character device or a
// named pipe at `path` (also through a link) is written into instead of
// being replaced: saving to /dev/null discards the bytes.
void saveFileAtomically(const QString &path, const char *data, qint64 size, const PipeReaderWait &wait = {});

// Saves chip contents as a file of the kind its name asks for
// (imageFormatForName: Intel HEX for a HEX name, else raw binary), or of
// the format given; atomically, as above.
void saveChipData(const QString &path, const std::uint8_t *data, int size,
                  std::optional<ImageFormat> format = std::nullopt, const PipeReaderWait &wait = {});
