// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/SimulatedBoxes.h"

#include "sim/MemoryFile.h"

// Runs simulated boxes inside the program, each in its own heap entry, so growing the vector moves
// neither a box nor its pty; destruction stops every pty before any entry is freed.
SimulatedBoxes::~SimulatedBoxes()
{
    for (const std::unique_ptr<Entry> &entry : m_boxes)
        entry->pty.stop();
}

bool SimulatedBoxes::start(int count, const QString &memoryFile, QString *error)
{
    m_memoryFile = memoryFile;
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<Entry>();
        if (!m_memoryFile.isEmpty() && !loadMemoryFile(m_memoryFile, entry->box.memory(), error))
            return false;
        // A failure drops only this entry; boxes already in the list keep running until the
        // destructor.
        if (!entry->pty.start(LineTiming{}, BoxFault{}, error))
            return false;
        m_boxes.push_back(std::move(entry));
    }
    return true;
}

bool SimulatedBoxes::save(QString *error)
{
    // Nothing to write back counts as success.
    if (m_memoryFile.isEmpty() || m_boxes.empty())
        return true;
    Entry &entry = *m_boxes.front();
    return entry.pty.line().withBox(
        [&](SimulatedBox &box) { return saveMemoryFile(m_memoryFile, box.memory(), error); });
}
