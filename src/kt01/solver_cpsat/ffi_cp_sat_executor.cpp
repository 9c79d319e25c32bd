/*
 * Solves a serialised model through the native shim in a worker thread and hands back its status
 * and values. Each solve draws a job id that it gives to both the watcher and the native run, then
 * suspends until the worker has the parsed response. Runs that end without a solution also leave
 * their counters and parts of the solver's log on the console. tryCreate probes a library path
 * first, so that a shim that does not load gives null instead of an executor.
 */
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"

#include <random>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/solver_cpsat/native_solve_watcher.h"
#include "kt01/solver_cpsat/native_solve_worker.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "kt01/utils/console.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

constexpr qsizetype kSearchSectionLength = 2200;
constexpr qsizetype kLogTailLength = 1200;
// 2^30 - 1 = 1,073,741,823; the distribution in drawJobId includes both ends, so this id can be
// drawn.
constexpr std::int64_t kLargestJobId = (std::int64_t{1} << 30) - 1;

std::int64_t drawJobId()
{
    std::random_device seed;
    std::mt19937_64 generator(seed());
    return std::uniform_int_distribution<std::int64_t>(0, kLargestJobId)(generator);
}

QString statusName(const cpsat::CpSolverResponse& response)
{
    // A status number this build does not know has no name; it is no solution either.
    const std::string& name = cpsat::CpSolverStatus_Name(response.status());
    return name.empty() ? QStringLiteral("UNKNOWN") : QString::fromStdString(name);
}

cpsat::CpSolverResponse parseResponse(const QByteArray& bytes)
{
    // Bytes that are not a whole response throw instead of passing for an empty result. The parser
    // takes an int length, hence the cast.
    cpsat::CpSolverResponse response;
    if (!response.ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        throw FormatException(QStringLiteral("The solver response cannot be parsed (%1 bytes).").arg(bytes.size()));
    return response;
}

QString searchSection(const QString& log)
{
    // Without the marker the section falls back to the log's beginning, so a log that broke off
    // before the search still shows something.
    const qsizetype start = log.indexOf(QLatin1String("Starting search"));
    return start < 0 ? log.left(kSearchSectionLength) : log.mid(start, kSearchSectionLength);
}

}  // namespace

FfiCpSatExecutor::FfiCpSatExecutor(QString libraryPath)
    : m_libraryPath(std::move(libraryPath))
{
}

std::shared_ptr<FfiCpSatExecutor> FfiCpSatExecutor::tryCreate(const QString& path)
{
    try {
        NativeShimLibrary library(path);
        const char* version = library.function<NativeShimLibrary::VersionFunction>("ktsolver_version")();
        // The throw lands in the catch below, so a null version is logged and answered with
        // nullptr like a library that fails to load.
        if (!version)
            throw StateError(QStringLiteral("ktsolver_version returned null"));
        Console::print(QStringLiteral("[CPSAT] native shim loaded: %1 (%2)").arg(QString::fromUtf8(version), path));
        return std::make_shared<FfiCpSatExecutor>(path);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[CPSAT] native shim unavailable (%1): %2").arg(path, errorText(error)));
        return nullptr;
    }
}

QCoro::Task<CpSatSolveResult> FfiCpSatExecutor::solve(
    QByteArray model, std::function<bool()> shouldCancel, double timeLimitSeconds, SearchFiguresCallback onFigures)
{
    const std::int64_t jobId = drawJobId();
    // Lives until this solve ends, successfully or not; afterwards no cancel reaches the shim and
    // no figures come back.
    NativeSolveWatcher watcher(m_libraryPath, jobId, std::move(shouldCancel), std::move(onFigures));
    watcher.start();
    // The response is parsed on the worker too: a solution of hundreds of thousands of values took
    // tens of milliseconds to read.
    std::function<cpsat::CpSolverResponse()> solving = [libraryPath = m_libraryPath, model = std::move(model), jobId,
                                                           timeLimitSeconds]() mutable {
        // The lambda owns copies of the path and the limit and the moved model, so the worker does
        // not reach into this executor. The model is moved on again here, which is why the lambda
        // is mutable and good for one call.
        return parseResponse(runNativeSolve(libraryPath, std::move(model), jobId, timeLimitSeconds));
    };
    QCoro::Task<cpsat::CpSolverResponse> answering = runInWorker<cpsat::CpSolverResponse>(std::move(solving));
    const cpsat::CpSolverResponse response = co_await std::move(answering);
    logResponseDetail(response);
    co_return toResult(response);
}

CpSatSolveResult FfiCpSatExecutor::toResult(const cpsat::CpSolverResponse& response)
{
    CpSatSolveResult result;
    result.status = statusName(response);
    result.values.assign(response.solution().begin(), response.solution().end());
    return result;
}

void FfiCpSatExecutor::logResponseDetail(const cpsat::CpSolverResponse& response)
{
    const QString status = statusName(response);
    if (status == QLatin1String("OPTIMAL") || status == QLatin1String("FEASIBLE"))
        return;
    Console::print(
        QStringLiteral("[CPSAT] response detail: status=%1 wallTime=%2s branches=%3 conflicts=%4 booleans=%5")
            .arg(status, QString::number(response.wall_time(), 'f', 1))
            .arg(response.num_branches())
            .arg(response.num_conflicts())
            .arg(response.num_booleans()));
    const QString log = QString::fromStdString(response.solve_log());
    if (log.isEmpty())
        return;
    Console::print(QStringLiteral("[CPSAT] solve log (search section):\n") + searchSection(log));
    // A log of 5,000 characters with the marker at 1,000 prints 1,000 to 3,199 above and 3,800 to
    // 4,999 here.
    if (log.size() > kLogTailLength)
        Console::print(QStringLiteral("[CPSAT] solve log (tail):\n") + log.right(kLogTailLength));
}

}  // namespace kt
