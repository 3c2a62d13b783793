// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/RunPlanner.h"

#include "boxes/SameDevice.h"
#include "production/FieldsOverFile.h"
#include "production/PgConnection.h"

namespace {
RunPlanProblem problemOf(RunPlanProblem::Kind kind)
{
    RunPlanProblem problem;
    problem.kind = kind;
    return problem;
}

RunPlanProblem serialProblem(const SerialRefusal &refusal)
{
    RunPlanProblem problem = problemOf(RunPlanProblem::Serial);
    problem.serial = refusal;
    return problem;
}

class Planner {
public:
    Planner(const RunRequest &request, PlannedRun &run) : m_request(request), m_run(run) {}

    using InputStep = std::optional<InputPlanProblem> (*)(const InputRequest &, InputPlan &);
    std::optional<RunPlanProblem> input(InputStep step) const
    {
        if (!m_request.loads)
            return std::nullopt;
        const std::optional<InputPlanProblem> problem = step(m_request.input, m_run.input);
        if (!problem)
            return std::nullopt;
        RunPlanProblem planned = problemOf(RunPlanProblem::Input);
        planned.input = *problem;
        return planned;
    }

    std::optional<RunPlanProblem> checkDevices() const
    {
        const QString message = m_request.simulated ? QString() : sameDeviceTwice(m_request.ports);
        if (message.isEmpty())
            return std::nullopt;
        RunPlanProblem problem = problemOf(RunPlanProblem::SameDevice);
        problem.message = message;
        return problem;
    }

    std::optional<RunPlanProblem> planFiles() const
    {
        RunFilesRequest request = m_request.files;
        request.input = m_run.input.input.path();
        // A database is no file of the run.
        if (!PgConnection::isUri(m_request.log))
            request.log = m_request.log;
        for (const ChipField &field : m_request.fields) {
            if (!field.state.isEmpty() && !PgConnection::isUri(field.state))
                request.serialStates << field.state;
        }
        RunPlanProblem problem = problemOf(RunPlanProblem::Files);
        std::optional<RunFiles> files = planRunFiles(request, &problem.files);
        if (!files)
            return problem;
        m_run.files = std::move(*files);
        if (const std::optional<KeptFileClash> clash = keptFilesApart(request, m_run.files)) {
            problem = problemOf(RunPlanProblem::KeptFile);
            problem.clash = *clash;
            return problem;
        }
        return std::nullopt;
    }

    // Refused over the file's own data unless meant; checked before the log
    // or a state file is touched.
    std::optional<RunPlanProblem> placeFields() const
    {
        const InputPlan &input = m_run.input;
        if (input.image) {
            if (const std::optional<SerialRefusal> refusal = fieldsOverFile(
                    m_request.fields, *input.image, input.patch, m_request.fieldsOverwrite, input.input.name()))
                return serialProblem(*refusal);
        }
        patchFields(m_request.fields, m_run.input.patch);
        return std::nullopt;
    }

    // Opened before the serial numbers, which must be above every number
    // it holds.
    std::optional<RunPlanProblem> openLog() const
    {
        if (m_request.log.isEmpty())
            return std::nullopt;
        m_run.logContext = newContext();
        RunPlanProblem problem = problemOf(RunPlanProblem::Log);
        if (!m_run.logs.open(m_request.log, m_request.database, &problem.log))
            return problem;
        if (m_request.logOpened)
            m_request.logOpened(m_run.logs);
        return std::nullopt;
    }

    std::optional<RunPlanProblem> planSerials() const
    {
        const RunSerialsRequest request{m_request.fields, m_run.logs.file.get(), m_request.stateProblem,
                                        m_request.subject.product, m_request.database.wait};
        SerialRefusal refusal;
        if (!m_run.serials.open(request, m_run.logContext, [this] { return newContext(); }, &refusal))
            return serialProblem(refusal);
        return std::nullopt;
    }

private:
    RunLogContext newContext() const
    {
        RunLogSubject subject = m_request.subject;
        subject.fileBytes = m_run.input.input.bytes();
        return newRunLogContext(subject);
    }

    const RunRequest &m_request;
    PlannedRun &m_run;
};
} // namespace

std::optional<RunPlanProblem> planRun(const RunRequest &request, PlannedRun &run, bool checksOnly)
{
    const Planner planner(request, run);
    using Step = std::function<std::optional<RunPlanProblem>()>;
    const Step steps[] = {
        [&] { return planner.input(openInput); },
        [&] { return planner.input([](const InputRequest &r, InputPlan &p) { return checkInputSha256(r, p); }); },
        [&] { return checksOnly ? std::nullopt : planner.checkDevices(); },
        [&] { return checksOnly ? std::nullopt : planner.planFiles(); },
        [&] { return planner.input(loadInput); },
        [&] { return planner.input(planPatch); },
        [&] { return planner.input(fitInputSize); },
        [&] { return planner.placeFields(); },
        [&] { return checksOnly ? std::nullopt : planner.openLog(); },
        [&] { return planner.planSerials(); },
    };
    for (const Step &step : steps) {
        if (std::optional<RunPlanProblem> problem = step())
            return problem;
    }
    return std::nullopt;
}
