// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-bench: whole chip operations through the real serial adapter
// against the simulated box on a pseudo-terminal, measured against the
// wire's own limit at 57600 baud, and the grid redraw and HEX load of a
// 64 KiB image.

#include "BenchRig.h"
#include "ChangedBench.h"
#include "DashboardBench.h"
#include "GangBench.h"
#include "GridBench.h"
#include "PatchBench.h"
#include "RawClient.h"
#include "StationBench.h"
#include "support/PostgresServer.h"
#include "TimeLeftBench.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Row {
    QString operation;
    QString measured;
    QString reference;
    double ratio;
};

QString seconds(double s)
{
    if (s < 0.01)
        return QString::number(s * 1000, 'f', 3) + QStringLiteral(" ms");
    return QString::number(s, 'f', s < 1 ? 4 : 2) + QStringLiteral(" s");
}

void printTable(const std::vector<Row> &rows)
{
    // As wide as the longest operation's name.
    qsizetype width = 44;
    for (const Row &row : rows)
        width = std::max(width, row.operation.size());
    const int column = -static_cast<int>(width);
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("operation"), column)
               .arg(QStringLiteral("measured"), 16)
               .arg(QStringLiteral("limit or baseline"), 20)
               .arg(QStringLiteral("ratio"), 8);
    for (const Row &row : rows)
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(row.operation, column)
                   .arg(row.measured, 16)
                   .arg(row.reference, 20)
                   .arg(QString::number(row.ratio, 'f', 3), 8);
}

// The fastest and the slowest of `runs` runs, in seconds.
struct Spread {
    double best;
    double worst;
};

// A ratio the bench holds to a bound, and the row's short name.
struct KeptRatio {
    QString name;
    double ratio;
};

template <typename SecondsOfOneRun> Spread timeRuns(int runs, SecondsOfOneRun secondsOfOneRun)
{
    Spread spread{};
    for (int run = 0; run < runs; ++run) {
        const double s = secondsOfOneRun();
        spread.best = run == 0 ? s : std::min(spread.best, s);
        spread.worst = std::max(spread.worst, s);
    }
    return spread;
}

} // namespace

