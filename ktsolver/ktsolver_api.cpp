#include "ktsolver_api.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "job_registry.h"
#include "solve_session.h"

namespace {

std::uint8_t* copyToMallocBuffer(const std::string& bytes, std::int64_t* responseLength)
{
    // malloc(0) may answer null, which would read as failure: always ask for at least one byte.
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(bytes.size() > 0 ? bytes.size() : 1));
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, bytes.data(), bytes.size());
    *responseLength = static_cast<std::int64_t>(bytes.size());
    return buffer;
}

}  // namespace

const char* ktsolver_version(void)
{
    return "ktsolver 1.0 (CaDiCaL MaxSAT)";
}

std::uint8_t* ktsolver_solve(const std::uint8_t* model, std::int64_t modelLength, double timeLimitSeconds,
    std::int64_t /*reserved*/, std::int64_t jobId, std::int64_t* responseLength)
{
    if (!responseLength)
        return nullptr;
    *responseLength = 0;
    if (modelLength < 0 || (!model && modelLength > 0))
        return nullptr;
    try {
        const ktsolver::JobRegistry::Registration job(ktsolver::JobRegistry::instance(), jobId);
        const std::string response = ktsolver::solveSerializedModel(
            model, static_cast<std::size_t>(modelLength), timeLimitSeconds, job.cancelFlag(), job.progress());
        return copyToMallocBuffer(response, responseLength);
    } catch (...) {
        // Out of memory or an unforeseen failure: the caller sees a null result, never an escape
        // of a C++ exception through the C interface.
        *responseLength = 0;
        return nullptr;
    }
}

void ktsolver_free(std::uint8_t* response)
{
    std::free(response);
}

void ktsolver_cancel(std::int64_t jobId)
{
    try {
        ktsolver::JobRegistry::instance().cancel(jobId);
    } catch (...) {
        // Nothing sensible remains to do when even remembering a cancel fails.
    }
}

int ktsolver_progress(std::int64_t jobId, KtsolverProgress* progress)
{
    if (!progress)
        return 0;
    try {
        return ktsolver::JobRegistry::instance().progress(jobId, *progress) ? 1 : 0;
    } catch (...) {
        // A lock that cannot be taken: no figures this time.
        return 0;
    }
}
