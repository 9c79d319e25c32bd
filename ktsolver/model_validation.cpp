#include "model_validation.h"

#include <cmath>
#include <span>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace ktsolver {

namespace {

using google::protobuf::internal::WireFormatLite;
namespace cpsat = kt::cpsat;

constexpr std::int64_t kMaxDomainMagnitude = std::int64_t{1} << 62;

// The fields of each message the shim reads; a nested rule points at the submessage's fields.
struct FieldRule {
    int number;
    std::span<const FieldRule> nested;
};

constexpr FieldRule kScalarFields[] = {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}};
constexpr std::span<const FieldRule> kIntegerVariableFields{kScalarFields, 2};
constexpr std::span<const FieldRule> kBoolArgumentFields{kScalarFields, 1};
constexpr std::span<const FieldRule> kLinearFields{kScalarFields, 3};
constexpr std::span<const FieldRule> kObjectiveFields{kScalarFields, 5};
constexpr std::span<const FieldRule> kAssignmentFields{kScalarFields, 2};
constexpr FieldRule kConstraintFields[] = {{1, {}}, {2, {}}, {3, kBoolArgumentFields}, {4, kBoolArgumentFields},
    {12, kLinearFields}, {26, kBoolArgumentFields}, {29, kBoolArgumentFields}};
constexpr FieldRule kModelFields[] = {
    {1, {}}, {2, kIntegerVariableFields}, {3, kConstraintFields}, {4, kObjectiveFields}, {6, kAssignmentFields}};

const FieldRule* findRule(std::span<const FieldRule> rules, int number)
{
    for (const FieldRule& rule : rules)
        if (rule.number == number)
            return &rule;
    return nullptr;
}

// Walks one message; the bytes were parsed successfully before, so only unknown numbers matter.
std::optional<int> firstUnknownField(google::protobuf::io::CodedInputStream& input, std::span<const FieldRule> rules)
{
    while (const std::uint32_t tag = input.ReadTag()) {
        const int number = WireFormatLite::GetTagFieldNumber(tag);
        const FieldRule* rule = findRule(rules, number);
        if (!rule)
            return number;
        const bool isMessage =
            !rule->nested.empty() && WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
        if (isMessage) {
            std::uint32_t length = 0;
            if (!input.ReadVarint32(&length))
                return number;
            const auto limit = input.PushLimit(static_cast<int>(length));
            if (const auto unknown = firstUnknownField(input, rule->nested))
                return unknown;
            input.PopLimit(limit);
        } else if (!WireFormatLite::SkipField(&input, tag)) {
            return number;
        }
    }
    return std::nullopt;
}

class ModelChecker {
public:
    ModelChecker(const cpsat::CpModelProto& model, const ModelLimits& limits)
        : m_model(model)
        , m_limits(limits)
    {
    }

    std::optional<std::string> check()
    {
        if (m_model.variables_size() > m_limits.maxVariables)
            return "the model has more than " + std::to_string(m_limits.maxVariables) + " variables";
        for (int i = 0; i < m_model.variables_size(); ++i)
            if (auto error = checkVariable(i))
                return error;
        for (int i = 0; i < m_model.constraints_size(); ++i)
            if (auto error = checkConstraint(m_model.constraints(i)))
                return "constraint #" + std::to_string(i) + ": " + *error;
        if (m_model.has_objective())
            if (auto error = checkObjective(m_model.objective()))
                return "objective: " + *error;
        if (m_model.has_solution_hint())
            if (auto error = checkHint(m_model.solution_hint()))
                return "solution hint: " + *error;
        return std::nullopt;
    }

private:
    template <typename Values>
    std::optional<std::string> checkDomain(const Values& domain, bool allowEmpty) const
    {
        if (domain.empty())
            return allowEmpty ? std::nullopt : std::optional<std::string>("empty domain");
        if (domain.size() % 2 != 0)
            return "domain with an odd number of bounds";
        if (domain.size() / 2 > m_limits.maxDomainIntervals)
            return "domain with more than " + std::to_string(m_limits.maxDomainIntervals) + " intervals";
        for (int i = 0; i < domain.size(); i += 2) {
            if (domain[i] > domain[i + 1])
                return "domain interval [" + std::to_string(domain[i]) + ", " + std::to_string(domain[i + 1])
                    + "] is empty";
            if (i > 0 && domain[i] <= domain[i - 1])
                return "domain intervals are not sorted and disjoint";
        }
        return std::nullopt;
    }

