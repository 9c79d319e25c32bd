/*
 * Implements the solver's C interface with canned behaviour, next to control functions through
 * which a test sets that behaviour and reads back the calls. Both sets of functions share one
 * FakeState and take its mutex, so solve and cancel may come from different threads. A test
 * configures first, then solves, and passes each non-null answer to ktsolver_free, which brings
 * responsesOutstanding back down.
 */
#include "fake_ktsolver.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ktsolver_api.h"

namespace {

struct FakeState {
    std::mutex mutex;
    std::condition_variable cancelled;
    int mode = kFakeRespond;
    std::string response;
    FakeKtsolverStats stats{};
};

FakeState& state()
{
    static FakeState fake;
    return fake;
}

std::uint8_t* answer(const std::string& bytes, std::int64_t* responseLength, FakeKtsolverStats& stats)
{
    // The extra byte keeps the allocation size above zero, so an empty response still gets a
    // buffer of its own to free.
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(buffer, bytes.data(), bytes.size());
    *responseLength = static_cast<std::int64_t>(bytes.size());
    // Changes the shared statistics, so the caller must already hold the state's mutex.
    ++stats.responsesOutstanding;
    return buffer;
}

}  // namespace

#ifndef FAKE_KTSOLVER_WITHOUT_VERSION
const char* ktsolver_version(void)
{
    return "fake 1.0";
}
#endif

std::uint8_t* ktsolver_solve(const std::uint8_t*, std::int64_t modelLength, double timeLimitSeconds, std::int64_t,
    std::int64_t jobId, std::int64_t* responseLength)
{
    FakeState& fake = state();
    std::unique_lock lock(fake.mutex);
    ++fake.stats.solveCalls;
    fake.stats.lastSolveJob = jobId;
    fake.stats.lastModelLength = modelLength;
    fake.stats.lastTimeLimit = timeLimitSeconds;
    switch (fake.mode) {
    case kFakeReturnNull:
        // Leaves responseLength unwritten and counts no outstanding buffer, as there is nothing to
        // free.
        return nullptr;
    case kFakeBadLength: {
        std::uint8_t* buffer = answer(fake.response, responseLength, fake.stats);
        *responseLength = -1;
        return buffer;
    }
    case kFakeWaitForCancel:
        // Waiting releases the mutex, which lets ktsolver_cancel get in. The condition tests the
        // count, so a cancel made after configuring but before this solve ends the wait at once,
        // whatever its job id. After five seconds the answer is given anyway.
        fake.cancelled.wait_for(lock, std::chrono::seconds(5), [&] { return fake.stats.cancelCalls > 0; });
        break;
    default:
        break;
    }
    return answer(fake.response, responseLength, fake.stats);
}

void ktsolver_free(std::uint8_t* response)
{
    FakeState& fake = state();
    const std::lock_guard lock(fake.mutex);
    --fake.stats.responsesOutstanding;
    std::free(response);
}

void ktsolver_cancel(std::int64_t jobId)
{
    FakeState& fake = state();
    const std::lock_guard lock(fake.mutex);
    ++fake.stats.cancelCalls;
    fake.stats.lastCancelJob = jobId;
    fake.cancelled.notify_all();
}

void fake_ktsolver_configure(int mode, const std::uint8_t* response, std::int64_t length)
{
    FakeState& fake = state();
    const std::lock_guard lock(fake.mutex);
    fake.mode = mode;
    fake.response.assign(reinterpret_cast<const char*>(response), static_cast<std::size_t>(length));
    // Also resets cancelCalls, without which an earlier cancel would end the next
    // kFakeWaitForCancel solve immediately.
    fake.stats = FakeKtsolverStats{};
}

void fake_ktsolver_stats(FakeKtsolverStats* stats)
{
    FakeState& fake = state();
    const std::lock_guard lock(fake.mutex);
    *stats = fake.stats;
}
