#pragma once

#include "cli/ChipPrompt.h"
#include "cli/CliOptions.h"
#include "boxes/InputFile.h"
#include "cli/Refusal.h"
#include "boxes/RunFiles.h"
#include "production/DatabaseLog.h"
#include "production/PgSerialSpace.h"
#include "production/RunLog.h"
#include "production/SerialAllocator.h"
#include "image/ImageLoader.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

// What a command on the chip needs ready before any port opens: everything
// in it that can be refused has been checked.
struct RunPlan {
    InputFile input;                            // program, verify: the file to load
    RunFiles files;                             // where each box writes
    std::shared_ptr<const LoadedImage> image;   // program, verify: the file as loaded
    std::vector<bool> patch;                    // a patch: the addresses the file (or the serial) gives
    ReportRemark sizeWarning;                      // a raw binary file not as large as the chip
    std::vector<std::unique_ptr<SerialAllocator>> allocators; // --serial: per field, where its numbers come from (none for a checksum)
    std::unique_ptr<ChipPrompt> prompt;         // --repeat: asks for the next chip on `err`
    std::unique_ptr<PgSerialSpace> space;       // --serial-state postgresql:...: the line's numbers
    SerialStore *roundStore = nullptr;          // every numbered field in `space`: a round takes them together
    std::unique_ptr<RunLog> log;                // --log FILE
    std::unique_ptr<DatabaseLog> databaseLog;   // --log postgresql:...
    RunLogContext logContext;                   // --log: what each line says of the run

    RunLogSink *logSink() const { return log ? static_cast<RunLogSink *>(log.get()) : databaseLog.get(); }
};

// The plan of a command on the chip, checked in this order: the input file,
// two ports on one device, the files to write (the log and the state file
// apart from the others), the file's load, a patch, the file's size, the
// log, the serial numbers (above every number the log holds), the terminal
// for --repeat.
// Nothing, with the refusal, at the first that fails.
std::optional<RunPlan> planRun(const CliOptions &options, std::FILE *err, Refusal *refusal);

// The checks of planRun that need no port, the terminal or the log: the
// input file (and the SHA-256 a job names), its load, a patch, its size,
// the fields and their numbers. For job-check.
std::optional<RunPlan> checkRunPlan(const CliOptions &options, Refusal *refusal);
