// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationBench.h"

#include "BenchRig.h"
#include "SimProcesses.h"

#include "boxes/Gang.h"
#include "boxes/GangStation.h"
#include "boxes/InputPlan.h"
#include "chips/ChipNames.h"
#include "cli/BoxTexts.h"
#include "cli/ProductionTexts.h"
#include "production/DatabaseLog.h"
#include "production/FileSerialAllocator.h"
#include "production/PgSchema.h"
#include "production/PgSerialSpace.h"
#include "production/RunLog.h"
#include "production/Station.h"
#include "sim/BoxOnPty.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

[[noreturn]] void stationFailed(const QString &why)
{
    std::fprintf(stderr, "zazovod-bench: station: %s\n", qPrintable(why));
    std::exit(1);
}

std::uint8_t stationImageByte(int address)
{
    return static_cast<std::uint8_t>(address * 11 + 3);
}

// Intel HEX text of the image's first `size` bytes but [gapFrom, gapEnd),
// 16 bytes a record, and the end record.
QByteArray hexWithGap(int size, int gapFrom, int gapEnd)
{
    QByteArray text;
    for (int at = 0; at < size;) {
        if (at >= gapFrom && at < gapEnd) {
            at = gapEnd;
            continue;
        }
        const int end = std::min({at + 16, size, at < gapFrom ? gapFrom : size});
        QByteArray record;
        record.append(char(end - at)).append(char(at >> 8)).append(char(at & 0xFF)).append('\0');
        for (int a = at; a < end; ++a)
            record.append(char(stationImageByte(a)));
        int sum = 0;
        for (char c : record)
            sum += quint8(c);
        record.append(char(-sum & 0xFF));
        text += ':' + record.toHex().toUpper() + '\n';
        at = end;
    }
    return text + ":00000001FF\n";
}

// What every box programs, and the steps it takes for it.
struct BoxInput {
    std::shared_ptr<const Image> image;
    std::vector<bool> patch;
    std::vector<BoxStep> steps;
};

// The image as the whole chip, or (a HEX job) as a run plans its input: the
// file opened and loaded, its gaps, the field placed over them; then the
// steps a program --verify of that input takes.
BoxInput planInput(bool hexJob, const ChipRow *chip, const SerialField &field, const QString &folder)
{
    BoxInput input;
    if (hexJob) {
        const QString file = folder + QStringLiteral("/board.hex");
        QFile hex(file);
        if (!hex.open(QIODevice::WriteOnly)
            || hex.write(hexWithGap(chip->BufferSize, field.address, field.address + field.size())) < 0)
            stationFailed(QStringLiteral("cannot write ") + file);
        hex.close();
        InputRequest request;
        request.file = file;
        request.chip = chip;
        request.programs = true;
        InputPlan plan;
        for (auto step : {openInput, loadInput, planPatch}) {
            if (step(request, plan))
                stationFailed(QStringLiteral("the HEX job's file is refused"));
        }
        patchFields({ChipField{field, {}, 0}}, plan.patch);
        input.image = plan.image->bytes;
        input.patch = plan.patch;
    } else {
        auto image = std::make_shared<Image>();
        for (int a = 0; a < kImageSize; ++a)
            (*image)[static_cast<std::size_t>(a)] = stationImageByte(a);
        input.image = image;
    }
    StepsRequest steps;
    steps.command = {BoxStep::Program};
    steps.programs = true;
    steps.patch = !input.patch.empty();
    steps.verifyAfter = true;
    input.steps = boxSteps(steps);
    return input;
}

// Paced simulated boxes on threads of the bench.
struct ThreadBox {
    SimulatedBox box;
    BoxOnPty pty{box};
};

double cpuSecondsOfThisProcess()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

StationBenchResult stationBench(int chips, const QString &databaseUri)
{
    StationBenchRun run;
    run.rounds = chips;
    run.databaseUri = databaseUri;
    return stationBench(run);
}

