// One call of ktsolver_solve from bytes to bytes: parse and check the model, encode it for
// CaDiCaL, search within the time limit and the cancel flag, and serialise the response.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ktsolver {

class SolveProgress;

// Models larger than this are answered MODEL_INVALID without being parsed.
constexpr std::size_t kMaxModelBytes = std::size_t{512} << 20;

// Never throws for bad input (that is a MODEL_INVALID response); only running out of memory
// escapes as std::bad_alloc. progress hears when the search starts and each of its steps.
std::string solveSerializedModel(const std::uint8_t* data, std::size_t size, double timeLimitSeconds,
    const std::atomic<bool>& cancel, SolveProgress& progress);

}  // namespace ktsolver
