// The C interface of the native solver shim: serialised CP-SAT model in, serialised response out.
// Every call is safe with any input: a bad buffer gives a MODEL_INVALID response or a null result,
// never a crash. ktsolver_cancel and ktsolver_progress may be called from any thread while
// ktsolver_solve runs.
#pragma once

#include <cstddef>
#include <cstdint>

#define KTSOLVER_EXPORT __attribute__((visibility("default")))

extern "C" {
// What a running solve has reached, as ktsolver_progress reports it. The objective figures are
// those a response would carry (offset and scaling applied) and mean something only once a
// solution was found.
struct KtsolverProgress {
    std::int32_t stage;  // 0: reading and encoding the model, 1: searching, 2: a solution found
    std::int32_t solutionsFound;  // improving solutions found so far
    double objectiveValue;  // the best solution's objective
    double objectiveBound;  // the proven bound of the objective
};

// The shim's version text; owned by the shim.
KTSOLVER_EXPORT const char* ktsolver_version(void);

// Solves one serialised CpModelProto of modelLength bytes within timeLimitSeconds. reserved is
// ignored (callers pass 0). jobId keys ktsolver_cancel and ktsolver_progress. On success the
// response length is written to *responseLength and the serialised CpSolverResponse is returned;
// it belongs to the shim and goes back through ktsolver_free. Returns null (and writes 0) when the
// call itself is unusable: a null length cell, a negative length, a null model with a non-zero
// length, or no memory.
KTSOLVER_EXPORT std::uint8_t* ktsolver_solve(const std::uint8_t* model, std::int64_t modelLength,
    double timeLimitSeconds, std::int64_t reserved, std::int64_t jobId, std::int64_t* responseLength);

// Releases a response returned by ktsolver_solve; null is ignored.
KTSOLVER_EXPORT void ktsolver_free(std::uint8_t* response);

// Asks the solve with this job id to stop as soon as possible; it then answers its best solution
// (FEASIBLE) or UNKNOWN. A cancel that arrives before its solve starts is remembered.
KTSOLVER_EXPORT void ktsolver_cancel(std::int64_t jobId);

// Copies the progress of the running solve with this job id into *progress and answers 1; answers
// 0 (and writes nothing) when no solve with that id runs or progress is null. A caller that finds
// no such function in an older shim simply shows no figures.
KTSOLVER_EXPORT int ktsolver_progress(std::int64_t jobId, KtsolverProgress* progress);
}
