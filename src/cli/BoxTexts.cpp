// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BoxTexts.h"

#include "cli/CliTexts.h"
#include "cli/OutcomeText.h"
#include "messages/PortDoctorText.h"
#include "messages/PortFailureText.h"
#include "messages/SizeSuspicionText.h"
#include "texts/FindingTexts.h"
#include "texts/Texts.h"

namespace {
// Supplies the wording for what a box run reports, as stateless overrides that each look up a text
// and fill in its values. A port failure, a diagnosis or a size suspicion is first mapped to a
// text, and cliLanguage() is asked again on each such call, so no language is stored here.
class CliBoxSentences final : public BoxSentences {
public:
    QString portNotOpened(PortFailure failure) const override { return Text(portFailureText(failure), cliLanguage()); }
    QString portProblem(const PortDiagnosis &diagnosis) const override
    {
        return portProblemText(diagnosis, cliLanguage());
    }
    QString outcome(const OperationOutcome &outcome) const override { return outcomeText(outcome); }
    QString interruptedBeforeFirstRequest() const override
    {
        return cliText(CliText::InterruptedBeforeFirstRequest);
    }
    QString interruptedBeforeStep(const QString &step) const override
    {
        return cliText(CliText::InterruptedBeforeStep).arg(step);
    }
    QString readsAgree() const override { return cliText(CliText::ReadsAgree); }
    QString readsDiffer(std::size_t differences) const override
    {
        return Text(FindingText::ReadsDiffer, cliLanguage()).arg(differences);
    }
    QString backupNotWritten(const QString &file, const QString &reason) const override
    {
        // Both values go in with one arg() call, which replaces the markers in a single pass: a
        // file named "a%2.bin" keeps its "%2", where chained calls would put the reason there.
        return cliText(CliText::CannotWriteBackup).arg(file, reason);
    }
    QString chipBlank() const override { return cliText(CliText::ChipIsBlank); }
    QString chipSizeSuspicion(SizeSuspicion suspicion) const override
    {
        return Text(suspicionText(suspicion), cliLanguage());
    }
};
} // namespace

const BoxSentences &cliBoxSentences()
{
    // Built on the first call and kept until the program exits, so a caller such as Gang's owner
    // may hold the reference.
    static const CliBoxSentences sentences;
    return sentences;
}
