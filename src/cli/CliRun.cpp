#include "cli/CliRun.h"

#include "chips/ChipNames.h"
#include "cli/BoxReport.h"
#include "cli/ChipRun.h"
#include "cli/CliPrint.h"
#include "cli/Listings.h"
#include "cli/Refusal.h"
#include "cli/RunPlan.h"
#include "cli/TargetOptions.h"

namespace {
// chips and ports: the listings, which need no box.
int runListing(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    if (options.command->command == CliCommand::Chips) {
        const std::vector<const ChipRow *> chips = listedChips(options.pattern);
        if (chips.empty()) {
            const QString largest = findChipByName(options.pattern).largerThan;
            const QString larger = largest.isEmpty() ? QString() : QStringLiteral(": ") + largerThanAnyText(largest);
            return refuseRun(out, err, options.json,
                             {QStringLiteral("unknown-chip"),
                              QStringLiteral("no chip matches \"%1\"%2").arg(options.pattern, larger)});
        }
        printText(out, options.json ? QString::fromUtf8(chipListingJson(chips)) : chipListing(chips));
        return ExitStatus::Ok;
    }
    const std::vector<PortCheck> checks = checkPorts(options.ports);
    printText(out, options.json ? QString::fromUtf8(portListingJson(checks)) : portListing(checks));
    return portsStatus(options.ports, checks);
}
} // namespace

int runCli(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    if (!options.command->onChip)
        return runListing(options, out, err);
    // Everything that can be refused is refused before a port opens.
    Refusal refusal;
    std::optional<RunPlan> plan = planRun(options, err, &refusal);
    if (!plan)
        return refuseRun(out, err, options.json, refusal);
    return runChips(options, *plan, out, err);
}
