#pragma once

#include "production/ChipFields.h"
#include "cli/ChipPrompt.h"
#include "boxes/Gang.h"
#include "production/RunLog.h"
#include "production/SerialAllocator.h"
#include "production/SerialField.h"
#include "production/SerialStore.h"
#include "cli/StationView.h"

#include <functional>
#include <optional>
#include <vector>

// How a run goes from chip to chip.
struct StationSetup {
    std::vector<StationField> fields;  // numbers and checksums written into every chip
    SerialStore *store = nullptr;      // when set, a round takes every field's numbers from it at once
    RunLogSink *log = nullptr;             // a line per chip
    RunLogContext logContext;
    bool station = false;              // chip after chip on the open ports
    int chips = 0;                     // in station mode: this many, without asking; 0: ask
    std::function<NextChip()> askNext; // in station mode without `chips`: another chip?

    // Called for each box (its place in the gang, and the box) once its
    // chip is done, before its report is taken (a read saves its file here).
    std::function<void(std::size_t, BoxRun &)> afterChip;
    // Called before each round of chips starts, and with the reports of
    // each round once it is done (the boxes whose ports did not open come
    // first, as a round of their own).
    std::function<void()> roundStarts;
    std::function<void(const std::vector<BoxReport> &)> roundDone;
    // Something the operator should read (standard error).
    std::function<void(const QString &)> note;
};

// A run of chips on a gang of boxes (one box or several): the ports open
// once; then for each round every box that is still open gets its next
// numbers (all fields' taken at once, before any box starts, in the order
// of the boxes), its image with them, and runs its chip; each chip's
// report goes to the log. Without station mode there is one round. With
// fewer numbers left than boxes, as many boxes as there are numbers run
// and the others are reported as not run; the station then ends.
//
// A box whose port is lost leaves the station; a signal ends it after the
// chips under way; numbers that run out or a log that cannot be written end
// it before the next chip.
class Station {
public:
    Station(Gang &gang, StationSetup setup);

    // Every chip's report, in order; the boxes whose ports did not open first.
    std::vector<BoxReport> run();

    // The worst status among the chips, or among the refusals that ended the
    // station; 128 + the signal's number once interrupted.
    int exitStatus() const;

    struct Tally {
        QString port;
        int ok = 0;
        int failed = 0;
    };
    // Per box, the chips that succeeded and those that did not.
    const std::vector<Tally> &tally() const { return m_tally; }
    // The chips of every box together (not the boxes whose ports did not
    // open: they touched no chip).
    ShiftCount shift() const { return m_shift; }
    // "COM1 3 ok, 1 failed; COM2 ..." in the command line's language.
    QString tallyText() const;
    int rounds() const { return m_rounds; }

private:
    bool giveNumbers(std::vector<BoxRun *> &boxes, std::vector<BoxRun *> &waiting);
    bool numbersForAnotherChip();
    void warnOfFewNumbers(const FieldsLeft &left, std::uint64_t taken);
    void record(BoxRun &box, std::size_t index, std::vector<BoxReport> &round);
    bool anotherChip();

    Gang &m_gang;
    StationSetup m_setup;
    std::vector<Tally> m_tally;
    ShiftCount m_shift;
    std::vector<BoxReport> m_reports;
    int m_rounds = 0;
    int m_worst = 0;
    std::vector<bool> m_warned; // per field: the operator was told that few numbers are left
};
