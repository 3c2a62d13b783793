#include "cli/CliOptions.h"

std::vector<BoxStep> CliOptions::steps(bool patch) const
{
    // A patch changes only the bytes its file defines: verify reads back
    // the pages it touches, program reads them (the whole chip when it is
    // backed up) to complete them with the chip's own bytes and writes only
    // those that differ.
    if (patch && command->command == CliCommand::Verify)
        return {BoxStep::VerifyDefined};
    if (onlyChanged || (patch && command->command == CliCommand::Program)) {
        const BoxStep before = patch && backup.isEmpty() ? BoxStep::ReadTouched : BoxStep::ReadBefore;
        std::vector<BoxStep> steps{before, BoxStep::ProgramChanged};
        if (verifyAfterProgram)
            steps.push_back(BoxStep::VerifyWritten);
        return steps;
    }
    std::vector<BoxStep> steps;
    if (!backup.isEmpty())
        steps.push_back(BoxStep::ReadBefore);
    steps.insert(steps.end(), command->steps.begin(), command->steps.end());
    if (verifyAfterProgram)
        steps.push_back(BoxStep::Verify);
    if (readTwice)
        steps.push_back(BoxStep::ReadAgain);
    return steps;
}
