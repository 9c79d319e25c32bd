#include "kt01/solver_cpsat/cp_sat_engine.h"

#include <algorithm>

#include <QElapsedTimer>

#include "kt01/objects/room.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/solver_v2/decomposition.h"
#include "kt01/utils/console.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// Owns a compile under way: the compiler, which builds the model in its own hands, and the model
// it hands over at the end. A compile stopped half-way, or dropped by a run that no longer waits
// for it, leaves a model of up to millions of constraints: freeing it held the event loop
// 190-250 ms after a stop on 12,000 sessions, so a worker of its own frees it.
class CompileUnderWay {
public:
    explicit CompileUnderWay(bool allowUnplaced)
        : m_parts(std::make_shared<Parts>(allowUnplaced))
    {
    }
    CompileUnderWay(const CompileUnderWay&) = delete;
    CompileUnderWay& operator=(const CompileUnderWay&) = delete;
    ~CompileUnderWay()
    {
        if (!m_parts)
            return;
        std::shared_ptr<Parts> abandoned = std::move(m_parts);
        worker_threads::start([abandoned = std::move(abandoned)]() mutable { abandoned.reset(); });
    }

    QCoro::Generator<long long> steps(const School& school)
    {
        return m_parts->compiler.compileSteps(school, m_parts->model);
    }
    // The finished model, for the caller.
    CompiledModel take()
    {
        CompiledModel model = std::move(m_parts->model);
        m_parts.reset();
        return model;
    }

private:
    struct Parts {
        explicit Parts(bool allowUnplaced)
            : compiler(allowUnplaced)
        {
        }
        ModelCompiler compiler;
        CompiledModel model;
    };
    std::shared_ptr<Parts> m_parts;
};

}  // namespace

QCoro::Task<std::optional<CpSatOutcome>> CpSatEngine::solve(const School& school, PhaseCallback onPhase,
    CancelCheck shouldCancel, SearchFiguresCallback onFigures, std::optional<Deadline> deadline)
{
    onPhase(QStringLiteral("compile"));
    // Every session may stay unplaced, at a cost above all other terms, from the start: the
    // solver then holds a timetable from its first moments, so a stop or the time limit delivers
    // the best partial one found, and a timetable placing everything is still its first goal.
    // Solving a model where every session must be placed first left nothing at all when it ran
    // out of time, and the user's stop found nothing to keep.
    std::optional<CompiledModel> model = co_await compile(school, true, shouldCancel);
    if (!model || model->sessions.empty())
        co_return std::nullopt;

    onPhase(QStringLiteral("solve"));
    QElapsedTimer stopwatch;
    stopwatch.start();
    const ModelSize size = sizeOf(*model);
    const CpSatSolveResult result = co_await run(*model, shouldCancel, std::move(onFigures), deadline);
    if (!result.isSolved()) {
        Console::print(
            QStringLiteral("[CPSAT] not solved: status=%1 after %2 ms (executor=%3, vars=%4, constraints=%5)")
                .arg(result.status)
                .arg(stopwatch.elapsed())
                .arg(m_executor->name())
                .arg(size.variables)
                .arg(size.constraints));
        co_return std::nullopt;
    }

    CpSatOutcome outcome;
    outcome.schedule = scheduleOf(*model, result.values);
    outcome.placedCount = outcome.schedule.assignedCount();
    outcome.totalCount = static_cast<int>(model->sessions.size());
    outcome.status = result.status;
    // Decoding the answer and dropping the model (thousands of sessions with their candidates)
    // each take a few tens of milliseconds: the event loop gets a turn between them. The school
    // is not read after the decoding.
    co_await yieldToEventLoop();
    co_return outcome;
}

solver::Schedule CpSatEngine::scheduleOf(const CompiledModel& model, const std::vector<std::int64_t>& values)
{
    const QHash<QString, CandidateSlot> chosen = model.decode(values);
    solver::Schedule schedule;
    for (const CompiledSession& session : model.sessions) {
        const auto found = chosen.constFind(session.id);
        if (found == chosen.constEnd())
            continue;
        const Room* room = session.adapter->assignedRoom();
        schedule.assign(*session.adapter,
            solver::TimeSlot(found->day, found->startMinute, found->endMinute - found->startMinute),
            room ? std::optional<qint64>(room->id) : std::nullopt);
    }
    return schedule;
}

QCoro::Task<std::optional<CompiledModel>> CpSatEngine::compile(
    const School& school, bool allowUnplaced, CancelCheck shouldCancel)
{
    // Declared first, so that it outlives the compile's steps, which read and write the model
    // until they are dropped.
    CompileUnderWay compile(allowUnplaced);
    solver::WorkPacer pacer(ModelCompiler::kUnitsPerTurn);
    QCoro::Generator<long long> steps = compile.steps(school);
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        if (!pacer.done(*step))
            continue;
        co_await yieldToEventLoop();
        // The user may have stopped the run or closed the document meanwhile: then the school
        // is not read again.
        if (shouldCancel())
            co_return std::nullopt;
    }
    co_return compile.take();
}

CpSatEngine::ModelSize CpSatEngine::sizeOf(const CompiledModel& model)
{
    return {model.proto().variables_size(), model.proto().constraints_size()};
}

double CpSatEngine::timeLimitSeconds(std::optional<Deadline> deadline)
{
    if (!deadline)
        return kCpSatTimeLimitSeconds;
    const std::chrono::duration<double> left = *deadline - std::chrono::steady_clock::now();
    return std::max(0.0, left.count());
}

QCoro::Task<CpSatSolveResult> CpSatEngine::run(
    CompiledModel& model, CancelCheck shouldCancel, SearchFiguresCallback onFigures, std::optional<Deadline> deadline)
{
    // The worker serialises the model and frees it before the solve: on a large model the
    // serialising takes long, and the model is as large as the solver's own copy of it. Its arena
    // is handed (not copied) to the worker, so the caller keeps only the sessions; the worker's
    // function is the arena's only owner, so the proto is freed there.
    cpsat::CpModelProto* proto = &model.proto();
    std::shared_ptr<google::protobuf::Arena> arena = model.takeArena();
    // The work and its task are named, not temporaries of the awaiting statement: the compiler
    // destroyed such a temporary's captured model twice across the suspension.
    std::function<QByteArray()> serialise = [proto, arena = std::move(arena)]() mutable {
        dropVariableNames(*proto);
        QByteArray serialised(static_cast<qsizetype>(proto->ByteSizeLong()), Qt::Uninitialized);
        proto->SerializeToArray(serialised.data(), static_cast<int>(serialised.size()));
        arena.reset();
        return serialised;
    };
    QCoro::Task<QByteArray> serialising = runInWorker<QByteArray>(std::move(serialise));
    QByteArray bytes = co_await std::move(serialising);
    // The time left is taken once the model is ready: compiling and serialising used some of it.
    QCoro::Task<CpSatSolveResult> solving =
        m_executor->solve(std::move(bytes), std::move(shouldCancel), timeLimitSeconds(deadline), std::move(onFigures));
    co_return co_await std::move(solving);
}

}  // namespace kt
