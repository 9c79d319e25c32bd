// Checks a parsed CP-SAT model before anything is encoded: every reference, domain and literal is
// sound, only fields this shim understands are present, and the sizes stay within what the
// encoding can hold. The first problem found is returned as a readable reason (MODEL_INVALID).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clause_sink.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace ktsolver {

struct ModelLimits {
    std::int64_t maxVariables = 5'000'000;
    std::int64_t maxValuesPerVariable = 100'000;
    std::int64_t maxValuesInTotal = 10'000'000;
    std::int64_t maxDomainIntervals = 64;
    // The literals of the clauses that the constraints are at the least: a bool_and is one clause
    // per literal, each holding every enforcement literal, so 20,000 literals under 20,000
    // enforcement literals (a model of 100 KB) stand for 400 million. The encoding could not hold
    // more (its own budget), and the search at the objective's bound, which reads every such clause
    // before it starts, took seconds and gigabytes over it.
    std::int64_t maxClauseLiterals = ClauseSink::Budget{}.maxLiterals;
};

// The field number of the first field the shim does not know, looked for at every level of the
// serialised model (a constraint kind the shim cannot solve must not be silently dropped).
std::optional<std::string> findUnsupportedField(const std::uint8_t* data, std::size_t size);

std::optional<std::string> validateModel(const kt::cpsat::CpModelProto& model, const ModelLimits& limits);

}  // namespace ktsolver
