#include "kt01/solver_cpsat/cp_sat_engine.h"

#include <QElapsedTimer>

#include "kt01/objects/room.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/utils/console.h"

namespace kt {

QCoro::Task<std::optional<CpSatOutcome>> CpSatEngine::solve(
    const School& school, PhaseCallback onPhase, CancelCheck shouldCancel)
{
    onPhase(QStringLiteral("compile"));
    CompiledModel model = ModelCompiler(false).compile(school);
    if (model.sessions.empty())
        co_return std::nullopt;

    onPhase(QStringLiteral("solve"));
    QElapsedTimer stopwatch;
    stopwatch.start();
    CpSatSolveResult result = co_await run(model, shouldCancel);
    if (result.status == QLatin1String("INFEASIBLE")) {
        onPhase(QStringLiteral("get-best"));
        model = ModelCompiler(true).compile(school);
        result = co_await run(model, shouldCancel);
    }
    if (!result.isSolved()) {
        Console::print(
            QStringLiteral("[CPSAT] not solved: status=%1 after %2 ms (executor=%3, vars=%4, constraints=%5)")
                .arg(result.status)
                .arg(stopwatch.elapsed())
                .arg(m_executor->name())
                .arg(model.proto.variables_size())
                .arg(model.proto.constraints_size()));
        co_return std::nullopt;
    }

    CpSatOutcome outcome;
    outcome.schedule = scheduleOf(model, result.values);
    outcome.placedCount = outcome.schedule.assignedCount();
    outcome.totalCount = static_cast<int>(model.sessions.size());
    outcome.status = result.status;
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

QCoro::Task<CpSatSolveResult> CpSatEngine::run(const CompiledModel& model, CancelCheck shouldCancel)
{
    QByteArray bytes(static_cast<qsizetype>(model.proto.ByteSizeLong()), Qt::Uninitialized);
    model.proto.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    co_return co_await m_executor->solve(std::move(bytes), std::move(shouldCancel), kCpSatTimeLimitSeconds);
}

}  // namespace kt