StationBenchResult stationBench(const StationBenchRun &run)
{
    const ChipRow *chip = findChipByName(QStringLiteral("24C02")).row;
    QTemporaryDir folder;

    // The boxes, paced as the real line at a 24Cxx's page write time.
    std::vector<std::unique_ptr<ThreadBox>> threadBoxes;
    SimProcesses simProcesses;
    QStringList ports;
    if (run.simulatorProcesses) {
        simProcesses.start(run.boxes,
                           {QStringLiteral("--paced"), QStringLiteral("--page-write-time"),
                            QString::number(kPacedPageWriteMs)},
                           folder.path());
        ports = simProcesses.ports();
    } else {
        for (int i = 0; i < run.boxes; ++i) {
            threadBoxes.push_back(std::make_unique<ThreadBox>());
            startSimulatedBox(threadBoxes.back()->pty, LineTiming{true, kPacedPageWriteMs});
            ports << threadBoxes.back()->pty.path();
        }
    }

    ProductionProblem error;
    std::optional<SerialField> field = parseSerialField(QStringLiteral("dec8@0x10:1000"), &error);
    field->name = QStringLiteral("serial");
    const SerialNumbering numbering{field->start, field->step, field->largest()};
    FileSerialAllocator fileAllocator(folder.filePath(QStringLiteral("state")), numbering);
    RunLog fileLog;
    PgSerialSpace space(run.databaseUri, QStringLiteral("bench"), QStringLiteral("bench"));
    PgSerialAllocator databaseAllocator(space, field->name, numbering);
    DatabaseLog databaseLog;
    SerialRefusal refusal;
    // With the database, its tables made as db-init makes them, and each
    // log line kept in a spool first, as a station keeps it.
    const bool onDatabase = !run.databaseUri.isEmpty();
    const auto openDatabase = [&] {
        PgConnection administrator;
        QString why;
        if (!administrator.connect(run.databaseUri, &why)) {
            error = systemProblem(why);
            return false;
        }
        return createLineSchema(administrator, {}, &error) && space.open(&refusal)
               && databaseLog.open(run.databaseUri, {folder.filePath(QStringLiteral("zazovod.spool")), {}}, &error);
    };
    const bool opened = onDatabase ? openDatabase() : fileLog.open(folder.filePath(QStringLiteral("run.log")), &error);
    if (!opened)
        stationFailed(productionText(error.isNone() ? refusal.problem : error));
    SerialAllocator &allocator = onDatabase ? static_cast<SerialAllocator &>(databaseAllocator) : fileAllocator;
    RunLogSink &log = onDatabase ? static_cast<RunLogSink &>(databaseLog) : fileLog;

    const BoxInput input = planInput(run.hexJob, chip, *field, folder.path());
    Gang gang(cliBoxSentences());
    for (const QString &port : ports) {
        BoxJob job;
        job.port = port;
        job.chip = chip;
        job.command = QStringLiteral("program");
        job.steps = input.steps;
        job.image = input.image;
        job.patch = input.patch;
        job.simulated = true; // no settling wait after the open: it is not measured anyway
        job.keepPortOpen = true;
        gang.add(job);
    }

    StationSetup setup;
    setup.fields.push_back({*field, &allocator, field->largest(), 0});
    setup.log = &log;
    if (onDatabase)
        setup.store = &space;
    setup.logContext.host = QStringLiteral("bench");
    setup.logContext.run = QStringLiteral("bench");
    setup.station = true;
    setup.chips = run.rounds;
    setup.problem = [](const ProductionProblem &problem) { stationFailed(productionText(problem)); };
    // Every round a box holds a new chip, as on a line: blank where the
    // number goes, so that the read of the fields before each chip finds no
    // number and the chip runs. Simulators in processes of their own cannot
    // be blanked from here: their chips are numbered anew, as --renumber
    // does, and so skip that read.
    setup.refuseNumbered = !run.simulatorProcesses;
    setup.roundStarts = [&threadBoxes] {
        for (const std::unique_ptr<ThreadBox> &box : threadBoxes)
            box->pty.line().withBox(
                [](SimulatedBox &chip) { std::fill_n(chip.memory().begin() + 0x10, 8, std::uint8_t{0xFF}); });
    };
    setup.describe = productionText;
    if (run.blankChips) {
        setup.roundStarts = [&threadBoxes] {
            for (const std::unique_ptr<ThreadBox> &box : threadBoxes)
                box->pty.line().withBox([](SimulatedBox &chip) { chip.memory().fill(0xFF); });
        };
    }
    GangStation boxes(gang);
    Station station(boxes, setup);
    const double cpuBefore = cpuSecondsOfThisProcess();
    const double simulatorsBefore = simProcesses.cpuSeconds();
    const std::vector<BoxReport> reports = station.run();
    const double cpu = cpuSecondsOfThisProcess() - cpuBefore;
    const double simulatorsCpu = simProcesses.cpuSeconds() - simulatorsBefore;

    const int chips = run.rounds * run.boxes;
    if (static_cast<int>(reports.size()) != chips)
        stationFailed(QStringLiteral("the station ran %1 chips of %2").arg(reports.size()).arg(chips));
    for (const BoxReport &r : reports) {
        if (r.result != BoxResult::Ok || !r.verified)
            stationFailed(QStringLiteral("a chip ended with ") + r.messages.join(QStringLiteral(" / ")));
    }
    // The first box's last chip holds its number: the first of the last round.
    const int lastOfFirstBox = 1000 + (run.rounds - 1) * run.boxes;
    if (!threadBoxes.empty() && threadBoxes.front()->box.memory()[0x10 + 7] != '0' + lastOfFirstBox % 10)
        stationFailed(QStringLiteral("the last chip does not hold its serial number"));

    StationBenchResult result{};
    result.chips = chips;
    result.perChip = reportsSpanSeconds(reports) / run.rounds;
    result.wirePerChip = wireLimitSeconds(BenchOperation::Program, chip->BufferSize, kPacedPageWriteMs)
                         + wireLimitSeconds(BenchOperation::Verify, chip->BufferSize, kPacedPageWriteMs);
    result.cpuPerChip = cpu / chips;
    result.simulatorCpuPerChip = simulatorsCpu / chips;
    result.readsFirst = !input.steps.empty()
                        && (input.steps.front() == BoxStep::ReadTouched || input.steps.front() == BoxStep::ReadBefore);
    return result;
}
