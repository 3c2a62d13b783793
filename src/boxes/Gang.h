// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/BoxRun.h"

#include <memory>
#include <vector>

// Several boxes at once on one event loop: every box has its own link,
// chip state and image; their ports open and settle together, and a box
// that fails does not stop the others. Every box's report is in the words
// of `sentences` (the front end's, outliving the gang).
class Gang {
public:
    explicit Gang(const BoxSentences &sentences) : m_sentences(sentences) {}

    BoxRun &add(const BoxJob &job);
    std::vector<std::unique_ptr<BoxRun>> &boxes() { return m_boxes; }

    // Starts every box and returns when all have finished.
    void run();

    // Opens every box's port at once and returns when each has opened or
    // failed; the boxes whose ports opened, in the order added.
    std::vector<BoxRun *> open();
    // Opens the ports of `boxes` again (their devices came back), each
    // settling as at the start; those that opened, in the order given.
    std::vector<BoxRun *> open(const std::vector<BoxRun *> &boxes);
    // Reads `blocks` of the chip in each of `boxes` at once (BoxRun::peek);
    // per box, whether it read them.
    std::vector<bool> peek(const std::vector<BoxRun *> &boxes, const std::vector<std::int32_t> &blocks);
    // Runs the chip now in each of `boxes` at once and returns when all are
    // done.
    void runChips(const std::vector<BoxRun *> &boxes);

    std::vector<BoxReport> reports() const;

    // A signal asks the run to stop: each box finishes the exchange (or the
    // page) under way, then ends with the outcome "interrupted". Safe to call
    // from the event loop at any time, also before run() and more than once.
    void interrupt(int signalNumber);
    // A signal asks the run to stop once the chips under way are done: each
    // box finishes its chip (every step, its verify too), a box whose port
    // is still opening ends at once, and no box runs another chip.
    // interrupt() after it stops the chips under way too.
    void stopAfterChips(int signalNumber);
    // The signal that interrupted the run, or 0.
    int interruptedBy() const { return m_signal; }

private:
    const BoxSentences &m_sentences;
    std::vector<std::unique_ptr<BoxRun>> m_boxes;
    int m_signal = 0;
};
