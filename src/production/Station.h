// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ChipFields.h"
#include "production/NextChip.h"
#include "production/ProductionProblem.h"
#include "production/RunLog.h"
#include "production/SerialAllocator.h"
#include "production/SerialField.h"
#include "production/SerialStore.h"
#include "production/ShiftCount.h"
#include "production/StationBoxes.h"
#include "production/StationHeartbeat.h"

#include <functional>
#include <optional>
#include <vector>

// How a run goes from chip to chip.
struct StationSetup {
    std::vector<StationField> fields;  // numbers and checksums written into every chip
    SerialStore *store = nullptr;      // when set, a round takes every field's numbers from it at once
    RunLogSink *log = nullptr;             // a line per chip
    RunLogContext logContext;
    // In station mode, told how the station stands: at its start, when a
    // round starts and when it is done, while it waits for the operator,
    // and when it ends. None: no heartbeat.
    StationHeartbeat *heartbeat = nullptr;
    bool station = false;              // chip after chip on the open ports
    int chips = 0;                     // in station mode: this many, without asking; 0: ask
    // In station mode without `chips`: another chip? Asked before every
    // round, the first too, so that no round starts before its chips are in.
    std::function<NextChip()> askNext;
    // Before numbers are taken, each box reads the bytes of the numbered
    // fields and a chip that already holds a number of one of them is
    // refused (not run, no number taken).
    bool refuseNumbered = false;

    // Called for each box (its place among the boxes) once its chip is
    // done, before its report is taken (a read saves its file here).
    std::function<void(std::size_t)> afterChip;
    // Called before each round of chips starts, and with the reports of
    // each round once it is done (the boxes whose ports did not open come
    // first, as a round of their own).
    std::function<void()> roundStarts;
    std::function<void(const std::vector<BoxReport> &)> roundDone;

    // What the operator should know, as it happens:
    // a box whose port was lost leaves the station (its port), and comes
    // back once its port opens again;
    std::function<void(const QString &port)> boxLeft;
    std::function<void(const QString &port)> boxBack;
    // a round has numbers for fewer boxes than are open;
    std::function<void(std::size_t numbered, std::size_t boxes)> fewerNumbersThanBoxes;
    // a field has fewer numbers left than it warns below (once per field
    // and run: how many, the field's name, its last number as written);
    std::function<void(std::uint64_t remaining, const QString &field, const QString &last)> numbersLow;
    // a problem that ends the station or fails a chip's log line.
    std::function<void(const ProductionProblem &)> problem;
    // A box's chip was refused: it holds `held`, a number of the fields.
    std::function<void(const BoxReport &refused)> chipRefused;
    // The words of a problem in a box's report (its messages), in the
    // front end's language.
    std::function<QString(const ProductionProblem &)> describe;
};

// A run of chips on a gang of boxes (one box or several): the ports open
// once; then for each round every box that is open reads the bytes of its
// numbered fields (with refuseNumbered: a chip that holds a number of them
// is refused and gets none), the others get their next numbers (all
// fields' taken at once, before any box starts, in the order of the
// boxes), the image with them, and run their chips; each chip's report
// goes to the log. Without station mode there is one round. With fewer
// numbers left than boxes, as many boxes as there are numbers run and the
// others are not run: no chip of theirs is counted or logged, and the
// station then ends.
//
// A box whose port is lost is away: the round lines say so, and before
// each round (before its question) its port is opened again; once it
// opens the box rejoins. A signal ends the station after the chips under
// way; numbers that run out or a log that cannot be written end it before
// the next chip.
class Station {
public:
    Station(StationBoxes &boxes, StationSetup setup);

    // Every chip's report, in order; the boxes whose ports did not open first.
    std::vector<BoxReport> run();

    // The worst status among the chips, or among the refusals that ended the
    // station; 128 + the signal's number once interrupted.
    int exitStatus() const;

    struct Tally {
        QString port;
        int ok = 0;
        int failed = 0;
        int refused = 0;
    };
    // Per box, the chips that succeeded and those that did not.
    const std::vector<Tally> &tally() const { return m_tally; }
    // The chips of every box together (not the boxes whose ports did not
    // open: they touched no chip).
    ShiftCount shift() const { return m_shift; }
    // A shift starts with these chips (its log's) before the next round.
    void startShift(ShiftCount sofar) { m_shift = sofar; }
    int rounds() const { return m_rounds; }
    // The boxes that are away now (their ports lost or never opened), each
    // with the report that says why; and how many are ready for a chip.
    std::vector<BoxReport> away() const;
    std::size_t ready() const { return m_open.size(); }
    // The boxes the last round had no numbers for: their ports.
    const QStringList &notRun() const { return m_notRun; }

private:
    void rejoin();
    // The boxes taken out of `boxes`: their chips refused, or not read.
    std::vector<std::size_t> refuseNumbered(std::vector<std::size_t> &boxes);
    void runRound();
    bool giveNumbers(std::vector<std::size_t> &boxes, std::vector<std::size_t> &waiting);
    bool numbersForAnotherChip();
    void warnOfFewNumbers(const FieldsLeft &left, std::uint64_t taken);
    void record(std::size_t box, std::vector<BoxReport> &round);
    void tell(const ProductionProblem &problem) const;
    QString describe(const ProductionProblem &problem) const;
    bool anotherChip();
    // How the station stands now, for its heartbeat.
    void beat(bool roundRunning);
    void noteNumbersLeft(const FieldsLeft &left, std::uint64_t taken);

    StationBoxes &m_boxes;
    StationSetup m_setup;
    std::vector<std::size_t> m_open;       // the boxes ready for a chip, in order
    std::vector<std::optional<BoxReport>> m_away; // per box: why it is away; none while it is there
    QStringList m_notRun;
    bool m_ended = false;                  // the station ends after the round under way
    std::vector<Tally> m_tally;
    ShiftCount m_shift;
    std::vector<BoxReport> m_reports;
    int m_rounds = 0;
    int m_worst = 0;
    std::vector<bool> m_warned; // per field: the operator was told that few numbers are left
    // For the heartbeat: the last chip that did not pass, the last round's
    // time, and each numbered field's numbers left after the last take.
    StationBeat m_beat;
    std::chrono::steady_clock::time_point m_roundStarted;
};
