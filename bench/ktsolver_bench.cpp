// Runs the native solver shim on generated timetable-like models of growing size and prints, for
// each, the time to the first solution and to the final objective (read from the solve log).
// Then the hint: each model's answer given back as a complete feasible hint, and the objective of
// the first solution found under it (it should be no worse than the hint).
// Last, how late a stopped solve returns: the call's own duration past its time limit, and past
// a cancel sent from another thread, measured in this process (start-up not included).
// The comparison with CBC and clasp is bench/ktsolver_references.py.
// Usage: ktsolver_bench [time limit in seconds per model, default 20]
//        ktsolver_bench stops      (only the delays of stopped solves)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <QString>

#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "timetable_model_generator.h"

namespace {

struct SolutionLine {
    double seconds = -1.0;
    double objective = 0.0;
};

// The "#Solution <t>s best:<objective> ..." lines of the shim's log: the first and the last.
std::pair<SolutionLine, SolutionLine> solutionTimes(const std::string& log)
{
    std::pair<SolutionLine, SolutionLine> result;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        SolutionLine found;
        if (std::sscanf(line.c_str(), "#Solution %lfs best:%lf", &found.seconds, &found.objective) != 2)
            continue;
        if (result.first.seconds < 0)
            result.first = found;
        result.second = found;
    }
    return result;
}

kt::cpsat::CpSolverResponse solve(
    kt::NativeShimLibrary& shim, const std::string& model, double timeLimit, std::int64_t jobId = 1)
{
    const auto solveFunction = shim.function<kt::NativeShimLibrary::SolveFunction>("ktsolver_solve");
    const auto freeFunction = shim.function<kt::NativeShimLibrary::FreeFunction>("ktsolver_free");
    std::int64_t length = 0;
    std::uint8_t* answer = solveFunction(reinterpret_cast<const std::uint8_t*>(model.data()),
        static_cast<std::int64_t>(model.size()), timeLimit, 0, jobId, &length);
    kt::cpsat::CpSolverResponse response;
    if (answer) {
        response.ParseFromArray(answer, static_cast<int>(length));
        freeFunction(answer);
    }
    return response;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Stops at moments that fall into the encoding, the first search and the improving search.
void printStopDelays(kt::NativeShimLibrary& shim)
{
    const auto cancelFunction = shim.function<kt::NativeShimLibrary::CancelFunction>("ktsolver_cancel");
    std::printf("\n%9s %9s %14s %14s %11s %14s %11s\n", "sessions", "stop at", "limit: wall", "past limit", "status",
        "cancel: late", "status");
    std::int64_t jobId = 100;
    for (const int sessions : {400, 1600, 3200}) {
        const std::string model = kt::test::generateTimetableModel(kt::test::schoolShape(sessions)).SerializeAsString();
        for (const double stopAt : {0.2, 0.5, 1.0, 2.0, 5.0}) {
            auto start = std::chrono::steady_clock::now();
            const kt::cpsat::CpSolverResponse limited = solve(shim, model, stopAt);
            const double wall = secondsSince(start);
            const std::int64_t job = ++jobId;
            start = std::chrono::steady_clock::now();
            std::thread canceller([&] {
                std::this_thread::sleep_for(std::chrono::duration<double>(stopAt));
                cancelFunction(job);
            });
            const kt::cpsat::CpSolverResponse cancelled = solve(shim, model, 600.0, job);
            const double cancelWall = secondsSince(start);
            canceller.join();
            std::printf("%9d %9.1f %14.3f %14.3f %11s %14.3f %11s\n", sessions, stopAt, wall, wall - stopAt,
                kt::cpsat::CpSolverStatus_Name(limited.status()).c_str(), cancelWall - stopAt,
                kt::cpsat::CpSolverStatus_Name(cancelled.status()).c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    kt::NativeShimLibrary shim(QStringLiteral(KTSOLVER_PATH));
    if (argc > 1 && std::string(argv[1]) == "stops") {
        printStopDelays(shim);
        return 0;
    }
    const double timeLimit = argc > 1 ? std::atof(argv[1]) : 20.0;
    std::printf("%9s %9s %11s %10s %12s %10s %12s %11s %9s\n", "sessions", "booleans", "constraints", "first(s)",
        "first obj", "final(s)", "final obj", "status", "wall(s)");
    for (const int sessions : {100, 200, 400, 800, 1600}) {
        const kt::cpsat::CpModelProto model = kt::test::generateTimetableModel(kt::test::schoolShape(sessions));
        const auto start = std::chrono::steady_clock::now();
        const kt::cpsat::CpSolverResponse response = solve(shim, model.SerializeAsString(), timeLimit);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto [first, last] = solutionTimes(response.solve_log());
        std::printf("%9d %9d %11d %10.3f %12.0f %10.3f %12.0f %11s %9.3f\n", sessions, model.variables_size(),
            model.constraints_size(), first.seconds, first.objective, last.seconds, last.objective,
            kt::cpsat::CpSolverStatus_Name(response.status()).c_str(), wall);
        std::fflush(stdout);
    }
    std::printf("\n%9s %12s %16s %12s %11s\n", "sessions", "hint obj", "first under it", "first(s)", "final obj");
    for (const int sessions : {400, 1600}) {
        kt::cpsat::CpModelProto model = kt::test::generateTimetableModel(kt::test::schoolShape(sessions));
        const kt::cpsat::CpSolverResponse unhinted = solve(shim, model.SerializeAsString(), timeLimit / 2);
        if (unhinted.solution_size() != model.variables_size())
            continue;
        model.clear_solution_hint();
        for (int var = 0; var < model.variables_size(); ++var) {
            model.mutable_solution_hint()->add_vars(var);
            model.mutable_solution_hint()->add_values(unhinted.solution(var));
        }
        const kt::cpsat::CpSolverResponse hinted = solve(shim, model.SerializeAsString(), timeLimit / 2);
        const auto [first, last] = solutionTimes(hinted.solve_log());
        std::printf("%9d %12.0f %16.0f %12.3f %11.0f\n", sessions, unhinted.objective_value(), first.objective,
            first.seconds, hinted.objective_value());
        std::fflush(stdout);
    }
    printStopDelays(shim);
    return 0;
}
