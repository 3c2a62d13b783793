// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/BoxJob.h"

std::vector<BoxStep> boxSteps(const StepsRequest &request)
{
    // A patch changes only the bytes its file defines: verify reads back
    // the pages it touches, program reads them (the whole chip when it is
    // backed up) to complete them with the chip's own bytes and writes only
    // those that differ.
    if (request.patch && request.verifies)
        return {BoxStep::VerifyDefined};
    if (request.onlyChanged || (request.patch && request.programs)) {
        const BoxStep before = request.patch && !request.backup ? BoxStep::ReadTouched : BoxStep::ReadBefore;
        std::vector<BoxStep> steps{before, BoxStep::ProgramChanged};
        if (request.verifyAfter)
            steps.push_back(BoxStep::VerifyWritten);
        return steps;
    }
    std::vector<BoxStep> steps;
    if (request.backup)
        steps.push_back(BoxStep::ReadBefore);
    steps.insert(steps.end(), request.command.begin(), request.command.end());
    if (request.verifyAfter)
        steps.push_back(BoxStep::Verify);
    if (request.readTwice)
        steps.push_back(BoxStep::ReadAgain);
    return steps;
}
