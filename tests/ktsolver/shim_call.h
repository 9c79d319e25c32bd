// Calls the shim's C interface directly and parses its answer, for the shim's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "ktsolver_api.h"

namespace kt::test {

// The parsed response, or none when ktsolver_solve answered null.
inline std::optional<kt::cpsat::CpSolverResponse> callShim(
    const std::string& model, double timeLimit = 10.0, std::int64_t jobId = 1)
{
    std::int64_t length = -1;
    std::uint8_t* answer = ktsolver_solve(reinterpret_cast<const std::uint8_t*>(model.data()),
        static_cast<std::int64_t>(model.size()), timeLimit, 0, jobId, &length);
    if (!answer) {
        EXPECT_EQ(length, 0);
        return std::nullopt;
    }
    kt::cpsat::CpSolverResponse response;
    EXPECT_TRUE(response.ParseFromArray(answer, static_cast<int>(length)));
    ktsolver_free(answer);
    return response;
}

}  // namespace kt::test
