// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliRun.h"

#include "chips/ChipNames.h"
#include "programmer/BoxReport.h"
#include "cli/ChipRun.h"
#include "cli/CliPrint.h"
#include "cli/DatabaseInit.h"
#include "cli/JobCheck.h"
#include "cli/JobLockCommand.h"
#include "cli/JsonOutput.h"
#include "cli/Listings.h"
#include "cli/Refusal.h"
#include "cli/ReportCommand.h"
#include "cli/RunPlan.h"
#include "cli/TargetOptions.h"

namespace {
// chips and ports with --json: the listing in the member of its name.
void printListingJson(std::FILE *out, const CliOptions &options, const QString &member, const QJsonArray &listing,
                      int status)
{
    QJsonObject output = jsonOutput(QString::fromLatin1(options.command->name), status);
    output.insert(member, listing);
    printText(out, QString::fromUtf8(jsonText(output, out)));
}

// chips and ports: the listings, which need no box.
int runListing(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const QString command = QString::fromLatin1(options.command->name);
    if (options.command->command == CliCommand::Chips) {
        const std::vector<const ChipRow *> chips = listedChips(options.pattern);
        if (chips.empty()) {
            // This second look-up serves the message alone: a non-empty largerThan adds a hint
            // after the pattern, an empty one adds nothing.
            const QString largest = findChipByName(options.pattern).largerThan;
            const QString larger = largest.isEmpty() ? QString() : QStringLiteral(": ") + largerThanAnyText(largest);
            // Both values go in through one arg() call, so a "%2" typed inside the pattern stays
            // as typed; with chained calls the next argument would replace it.
            return refuseRun(out, err, options.json, command,
                             {QStringLiteral("unknown-chip"),
                              QStringLiteral("no chip matches \"%1\"%2").arg(options.pattern, larger)});
        }
        if (options.json)
            printListingJson(out, options, QStringLiteral("chips"), chipListingJson(chips), ExitStatus::Ok);
        else
            printText(out, chipListing(chips));
        return ExitStatus::Ok;
    }
    // Whatever is not Chips is treated as the port listing, so a new command without onChip needs
    // its own branch here or in runCli.
    const std::vector<PortCheck> checks = checkPorts(options.ports);
    // Worked out before printing, because the JSON object carries the status too and must agree
    // with the value returned.
    const int status = portsStatus(options.ports, checks);
    if (options.json)
        printListingJson(out, options, QStringLiteral("ports"), portListingJson(checks), status);
    else
        printText(out, portListing(checks));
    return status;
}
} // namespace

int runCli(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    // These four commands are picked by name before onChip is looked at. The test after them sends
    // every remaining command without onChip to the listings, so a new command of that kind has to
    // be handled above it.
    if (options.command->command == CliCommand::JobCheck)
        return runJobCheck(options, out, err);
    if (options.command->command == CliCommand::JobLock)
        return runJobLock(options, out, err);
    if (options.command->command == CliCommand::DbInit)
        return runDatabaseInit(options, out, err);
    if (options.command->command == CliCommand::Report)
        return runReport(options, out, err);
    if (!options.command->onChip)
        return runListing(options, out, err);
    // Everything that can be refused is refused before a port opens.
    Refusal refusal;
    // The refusal is read only when no plan comes back; with a plan, control goes straight on to
    // runChips.
    std::optional<RunPlan> plan = planRun(options, err, &refusal);
    if (!plan)
        return refuseRun(out, err, options.json, QString::fromLatin1(options.command->name), refusal);
    return runChips(options, *plan, out, err);
}
