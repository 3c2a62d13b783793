// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which format a file is loaded and saved as: one rule for the window and
// the command line.

#include "image/ImageLoader.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// A name that asks for Intel HEX: ".hex", ".ihx", ".ihex" or ".eep" in any
// letter case (the names HEX files go by among the tools that write them).
bool nameAsksForHex(const QString &path);
// A name that asks for raw binary: ".bin" in any letter case.
bool nameAsksForBinary(const QString &path);

// The format a file is saved as: Intel HEX for a name that asks for it,
// raw binary for every other, so that what is saved opens again as the same
// bytes.
ImageFormat imageFormatForName(const QString &path);

// Every line up to the end record is a whole Intel HEX record: a colon,
// hex digits only, as many as the byte count makes, a line end, a type of
// 00 to 05 and an end record without data. The checksums are not weighed
// here: a HEX text with a wrong checksum is still HEX, a damaged one.
bool isWellFormedHex(QByteArrayView bytes);

// The format to load a file's bytes as, in this order:
//   the format forced (the command line's --format);
//   a name that asks for binary: binary, whatever the bytes;
//   bytes that are well-formed Intel HEX: HEX, whatever the name;
//   a name that asks for HEX: HEX (the loader finds where it is damaged);
//   anything else: binary.
// `path` empty: an input without a name (standard input).
ImageFormat formatToLoad(const QString &path, QByteArrayView bytes, std::optional<ImageFormat> forced = std::nullopt);

// Before the whole input is read, from its first bytes: binary when the
// rule above can only give binary, else HEX (whose larger size limit an
// input is then read to).
ImageFormat formatToReadAs(const QString &path, QByteArrayView firstBytes,
                           std::optional<ImageFormat> forced = std::nullopt);
