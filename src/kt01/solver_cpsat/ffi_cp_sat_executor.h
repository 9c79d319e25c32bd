// The CP-SAT executor over the native solver shim: each solve runs ktsolver_solve in a worker
// thread while a watcher polls the caller's cancel check and the search's figures. Created once
// at start-up when the shim loads (SolverEngineSelector keeps it); holds only the shim's path.
#pragma once

#include <memory>

#include "kt01/solver_cpsat/cp_sat_executor.h"

namespace kt {

namespace cpsat {
class CpSolverResponse;
}

class FfiCpSatExecutor : public CpSatExecutor {
public:
    explicit FfiCpSatExecutor(QString libraryPath);

    // Opens the shim at the absolute path and reads its version; null when it cannot be opened
    // or has no ktsolver_version (the reason is logged).
    static std::shared_ptr<FfiCpSatExecutor> tryCreate(const QString& path);

    QString name() const override { return QStringLiteral("ffi"); }
    const QString& libraryPath() const { return m_libraryPath; }

    QCoro::Task<CpSatSolveResult> solve(QByteArray model, std::function<bool()> shouldCancel, double timeLimitSeconds,
        SearchFiguresCallback onFigures) override;

private:
    static CpSatSolveResult toResult(const cpsat::CpSolverResponse& response);
    static void logResponseDetail(const cpsat::CpSolverResponse& response);

    QString m_libraryPath;
};

}  // namespace kt
