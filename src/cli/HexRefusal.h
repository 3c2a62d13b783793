#pragma once

#include <QString>

struct HexFault;

// The line and the reason of a damaged Intel HEX file, as a compiler names
// a place: "firmware.hex:12: checksum is 1E, the record sums to 7A and
// needs 86".
QString hexFaultText(const QString &name, const HexFault &fault);

// Why the HEX file at `path` (named `name` in messages) is refused, or
// empty when every record passes, or when the file cannot be read (the
// loader reports that). `checkChecksums` false: --ignore-checksums.
QString hexFileRefusal(const QString &path, const QString &name, bool checkChecksums);