    std::optional<std::string> checkVariable(int index)
    {
        const auto& domain = m_model.variables(index).domain();
        const std::string where = "variable #" + std::to_string(index) + ": ";
        if (auto error = checkDomain(domain, false))
            return where + *error;
        if (domain[0] < -kMaxDomainMagnitude || domain[domain.size() - 1] > kMaxDomainMagnitude)
            return where + "domain bounds beyond +/-2^62";
        __int128 values = 0;
        for (int i = 0; i < domain.size(); i += 2)
            values += static_cast<__int128>(domain[i + 1]) - domain[i] + 1;
        if (values > m_limits.maxValuesPerVariable)
            return where + "domain too large to encode (more than " + std::to_string(m_limits.maxValuesPerVariable)
                + " values)";
        m_totalValues += static_cast<std::int64_t>(values);
        if (m_totalValues > m_limits.maxValuesInTotal)
            return where + "the variables' domains hold too many values to encode";
        return std::nullopt;
    }

    bool isVariable(std::int64_t ref) const { return ref >= 0 && ref < m_model.variables_size(); }

    std::optional<std::string> checkVariableRef(std::int64_t ref) const
    {
        if (!isVariable(ref))
            return "unknown variable " + std::to_string(ref);
        return std::nullopt;
    }

    std::optional<std::string> checkLiteral(std::int64_t literal) const
    {
        const std::int64_t variable = literal >= 0 ? literal : -literal - 1;
        if (!isVariable(variable))
            return "literal " + std::to_string(literal) + " refers to an unknown variable";
        const auto& domain = m_model.variables(static_cast<int>(variable)).domain();
        if (domain[0] < 0 || domain[domain.size() - 1] > 1)
            return "literal " + std::to_string(literal) + " refers to non-Boolean variable " + std::to_string(variable);
        return std::nullopt;
    }

    template <typename Literals>
    std::optional<std::string> checkLiterals(const Literals& literals) const
    {
        for (const auto literal : literals)
            if (auto error = checkLiteral(literal))
                return error;
        return std::nullopt;
    }

    template <typename Vars, typename Coeffs>
    std::optional<std::string> checkTerms(const Vars& vars, const Coeffs& coeffs) const
    {
        if (vars.size() != coeffs.size())
            return std::string("vars and coeffs differ in length");
        for (const auto var : vars)
            if (auto error = checkVariableRef(var))
                return error;
        return std::nullopt;
    }

    std::optional<std::string> checkConstraint(const cpsat::ConstraintProto& constraint) const
    {
        if (auto error = checkLiterals(constraint.enforcement_literal()))
            return "enforcement " + *error;
        switch (constraint.constraint_case()) {
        case cpsat::ConstraintProto::kBoolOr:
            return checkLiterals(constraint.bool_or().literals());
        case cpsat::ConstraintProto::kBoolAnd:
            return checkLiterals(constraint.bool_and().literals());
        case cpsat::ConstraintProto::kAtMostOne:
            return checkLiterals(constraint.at_most_one().literals());
        case cpsat::ConstraintProto::kExactlyOne:
            return checkLiterals(constraint.exactly_one().literals());
        case cpsat::ConstraintProto::kLinear:
            if (auto error = checkTerms(constraint.linear().vars(), constraint.linear().coeffs()))
                return error;
            return checkDomain(constraint.linear().domain(), false);
        case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
            return std::nullopt;
        }
        return std::string("unsupported constraint");
    }

    std::optional<std::string> checkObjective(const cpsat::CpObjectiveProto& objective) const
    {
        if (!std::isfinite(objective.offset()) || !std::isfinite(objective.scaling_factor()))
            return std::string("offset and scaling factor must be finite");
        if (auto error = checkTerms(objective.vars(), objective.coeffs()))
            return error;
        return checkDomain(objective.domain(), true);
    }

    std::optional<std::string> checkHint(const cpsat::PartialVariableAssignment& hint) const
    {
        return checkTerms(hint.vars(), hint.values());
    }

    const cpsat::CpModelProto& m_model;
    const ModelLimits& m_limits;
    std::int64_t m_totalValues = 0;
};

}  // namespace

std::optional<std::string> findUnsupportedField(const std::uint8_t* data, std::size_t size)
{
    google::protobuf::io::CodedInputStream input(data, static_cast<int>(size));
    if (const auto unknown = firstUnknownField(input, kModelFields))
        return "unsupported field number " + std::to_string(*unknown);
    return std::nullopt;
}

std::optional<std::string> validateModel(const kt::cpsat::CpModelProto& model, const ModelLimits& limits)
{
    return ModelChecker(model, limits).check();
}

}  // namespace ktsolver
