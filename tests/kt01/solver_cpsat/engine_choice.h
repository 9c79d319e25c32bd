// The two engines an end-to-end solve test runs a document with, and the errors it reads back.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QStringList>

#include "kt01/environment/data_environment.h"
#include "kt01/solver_cpsat/cp_sat_engine.h"
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"

namespace kt::test {

enum class Engine { heuristic, cpSat };

// The document solves with the CP-SAT shim built beside the tests, or with the heuristic alone.
inline void useEngine(DataEnvironment& document, Engine engine)
{
    if (engine == Engine::cpSat) {
        document.solverServices().engine = [] {
            return std::make_unique<CpSatEngine>(std::make_shared<FfiCpSatExecutor>(QStringLiteral(KT_KTSOLVER)));
        };
    } else {
        document.solverServices().engine = [] { return std::unique_ptr<SolverEngine>(); };
    }
}

// "title: description" of each error-level problem of the document's last check.
inline QStringList errorTexts(DataEnvironment& document)
{
    QStringList found;
    for (const TimetableProblem& problem : document.problems()) {
        if (problem.severity() == ProblemSeverity::error)
            found.append(problem.title() + QStringLiteral(": ") + problem.description());
    }
    return found;
}

// The parameter name of an engine-parameterised test.
inline std::string engineTestName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::heuristic ? std::string("Heuristic") : std::string("CpSat");
}

}  // namespace kt::test
