// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/BoxOnPty.h"
#include "sim/SimulatedBox.h"

#include <QString>

#include <memory>
#include <vector>

// Simulated boxes started inside the program, each on a pseudo-terminal of
// its own, for --sim: no hardware needed.
class SimulatedBoxes {
public:
    ~SimulatedBoxes();

    // Starts `count` boxes, unpaced. With a memory file (one box only) the
    // chip starts with its contents; a missing file is a blank chip.
    bool start(int count, const QString &memoryFile, QString *error);
    // Writes the chip back to the memory file, if there is one.
    bool save(QString *error);
    QString path(int i) const { return m_boxes[static_cast<std::size_t>(i)]->pty.path(); }

private:
    struct Entry {
        SimulatedBox box;
        BoxOnPty pty{box};
    };
    std::vector<std::unique_ptr<Entry>> m_boxes;
    QString m_memoryFile;
};
