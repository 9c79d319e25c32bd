/*
 * Checks a solver model before it is encoded, in two separate passes that each return the text of
 * the first problem or nothing. One pass walks the serialized bytes against constant tables of
 * field numbers and wire kinds, descending into submessages through the table each message rule
 * points at. The other goes through the parsed model: variables first, then constraints, objective
 * and hint, because the later checks read the variables' domains without testing them again. Along
 * the way it keeps running totals of domain values and clause literals, so an oversized model is
 * refused as soon as a total passes its limit.
 */
#include "model_validation.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace ktsolver {

namespace {

using google::protobuf::internal::WireFormatLite;
namespace cpsat = kt::cpsat;

// Bounds both a variable's domain and the summed magnitude of an expression's terms. Two bounds at
// opposite ends lie 2^63 apart, one more than a signed 64-bit integer holds, hence the __int128
// arithmetic below.
constexpr std::int64_t kMaxDomainMagnitude = std::int64_t{1} << 62;

// How a field's value arrives on the wire. A known field with another wire type would be
// dropped by the parser (kept as an unknown field), so it is refused like an unknown one.
enum class WireKind { Integers, Double, Text, Message };

// The fields of each message the shim reads; a message rule points at the submessage's fields.
struct FieldRule {
    int number;
    WireKind kind;
    // Read only for WireKind::Message. A message rule left without a table would refuse every
    // field inside that message.
    std::span<const FieldRule> nested = {};
};

// A table has to be declared before the one that points at it. The spans hold addresses of these
// constants, which last as long as the program.
constexpr FieldRule kIntegerVariableFields[] = {{1, WireKind::Text}, {2, WireKind::Integers}};
constexpr FieldRule kBoolArgumentFields[] = {{1, WireKind::Integers}};
constexpr FieldRule kLinearFields[] = {{1, WireKind::Integers}, {2, WireKind::Integers}, {3, WireKind::Integers}};
constexpr FieldRule kObjectiveFields[] = {{1, WireKind::Integers}, {2, WireKind::Double}, {3, WireKind::Double},
    {4, WireKind::Integers}, {5, WireKind::Integers}};
constexpr FieldRule kAssignmentFields[] = {{1, WireKind::Integers}, {2, WireKind::Integers}};
// Four of the constraint's message fields share one table, since each carries just a list of
// literals. A new constraint kind needs a rule here as well as cases in checkConstraint and
// clauseLiterals.
constexpr FieldRule kConstraintFields[] = {{1, WireKind::Text}, {2, WireKind::Integers},
    {3, WireKind::Message, kBoolArgumentFields}, {4, WireKind::Message, kBoolArgumentFields},
    {12, WireKind::Message, kLinearFields}, {26, WireKind::Message, kBoolArgumentFields},
    {29, WireKind::Message, kBoolArgumentFields}};
constexpr FieldRule kModelFields[] = {{1, WireKind::Text}, {2, WireKind::Message, kIntegerVariableFields},
    {3, WireKind::Message, kConstraintFields}, {4, WireKind::Message, kObjectiveFields},
    {6, WireKind::Message, kAssignmentFields}};

// Returns a pointer into the constant table, or null when the number has no rule, which the caller
// reports as unsupported.
const FieldRule* findRule(std::span<const FieldRule> rules, int number)
{
    for (const FieldRule& rule : rules)
        if (rule.number == number)
            return &rule;
    return nullptr;
}

bool wireTypeFits(WireKind kind, WireFormatLite::WireType type)
{
    switch (kind) {
    case WireKind::Integers:
        // One value, or a packed list of them.
        return type == WireFormatLite::WIRETYPE_VARINT || type == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
    case WireKind::Double:
        return type == WireFormatLite::WIRETYPE_FIXED64;
    case WireKind::Text:
    case WireKind::Message:
        return type == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
    }
    // The switch handles each enumerator and has no default, so this is reached only by a value
    // outside the enumeration.
    return false;
}

// Walks one message; the bytes were parsed successfully before, so only unknown numbers and wire
// types matter.
std::optional<std::string> firstUnsupportedField(
    google::protobuf::io::CodedInputStream& input, std::span<const FieldRule> rules)
{
    // ReadTag returns 0 at the end of the input and also at the current limit. That is how the
    // same loop ends for the whole model and for a nested message.
    while (const std::uint32_t tag = input.ReadTag()) {
        const int number = WireFormatLite::GetTagFieldNumber(tag);
        const FieldRule* rule = findRule(rules, number);
        if (!rule)
            return "unsupported field number " + std::to_string(number);
        const auto wireType = WireFormatLite::GetTagWireType(tag);
        if (!wireTypeFits(rule->kind, wireType))
            return "field number " + std::to_string(number) + " has the wrong wire type "
                + std::to_string(static_cast<int>(wireType));
        if (rule->kind == WireKind::Message) {
            std::uint32_t length = 0;
            if (!input.ReadVarint32(&length))
                return "field number " + std::to_string(number) + " is cut short";
            // The limit confines the recursive call to this submessage's bytes, and PopLimit gives
            // the outer message its own end back. The early return may leave the limit in place
            // because a finding is passed straight up and ends the walk. Recursion is only as deep
            // as the tables nest: model, constraint, argument.
            const auto limit = input.PushLimit(static_cast<int>(length));
            if (auto unsupported = firstUnsupportedField(input, rule->nested))
                return unsupported;
            input.PopLimit(limit);
        } else if (!WireFormatLite::SkipField(&input, tag)) {
            return "field number " + std::to_string(number) + " is cut short";
        }
    }
    return std::nullopt;
}

// Holds references to the model and the limits, so both must outlive it. The totals are never
// reset, so an instance serves for one call of check.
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
        for (int i = 0; i < m_model.constraints_size(); ++i) {
            // The index is put in front here, so the helpers need not know it: a bad reference
            // reads "constraint #4: enforcement literal 9 refers to an unknown variable".
            if (auto error = checkConstraint(m_model.constraints(i)))
                return "constraint #" + std::to_string(i) + ": " + *error;
            // Counted only after the constraint has passed its own check. A total equal to the
            // limit is still accepted.
            m_clauseLiterals += clauseLiterals(m_model.constraints(i));
            if (m_clauseLiterals > m_limits.maxClauseLiterals)
                return "the constraints up to #" + std::to_string(i) + " need more than "
                    + std::to_string(m_limits.maxClauseLiterals) + " clause literals";
        }
        if (m_model.has_objective())
            if (auto error = checkObjective(m_model.objective()))
                return "objective: " + *error;
        if (m_model.has_solution_hint())
            if (auto error = checkHint(m_model.solution_hint()))
                return "solution hint: " + *error;
        return std::nullopt;
    }

