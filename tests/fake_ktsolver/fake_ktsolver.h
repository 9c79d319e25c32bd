// A stand-in for the native solver shim in binding tests: it answers whatever the test configured
// and records how it was called. Tests reach these control functions by loading the same file.
#pragma once

#include <cstdint>

#define FAKE_KTSOLVER_EXPORT __attribute__((visibility("default")))

extern "C" {

enum FakeKtsolverMode {
    kFakeRespond = 0,  // answer the configured bytes
    kFakeReturnNull = 1,  // answer null
    kFakeBadLength = 2,  // answer a buffer but write a negative length
    kFakeWaitForCancel = 3,  // block until ktsolver_cancel (at most 5 s), then answer the bytes
};

struct FakeKtsolverStats {
    std::int64_t solveCalls;
    std::int64_t lastSolveJob;
    std::int64_t cancelCalls;
    std::int64_t lastCancelJob;
    std::int64_t responsesOutstanding;  // answered buffers not yet handed to ktsolver_free
    std::int64_t lastModelLength;
    double lastTimeLimit;
};

// Sets the mode and the response bytes (copied) and clears the statistics.
FAKE_KTSOLVER_EXPORT void fake_ktsolver_configure(int mode, const std::uint8_t* response, std::int64_t length);
FAKE_KTSOLVER_EXPORT void fake_ktsolver_stats(FakeKtsolverStats* stats);
}
