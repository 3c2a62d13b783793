// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationBench.h"

#include "BenchRig.h"

#include "chips/ChipNames.h"
#include "production/DatabaseLog.h"
#include "production/FileSerialAllocator.h"
#include "production/PgSchema.h"
#include "production/PgSerialSpace.h"
#include "boxes/Gang.h"
#include "cli/BoxTexts.h"
#include "boxes/GangStation.h"
#include "cli/ProductionTexts.h"
#include "production/RunLog.h"
#include "production/Station.h"
#include "sim/BoxOnPty.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>


StationBenchResult stationBench(int chips, const QString &databaseUri)
{
    const ChipRow *chip = findChipByName(QStringLiteral("24C02")).row;
    SimulatedBox box;
    BoxOnPty pty{box};
    startSimulatedBox(pty, LineTiming{true, kPacedPageWriteMs});

    QTemporaryDir folder;
    ProductionProblem error;
    std::optional<SerialField> field = parseSerialField(QStringLiteral("dec8@0x10:1000"), &error);
    field->name = QStringLiteral("serial");
    const SerialNumbering numbering{field->start, field->step, field->largest()};
    FileSerialAllocator fileAllocator(folder.filePath(QStringLiteral("state")), numbering);
    RunLog fileLog;
    PgSerialSpace space(databaseUri, QStringLiteral("bench"), QStringLiteral("bench"));
    PgSerialAllocator databaseAllocator(space, field->name, numbering);
    DatabaseLog databaseLog;
    SerialRefusal refusal;
    // With the database, its tables made as db-init makes them, and each
    // log line kept in a spool first, as a station keeps it.
    const auto openDatabase = [&] {
        PgConnection administrator;
        QString why;
        if (!administrator.connect(databaseUri, &why)) {
            error = systemProblem(why);
            return false;
        }
        return createLineSchema(administrator, {}, &error) && space.open(&refusal)
               && databaseLog.open(databaseUri, {folder.filePath(QStringLiteral("zazovod.spool")), {}}, &error);
    };
    const bool opened =
        databaseUri.isEmpty() ? fileLog.open(folder.filePath(QStringLiteral("run.log")), &error) : openDatabase();
    if (!opened) {
        std::fprintf(stderr, "zazovod-bench: %s\n",
                     qPrintable(productionText(error.isNone() ? refusal.problem : error)));
        std::exit(1);
    }
    SerialAllocator &allocator = databaseUri.isEmpty() ? static_cast<SerialAllocator &>(fileAllocator) : databaseAllocator;
    RunLogSink &log = databaseUri.isEmpty() ? static_cast<RunLogSink &>(fileLog) : databaseLog;

    Gang gang(cliBoxSentences());
    BoxJob job;
    job.port = pty.path();
    job.chip = chip;
    job.command = QStringLiteral("program");
    job.steps = {BoxStep::Program, BoxStep::Verify};
    job.keepPortOpen = true;
    Image &image = gang.add(job).programmer().image().BinCode;
    for (int a = 0; a < kImageSize; ++a)
        image[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a * 11 + 3);

    StationSetup setup;
    setup.fields.push_back({*field, &allocator, field->largest(), 0});
    setup.log = &log;
    if (!databaseUri.isEmpty())
        setup.store = &space;
    setup.logContext.host = QStringLiteral("bench");
    setup.logContext.run = QStringLiteral("bench");
    setup.station = true;
    setup.chips = chips;
    setup.problem = [](const ProductionProblem &problem) {
        std::fprintf(stderr, "zazovod-bench: %s\n", qPrintable(productionText(problem)));
    };
    setup.describe = productionText;
    GangStation boxes(gang);
    Station station(boxes, setup);
    const std::vector<BoxReport> reports = station.run();

    if (static_cast<int>(reports.size()) != chips) {
        std::fprintf(stderr, "zazovod-bench: the station ran %zu chips of %d\n", reports.size(), chips);
        std::exit(1);
    }
    for (const BoxReport &r : reports) {
        if (r.result != BoxResult::Ok) {
            std::fprintf(stderr, "zazovod-bench: station chip ended with %s\n",
                         qPrintable(r.messages.join(QStringLiteral(" / "))));
            std::exit(1);
        }
    }
    if (box.memory()[0x10 + 7] != '0' + (chips - 1) % 10) {
        std::fprintf(stderr, "zazovod-bench: the last chip does not hold its serial number\n");
        std::exit(1);
    }
    const double seconds = std::chrono::duration<double>(reports.back().ended - reports.front().started).count();
    StationBenchResult result{};
    result.chips = chips;
    result.perChip = seconds / chips;
    result.wirePerChip = wireLimitSeconds(BenchOperation::Program, chip->BufferSize, kPacedPageWriteMs)
                         + wireLimitSeconds(BenchOperation::Verify, chip->BufferSize, kPacedPageWriteMs);
    return result;
}