private:
    // A domain is a flat list of inclusive bounds, two per interval. Intervals may touch but not
    // share a value: [0, 3, 4, 6] passes, while [0, 3, 3, 6] is refused because 3 <= 3. Callers
    // rely on the order when they take the first and last bounds as the extremes.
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
        // Bounds are inclusive, hence the + 1: the domain [0, 1, 5, 7] holds 2 + 3 = 5 values. The
        // encoder stores each value and makes a literal for all but the first, so the count, not
        // the width of the range, sets the cost.
        __int128 values = 0;
        for (int i = 0; i < domain.size(); i += 2)
            values += static_cast<__int128>(domain[i + 1]) - domain[i] + 1;
        if (values > m_limits.maxValuesPerVariable)
            return where + "domain too large to encode (more than " + std::to_string(m_limits.maxValuesPerVariable)
                + " values)";
        // Narrowed only after the limit per variable has been applied to the wide sum.
        m_totalValues += static_cast<std::int64_t>(values);
        if (m_totalValues > m_limits.maxValuesInTotal)
            return where + "the variables' domains hold too many values to encode";
        return std::nullopt;
    }

    bool isVariable(std::int64_t ref) const { return ref >= 0 && ref < m_model.variables_size(); }

    // Terms of a sum and hints name variables directly, so a negative reference is refused here,
    // whereas checkLiteral reads it as a negation.
    std::optional<std::string> checkVariableRef(std::int64_t ref) const
    {
        if (!isVariable(ref))
            return "unknown variable " + std::to_string(ref);
        return std::nullopt;
    }

    std::optional<std::string> checkLiteral(std::int64_t literal) const
    {
        // A negative literal is the negation of variable -literal - 1: -1 negates variable 0 and
        // -3 negates variable 2.
        const std::int64_t variable = literal >= 0 ? literal : -literal - 1;
        if (!isVariable(variable))
            return "literal " + std::to_string(literal) + " refers to an unknown variable";
        const auto& domain = m_model.variables(static_cast<int>(variable)).domain();
        // Domains are sorted, so the two outer bounds suffice. A variable fixed to 0 or to 1
        // counts as Boolean too, and the encoder turns it into a constant literal.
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
        // The lengths are compared first because checkMagnitude and the encoder index the second
        // list by positions in the first.
        if (vars.size() != coeffs.size())
            return std::string("vars and coeffs differ in length");
        for (const auto var : vars)
            if (auto error = checkVariableRef(var))
                return error;
        return std::nullopt;
    }

    // Every partial sum of the expression must stay far inside 64 bits, or the arithmetic of
    // the encoding (and the caller's own) could wrap around and turn an impossible constraint
    // into a satisfied one. The terms are known to be sound.
    template <typename Vars, typename Coeffs>
    std::optional<std::string> checkMagnitude(const Vars& vars, const Coeffs& coeffs) const
    {
        __int128 largest = 0;
        for (int i = 0; i < vars.size(); ++i) {
            const auto& domain = m_model.variables(vars[i]).domain();
            // The largest absolute value in the domain, from its outer bounds: [-5, 3] gives
            // max(5, 3) = 5 and [-9, -4] gives max(9, -4) = 9.
            const __int128 magnitude = std::max<__int128>(-static_cast<__int128>(domain[0]), domain[domain.size() - 1]);
            // Widened before the sign is dropped, since the smallest 64-bit integer has no
            // positive counterpart in 64 bits.
            const __int128 coeff = coeffs[i];
            // Adds absolute values, so the bound holds for every order of the terms and every
            // assignment: coefficients 3 and -2 over [0, 10] and [-4, 1] give 30 + 8 = 38. A
            // product is at most 2^63 * 2^62, which __int128 holds.
            largest += (coeff < 0 ? -coeff : coeff) * magnitude;
            if (largest > kMaxDomainMagnitude)
                return std::string("possible integer overflow: the terms' values can exceed 2^62");
        }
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
            // Must follow checkTerms: it looks up each variable's domain and coefficient by index
            // without testing them.
            if (auto error = checkMagnitude(constraint.linear().vars(), constraint.linear().coeffs()))
                return error;
            return checkDomain(constraint.linear().domain(), false);
        // A constraint of no kind is accepted, and the encoder adds no clause for it.
        case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
            return std::nullopt;
        }
        // Reached when the constraint's kind has no case above, so a kind the generated message
        // knows but this code does not is refused.
        return std::string("unsupported constraint");
    }

    // The literals of the clauses the constraint is at the least, enforcement included: a bool_and
    // repeats its enforcement in the clause of each of its literals; every other kind holds each
    // of its literals and enforcement literals at least once.
    static std::int64_t clauseLiterals(const cpsat::ConstraintProto& constraint)
    {
        // Kept in 64 bits so that the sums and the product below are computed in 64 bits as well.
        const std::int64_t enforcement = constraint.enforcement_literal_size();
        switch (constraint.constraint_case()) {
        case cpsat::ConstraintProto::kBoolOr:
            return constraint.bool_or().literals_size() + enforcement;
        case cpsat::ConstraintProto::kBoolAnd:
            // Three literals under two enforcement literals become three clauses of three literals
            // each: 3 * (2 + 1) = 9.
            return constraint.bool_and().literals_size() * (enforcement + 1);
        case cpsat::ConstraintProto::kAtMostOne:
            return constraint.at_most_one().literals_size() + enforcement;
        case cpsat::ConstraintProto::kExactlyOne:
            return constraint.exactly_one().literals_size() + enforcement;
        case cpsat::ConstraintProto::kLinear:
            return constraint.linear().vars_size() + enforcement;
        case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
            break;
        }
        return enforcement;
    }

    std::optional<std::string> checkObjective(const cpsat::CpObjectiveProto& objective) const
    {
        // Refuses NaN as well as the infinities.
        if (!std::isfinite(objective.offset()) || !std::isfinite(objective.scaling_factor()))
            return std::string("offset and scaling factor must be finite");
        if (auto error = checkTerms(objective.vars(), objective.coeffs()))
            return error;
        if (auto error = checkMagnitude(objective.vars(), objective.coeffs()))
            return error;
        // An objective may leave its domain empty, which means no restriction: the encoder adds a
        // constraint only when bounds are given. A linear constraint must state its domain.
        return checkDomain(objective.domain(), true);
    }

    std::optional<std::string> checkHint(const cpsat::PartialVariableAssignment& hint) const
    {
        // Only the references and the lengths are checked. A hinted value outside its variable's
        // domain passes, because the encoder clamps it or merely compares the domain's values with
        // it.
        return checkTerms(hint.vars(), hint.values());
    }

    const cpsat::CpModelProto& m_model;
    const ModelLimits& m_limits;
    std::int64_t m_totalValues = 0;
    std::int64_t m_clauseLiterals = 0;
};

}  // namespace

std::optional<std::string> findUnsupportedField(const std::uint8_t* data, std::size_t size)
{
    google::protobuf::io::CodedInputStream input(data, static_cast<int>(size));
    // Starts at the table of the outermost message, so the bytes must be one whole serialized
    // model.
    return firstUnsupportedField(input, kModelFields);
}

std::optional<std::string> validateModel(const kt::cpsat::CpModelProto& model, const ModelLimits& limits)
{
    // A fresh checker for each call, so the totals start at zero.
    return ModelChecker(model, limits).check();
}

}  // namespace ktsolver