// The paced operations may cost at most this much more, as a ratio to the
// wire, than the bare loop on the same pseudo-terminal in the same run.
constexpr double kMostAboveFloor = 1.03;
// A patch (a page read, written and read back) may take at most this much
// more than its wire time.
constexpr double kMostAbovePatchWire = 1.10;
// A station's chip with a HEX job the fields complete may take at most this
// much more than its wire time, and a round of sixteen boxes this much more
// than one box's chip.
constexpr double kMostAboveStationWire = 1.10;
// The boxes of the many-box station row.
constexpr int kStationBoxes = 16;
// The time left shown half-way through a read may be off the real time by
// at most this share of it.
constexpr double kMostTimeLeftError = 0.20;
// How many times each paced operation and the floor run; the best counts.
constexpr int kShortRuns = 20; // the 24C02 rows, a tenth of a second each
constexpr int kLongRuns = 3;  // the 24C512 rows and the floor, half a minute each
// The dashboard's log, and the time a page's call may take at most.
constexpr qint64 kDashboardLines = 1000000;
constexpr double kMostDashboardSeconds = 0.200;
constexpr int kDashboardRuns = 5;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help"))) {
        std::printf("zazovod-bench [--paced-only] [--no-64k] [--gang] [--changed] [--station] [--patch] "
                    "[--read-twice] [--time-left] [--dashboard]\n"
                    "  --paced-only  only the paced operations and the bare pty floor, each the best\n"
                    "                of several runs (about eight minutes)\n"
                    "  --no-64k      leave out the 24C512 rows (the floor then takes 2048 reads)\n"
                    "  --gang        only the gang rows: four paced boxes at once against one\n"
                    "  --changed     only the changed-only rows: program --only-changed --verify\n"
                    "                of a 24C512 with 1 and with 51 of its 512 pages changed, against\n"
                    "                a plain Program and Verify on the wire (about three minutes)\n"
                    "  --station     only the station rows: 20 chips of a 24C02 with a serial number\n"
                    "                and a log, the port kept open, against the wire's Program and\n"
                    "                Verify of each chip (about ten seconds); the same with a HEX\n"
                    "                job whose gap the number fills (at most %.2f times the wire);\n"
                    "                the same with the numbers and the log in PostgreSQL (each line\n"
                    "                kept in a synced spool first, as a station keeps it): a server\n"
                    "                of its own on a Unix socket when PostgreSQL's server is\n"
                    "                installed; then one box and %d boxes, each a zazovod-sim\n"
                    "                process of its own, a round of %d against one box's chip (at\n"
                    "                most %.2f times), and the program's and the simulators' CPU\n"
                    "                time per chip (about twenty seconds)\n"
                    "  --patch       only the patch row: four bytes of a HEX file into a paced\n"
                    "                24C512, its page read, written and read back as a patch run\n"
                    "                does, the best of %d runs against that page's wire time\n"
                    "                (about five seconds)\n"
                    "  --read-twice  only the row of read --verify: a paced 24C02 read twice and\n"
                    "                compared, the best of %d runs against one read (about ten seconds)\n"
                    "  --time-left   only the time-left row: the time left the window's Read dialog\n"
                    "                shows half-way through a paced 24C512, against the rest's real\n"
                    "                time (about forty seconds)\n"
                    "  --dashboard   only the dashboard rows: a PostgreSQL server of its own filled\n"
                    "                with %lld log lines of a month, and each call of the line's\n"
                    "                dashboard timed, the best and the worst of %d (about two minutes)\n"
                    "Exits with 1 when a paced ratio is more than %.2f times the floor's, the\n"
                    "patch's more than %.2f times its wire time, the time left is off by more\n"
                    "than %.0f%%, a station ratio held above is exceeded, or a dashboard\n"
                    "call's best takes more than %.0f ms.\n",
                    kMostAboveStationWire, kStationBoxes, kStationBoxes, kMostAboveStationWire, kShortRuns,
                    kShortRuns, static_cast<long long>(kDashboardLines), kDashboardRuns, kMostAboveFloor,
                    kMostAbovePatchWire, kMostTimeLeftError * 100, kMostDashboardSeconds * 1000);
        return 0;
    }
    const bool pacedOnly = arguments.contains(QStringLiteral("--paced-only"));
    const bool small = arguments.contains(QStringLiteral("--no-64k"));
    const bool gangOnly = arguments.contains(QStringLiteral("--gang"));
    const bool changedOnly = arguments.contains(QStringLiteral("--changed"));
    const bool stationOnly = arguments.contains(QStringLiteral("--station"));
    const bool patchOnly = arguments.contains(QStringLiteral("--patch"));
    const bool readTwiceOnly = arguments.contains(QStringLiteral("--read-twice"));
    const bool timeLeftOnly = arguments.contains(QStringLiteral("--time-left"));
    const bool dashboardOnly = arguments.contains(QStringLiteral("--dashboard"));
    const bool oneSection =
        gangOnly || changedOnly || stationOnly || patchOnly || readTwiceOnly || timeLeftOnly || dashboardOnly;
    // Whether a section of its own runs: asked for alone, or with no
    // section asked for (and not only the paced rows).
    const auto sectionRuns = [&](bool asked) { return !pacedOnly && (asked || !oneSection); };
    std::vector<const char *> chips;
    if (!oneSection)
        chips.push_back("A24C02");
    if (!oneSection && !small)
        chips.push_back("A24C512");
    std::vector<Row> rows;
    struct PacedRow {
        Row row;
        double wireLimit;
        int exchanges;
    };
    std::vector<PacedRow> pacedRows;
    double worstPaced = 0;

    const BenchOperation operations[] = {BenchOperation::Program, BenchOperation::Verify, BenchOperation::Read,
                                         BenchOperation::BlankCheck};

    // 1. Paced line: 57600 baud both ways, 5 ms page write time. The
    // scheduler's wake-up delays on a shared machine move a single run by a
    // few percent (a 24C02 operation, a tenth of a second, by more), so each
    // row is the best of several runs, as the floor below is.
    for (const char *chip : chips) {
        BenchRig rig(chip, LineTiming{true, 5}, false);
        const int runs = rig.bufferSize() > 4096 ? kLongRuns : kShortRuns;
        for (BenchOperation op : operations) {
            int exchanges = 0; // the same in every run
            const double best = timeRuns(runs, [&] {
                                    const BenchResult r = rig.run(op);
                                    exchanges = r.exchanges;
                                    return r.seconds;
                                }).best;
            const double limit = wireLimitSeconds(op, rig.bufferSize(), 5);
            const double ratio = best / limit;
            worstPaced = std::max(worstPaced, ratio);
            rows.push_back({QStringLiteral("paced %1 %2").arg(rig.chipName(), benchOperationName(op)),
                            seconds(best), seconds(limit) + QStringLiteral(" wire"), ratio});
            pacedRows.push_back({rows.back(), limit, exchanges});
        }
    }

    // The floor this machine sets: the same 8192 block reads by a bare
    // blocking loop on the pseudo-terminal, without the program.
    double floor = 0;
    double floorPerExchange = 0; // seconds the bare loop spends on each exchange beyond the wire
    if (!oneSection) {
        const int blocks = small ? 2048 : 8192;
        const double raw =
            timeRuns(kLongRuns, [&] { return rawClientReadSeconds(LineTiming{true, 5}, blocks); }).best;
        const double limit = wireLimitSeconds(BenchOperation::Read, 8 * blocks, 5);
        floor = raw / limit;
        floorPerExchange = (raw - limit) / blocks;
        rows.push_back({QStringLiteral("paced %1 block reads, bare pty loop").arg(blocks), seconds(raw),
                        seconds(limit) + QStringLiteral(" wire"), floor});
    }

    if (pacedOnly)
        chips.clear();
    // 2. Unpaced line: the program's own cost per exchange.
    for (const char *chip : chips) {
        BenchRig rig(chip, LineTiming{false, 0}, false);
        for (BenchOperation op : operations) {
            const BenchResult r = rig.run(op);
            const double limit = wireLimitSeconds(op, rig.bufferSize(), 5);
            rows.push_back({QStringLiteral("unpaced %1 %2, %3 exchanges/s")
                                .arg(rig.chipName(), benchOperationName(op))
                                .arg(r.exchanges / r.seconds, 0, 'f', 0),
                            seconds(r.seconds), seconds(limit) + QStringLiteral(" wire"), r.seconds / limit});
        }
    }

    const bool otherRows = !pacedOnly && !oneSection;
    // 3. The old rule: replies handed over only after 100 ms of silence.
    if (otherRows) {
        BenchRig early("A24C02", LineTiming{true, 5}, false);
        const BenchResult fast = early.run(BenchOperation::Read);
        BenchRig classic("A24C02", LineTiming{true, 5}, true);
        const BenchResult slow = classic.run(BenchOperation::Read);
        rows.push_back({QStringLiteral("paced 24C02 Read, 100 ms burst rule"), seconds(slow.seconds),
                        seconds(fast.seconds) + QStringLiteral(" early"), slow.seconds / fast.seconds});
    }

    // A read that checks itself (read --verify) costs a second read: about
    // twice one read's time on the wire.
    if (sectionRuns(readTwiceOnly)) {
        BenchRig rig("A24C02", LineTiming{true, 5}, false);
        const double once = timeRuns(kShortRuns, [&] { return rig.run(BenchOperation::Read).seconds; }).best;
        const double twice = timeRuns(kShortRuns, [&] { return rig.runReadTwice().seconds; }).best;
        rows.push_back({QStringLiteral("paced 24C02 read --verify (read twice)"), seconds(twice),
                        seconds(once) + QStringLiteral(" 1 read"), twice / once});
    }

    // 4. The grid and the HEX loader on a 64 KiB image.
    if (otherRows) {
        for (const GridBenchRow &g : gridBench())
            rows.push_back({g.operation, seconds(g.measured),
                            seconds(g.reference) + QLatin1Char(' ') + g.referenceName, g.measured / g.reference});
    }

    // 5. Gang programming: four paced boxes at once against one alone.
    std::optional<double> gangRatio;
    if (sectionRuns(gangOnly)) {
        const GangBenchResult gang = gangBench(4);
        rows.push_back({QStringLiteral("paced 24C256 Program+Verify, 1 box"), seconds(gang.oneBox),
                        seconds(gang.wireLimit) + QStringLiteral(" wire"), gang.oneBox / gang.wireLimit});
        rows.push_back({QStringLiteral("paced 24C256 Program+Verify, %1 boxes at once").arg(gang.boxes),
                        seconds(gang.manyBoxes), seconds(gang.oneBox) + QStringLiteral(" 1 box"),
                        gang.manyBoxes / gang.oneBox});
        gangRatio = gang.manyBoxes / gang.oneBox;
    }

    // 6. Programming only what differs, against the wire's limit for a plain
    // Program and Verify of the whole chip. A run is one read of 8192 blocks
    // and the scheduler's wake-up delays on this shared machine move it by a
    // few percent; the one-page row, which gives the ratio, is the best of
    // three runs, and the worst of them is shown beside it.
    std::optional<double> changedRatio;
    if (sectionRuns(changedOnly) && !small) {
        for (const int pages : {1, 512 / 10}) {
            const int runs = pages == 1 ? 3 : 1;
            double naive = 0; // the same in every run
            const Spread spread = timeRuns(runs, [&] {
                const ChangedBenchResult changed = changedBench(pages);
                naive = changed.naiveLimit;
                return changed.seconds;
            });
            const double best = spread.best;
            const double worst = spread.worst;
            const QString name = runs > 1 ? QStringLiteral("paced 24C512 changed-only, %1 of 512, best of %2")
                                                .arg(pages)
                                                .arg(runs)
                                          : QStringLiteral("paced 24C512 changed-only, %1 of 512 pages").arg(pages);
            rows.push_back({name, seconds(best), seconds(naive) + QStringLiteral(" naive"), best / naive});
            if (runs > 1)
                rows.push_back({QStringLiteral("  worst of the %1 runs").arg(runs), seconds(worst),
                                seconds(naive) + QStringLiteral(" naive"), worst / naive});
            if (pages == 1)
                changedRatio = best / naive;
        }
    }

    // 7. Station mode: chip after chip on the open port, each with its
    // serial number taken from a synced state file and a synced log line,
    // against the wire's Program and Verify of each chip.
    std::optional<double> stationRatio;
    std::vector<KeptRatio> stationKept; // the station rows held to kMostAboveStationWire
    if (sectionRuns(stationOnly)) {
        const StationBenchResult station = stationBench(20);
        stationRatio = station.perChip / station.wirePerChip;
        rows.push_back({QStringLiteral("paced 24C02 station, %1 chips, per chip").arg(station.chips),
                        seconds(station.perChip), seconds(station.wirePerChip) + QStringLiteral(" wire"),
                        *stationRatio});
        // A HEX job whose one gap the serial number fills, planned as a run
        // plans it, on a blank chip each time: the whole chip, written
        // without a read first.
        StationBenchRun hexJob;
        hexJob.hexJob = true;
        hexJob.blankChips = true;
        const StationBenchResult hex = stationBench(hexJob);
        rows.push_back({QStringLiteral("paced 24C02 station, HEX job the number completes, %1 blank chips, per chip%2")
                            .arg(hex.chips)
                            .arg(hex.readsFirst ? QStringLiteral(", READ FIRST") : QString()),
                        seconds(hex.perChip), seconds(hex.wirePerChip) + QStringLiteral(" wire"),
                        hex.perChip / hex.wirePerChip});
        stationKept.push_back({QStringLiteral("HEX job"), rows.back().ratio});
        // The same with the line's database on this machine.
        PostgresServer server;
        QString error;
        if (!PostgresServer::binFolder().isEmpty() && server.start(&error)) {
            const StationBenchResult line = stationBench(20, server.uri());
            rows.push_back({QStringLiteral("paced 24C02 station on PostgreSQL, %1 chips, per chip").arg(line.chips),
                            seconds(line.perChip), seconds(line.wirePerChip) + QStringLiteral(" wire"),
                            line.perChip / line.wirePerChip});
        } else {
            std::fprintf(stderr, "zazovod-bench: no station row on PostgreSQL: %s\n",
                         qPrintable(error.isEmpty() ? QStringLiteral("PostgreSQL's server is not installed") : error));
        }
        // Sixteen boxes on one PC, each simulator a process of its own so
        // that the program's own CPU time is measured apart from theirs: a
        // round of sixteen chips against one box's chip, in wall time.
        StationBenchRun alone;
        alone.simulatorProcesses = true;
        const StationBenchResult one = stationBench(alone);
        rows.push_back({QStringLiteral("paced 24C02 station, 1 box (zazovod-sim process), per chip"),
                        seconds(one.perChip), seconds(one.wirePerChip) + QStringLiteral(" wire"),
                        one.perChip / one.wirePerChip});
        StationBenchRun gang = alone;
        gang.boxes = kStationBoxes;
        gang.rounds = 10;
        const StationBenchResult many = stationBench(gang);
        rows.push_back({QStringLiteral("paced 24C02 station, %1 boxes (%1 processes), per chip (a round), %2 rounds")
                            .arg(gang.boxes)
                            .arg(gang.rounds),
                        seconds(many.perChip), seconds(one.perChip) + QStringLiteral(" 1 box"),
                        many.perChip / one.perChip});
        stationKept.push_back({QStringLiteral("%1 boxes").arg(gang.boxes), rows.back().ratio});
        // What a chip costs on this PC: the program's CPU time, and apart
        // from it the simulators', each as a share of the chip's wire time.
        rows.push_back({QStringLiteral("  the program's CPU per chip, %1 boxes").arg(gang.boxes),
                        seconds(many.cpuPerChip), seconds(many.wirePerChip) + QStringLiteral(" wire"),
                        many.cpuPerChip / many.wirePerChip});
        rows.push_back({QStringLiteral("  the simulators' CPU per chip, %1 boxes").arg(gang.boxes),
                        seconds(many.simulatorCpuPerChip), seconds(many.wirePerChip) + QStringLiteral(" wire"),
                        many.simulatorCpuPerChip / many.wirePerChip});
    }

    // 8. A patch: the blocks of the one page a four-byte HEX file touches
    // read, the page written and read back, against the wire's time for
    // them. A run is a fifth of a second: the best of several counts, and
    // the worst is shown beside it.
    std::optional<double> patchRatio;
    if (sectionRuns(patchOnly)) {
        const PatchBenchResult patch = patchBench(kShortRuns);
        patchRatio = patch.best / patch.wireLimit;
        rows.push_back({QStringLiteral("paced 24C512 4-byte patch (read 1 page, write 1, verify 1), best of %1")
                            .arg(patch.runs),
                        seconds(patch.best), seconds(patch.wireLimit) + QStringLiteral(" wire"), *patchRatio});
        const Row best = rows.back();
        rows.push_back({QStringLiteral("  worst of the %1 runs").arg(patch.runs), seconds(patch.worst),
                        seconds(patch.wireLimit) + QStringLiteral(" wire"), patch.worst / patch.wireLimit});
        // Against this run's floor too, when it was measured.
        if (floor > 0)
            pacedRows.push_back({best, patch.wireLimit, patch.exchanges});
    }

    // 9. The time left the Read dialog shows half-way through a paced
    // 24C512, against the time the rest of the read really took.
    std::optional<double> timeLeftRatio;
    if (sectionRuns(timeLeftOnly)) {
        const TimeLeftBenchResult left = timeLeftBench();
        timeLeftRatio = left.shownSeconds / left.realSeconds;
        rows.push_back({QStringLiteral("paced 24C512 Read, time left shown half-way"), seconds(left.shownSeconds),
                        seconds(left.realSeconds) + QStringLiteral(" real"), *timeLeftRatio});
        std::printf("the Read dialog half-way: %s\n", qPrintable(left.line));
    }

    // 10. The line's dashboard over a log of a million chips: each call a
    // page makes, the best of several against the time a page may take.
    std::optional<double> slowestDashboardCall;
    if (sectionRuns(dashboardOnly)) {
        const DashboardBenchResult dashboard = dashboardBench(kDashboardLines, kDashboardRuns);
        if (dashboard.ran) {
            rows.push_back({QStringLiteral("dashboard: %1 log lines inserted (indexes kept)").arg(dashboard.lines),
                            seconds(dashboard.fillSeconds), QString(), 0});
            slowestDashboardCall = 0;
            for (const DashboardCall &call : dashboard.calls) {
                rows.push_back({QStringLiteral("dashboard %1, %2 found, best of %3")
                                    .arg(call.name)
                                    .arg(call.found)
                                    .arg(kDashboardRuns),
                                seconds(call.best), seconds(kMostDashboardSeconds) + QStringLiteral(" target"),
                                call.best / kMostDashboardSeconds});
                rows.push_back({QStringLiteral("  worst of the %1 runs").arg(kDashboardRuns), seconds(call.worst),
                                seconds(kMostDashboardSeconds) + QStringLiteral(" target"),
                                call.worst / kMostDashboardSeconds});
                slowestDashboardCall = std::max(*slowestDashboardCall, call.best);
            }
        } else {
            std::fprintf(stderr, "zazovod-bench: no dashboard rows: %s\n", qPrintable(dashboard.why));
        }
    }

    // 11. Each paced ratio against the floor of this run. The bare loop's
    // cost beyond the wire is a cost per exchange (the pseudo-terminal and
    // the wake-ups on both sides); an operation's floor is its wire time
    // plus that cost for each of its exchanges. For the block reads that is
    // the loop's own ratio; Program's exchanges are shorter on the wire
    // (a one-byte reply), so the same cost weighs more there.
    double worstAboveFloor = 0;
    for (const PacedRow &paced : pacedRows) {
        const double opFloor = (paced.wireLimit + paced.exchanges * floorPerExchange) / paced.wireLimit;
        const double above = paced.row.ratio / opFloor;
        worstAboveFloor = std::max(worstAboveFloor, above);
        rows.push_back({paced.row.operation + QStringLiteral(" / floor"), QString::number(paced.row.ratio, 'f', 3),
                        QString::number(opFloor, 'f', 3) + QStringLiteral(" floor"), above});
    }

    printTable(rows);
    const bool patchKept = !patchRatio || *patchRatio <= kMostAbovePatchWire;
    const bool timeLeftKept = !timeLeftRatio || std::abs(*timeLeftRatio - 1) <= kMostTimeLeftError;
    const bool stationRowsKept = std::all_of(stationKept.begin(), stationKept.end(), [](const KeptRatio &k) {
        return k.ratio <= kMostAboveStationWire;
    });
    const bool dashboardKept = !slowestDashboardCall || *slowestDashboardCall <= kMostDashboardSeconds;
    const bool kept =
        worstAboveFloor <= kMostAboveFloor && patchKept && timeLeftKept && stationRowsKept && dashboardKept;
    if (!oneSection) {
        std::printf("(unpaced rows: the program's own time as a share of the paced wire time)\n");
        std::printf("worst paced ratio: %.3f\n", worstPaced);
        std::printf("worst paced ratio to the bare pty floor: %.3f (at most %.2f): %s\n", worstAboveFloor,
                    kMostAboveFloor, kept ? "kept" : "EXCEEDED");
    }
    if (gangRatio)
        std::printf("gang ratio: %.2f\n", *gangRatio);
    if (changedRatio)
        std::printf("changed-only ratio: %.2f\n", *changedRatio);
    if (stationRatio)
        std::printf("station ratio: %.2f\n", *stationRatio);
    for (const KeptRatio &k : stationKept)
        std::printf("station ratio, %s: %.3f (at most %.2f): %s\n", qPrintable(k.name), k.ratio,
                    kMostAboveStationWire, k.ratio <= kMostAboveStationWire ? "kept" : "EXCEEDED");
    if (patchRatio)
        std::printf("patch ratio to its wire time: %.3f (at most %.2f): %s\n", *patchRatio, kMostAbovePatchWire,
                    patchKept ? "kept" : "EXCEEDED");
    if (timeLeftRatio)
        std::printf("time left shown half-way to the real time: %.3f (within %.0f%%): %s\n", *timeLeftRatio,
                    kMostTimeLeftError * 100, timeLeftKept ? "kept" : "EXCEEDED");
    if (slowestDashboardCall)
        std::printf("dashboard, slowest call's best: %.1f ms (at most %.0f ms): %s\n", *slowestDashboardCall * 1000,
                    kMostDashboardSeconds * 1000, dashboardKept ? "kept" : "EXCEEDED");
    return kept ? 0 : 1;
}
