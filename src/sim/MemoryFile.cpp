// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/MemoryFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

// Moves the chip memory between a raw file and the box's array; on failure both functions put the
// path and a reason in `error`, which must not be null.
bool loadMemoryFile(const QString &path, SimulatedBox::Memory &memory, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Asks for one byte more than the memory holds, so that a longer file shows itself: 65537
    // bytes come back and the size check fails, without reading the rest.
    const QByteArray bytes = file.read(SimulatedBox::kMemorySize + 1);
    if (bytes.size() != SimulatedBox::kMemorySize) {
        *error = QStringLiteral("%1: not a chip contents file (%2 bytes instead of %3); left as it is")
                     .arg(path)
                     .arg(file.size())
                     .arg(SimulatedBox::kMemorySize);
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    return true;
}

bool saveMemoryFile(const QString &path, const SimulatedBox::Memory &memory, QString *error)
{
    QSaveFile file(path);
    // A failed or short write skips commit(), and QSaveFile then discards its temporary file when
    // it is destroyed.
    if (file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char *>(memory.data()), SimulatedBox::kMemorySize) == SimulatedBox::kMemorySize
        && file.commit())
        return true;
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}
