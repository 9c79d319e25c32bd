#include "neighbourhood_solver.h"

#include <algorithm>
#include <limits>

#include <cadical.hpp>

#include "clause_sink.h"
#include "model_encoder.h"
#include "pb_encodings.h"

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

constexpr int kSatisfiable = 10;
constexpr int kUnsatisfiable = 20;
// Domain ends beyond what any validated sum can reach.
constexpr __int128 kReach = static_cast<__int128>(1) << 62;
// A neighbourhood is small; one that needs more than this is not worth its memory.
constexpr ClauseSink::Budget kNeighbourhoodBudget{2'000'000, 10'000'000};
// The bound tightens after every solution; beyond this estimate of a decision diagram's size the
// bounds go on the sum's binary digits.
constexpr std::int64_t kLargestBoundDiagram = 20'000;

class Stop : public CaDiCaL::Terminator {
public:
    explicit Stop(const std::function<bool()>& shouldStop)
        : m_shouldStop(shouldStop)
    {
    }
    bool terminate() override { return m_shouldStop(); }

private:
    const std::function<bool()>& m_shouldStop;
};

class Conflicts : public CaDiCaL::Learner {
public:
    bool learning(int) override
    {
        ++count;
        return false;
    }
    void learn(int) override { }

    std::int64_t count = 0;
};

int variableOf(int ref)
{
    return ref >= 0 ? ref : -ref - 1;
}

// The part of the domain that a sum can reach, shifted by -shift (the fixed terms' value).
void appendShiftedDomain(const google::protobuf::RepeatedField<std::int64_t>& domain, __int128 shift,
    google::protobuf::RepeatedField<std::int64_t>& out)
{
    for (int i = 0; i + 1 < domain.size(); i += 2) {
        const __int128 lo = std::max<__int128>(domain[i] - shift, -kReach);
        const __int128 hi = std::min<__int128>(domain[i + 1] - shift, kReach);
        if (lo > hi)
            continue;
        out.Add(static_cast<std::int64_t>(lo));
        out.Add(static_cast<std::int64_t>(hi));
    }
}

}  // namespace

NeighbourhoodSolver::NeighbourhoodSolver(const cpsat::CpModelProto& model, const FlatLists& constraintsOf,
    const std::vector<std::vector<int>>& constraintVariables, std::function<bool()> shouldStop)
    : m_model(model)
    , m_constraintsOf(constraintsOf)
    , m_constraintVariables(constraintVariables)
    , m_shouldStop(std::move(shouldStop))
    , m_subIndex(static_cast<std::size_t>(model.variables_size()), -1)
    , m_constraintTaken(constraintVariables.size(), 0)
{
}

NeighbourhoodSolver::SubModel NeighbourhoodSolver::build(
    const std::vector<int>& freed, const std::vector<std::int64_t>& best)
{
    SubModel sub;
    for (const int var : freed)
        addVariable(sub, var, nullptr);
    sub.freedCount = sub.original.size();
    for (const int c : constraintsOfFreed(freed))
        addConstraint(sub, c, best);
    addObjective(sub, best);
    for (const int var : sub.original)
        m_subIndex[static_cast<std::size_t>(var)] = -1;
    return sub;
}

void NeighbourhoodSolver::addVariable(SubModel& sub, int var, const std::vector<std::int64_t>* fixedAt)
{
    int& index = m_subIndex[static_cast<std::size_t>(var)];
    if (index >= 0)
        return;
    index = static_cast<int>(sub.original.size());
    sub.original.push_back(var);
    cpsat::IntegerVariableProto* variable = sub.model.add_variables();
    if (fixedAt) {
        variable->add_domain((*fixedAt)[static_cast<std::size_t>(var)]);
        variable->add_domain((*fixedAt)[static_cast<std::size_t>(var)]);
    } else {
        variable->mutable_domain()->CopyFrom(m_model.variables(var).domain());
    }
}

std::vector<int> NeighbourhoodSolver::constraintsOfFreed(const std::vector<int>& freed)
{
    std::vector<int> constraints;
    for (const int var : freed)
        for (const int c : m_constraintsOf[static_cast<std::size_t>(var)])
            if (!m_constraintTaken[static_cast<std::size_t>(c)]) {
                m_constraintTaken[static_cast<std::size_t>(c)] = 1;
                constraints.push_back(c);
            }
    for (const int c : constraints)
        m_constraintTaken[static_cast<std::size_t>(c)] = 0;
    return constraints;
}

// The constraint over the sub-model's variables; those not freed enter it fixed at their value
// in the best solution.
void NeighbourhoodSolver::addConstraint(SubModel& sub, int c, const std::vector<std::int64_t>& best)
{
    const auto remap = [&](auto* refs) {
        for (auto& ref : *refs) {
            const int var = variableOf(static_cast<int>(ref));
            addVariable(sub, var, &best);
            const int index = m_subIndex[static_cast<std::size_t>(var)];
            ref = ref >= 0 ? index : -index - 1;
        }
    };
    cpsat::ConstraintProto* constraint = sub.model.add_constraints();
    *constraint = m_model.constraints(c);
    remap(constraint->mutable_enforcement_literal());
    switch (constraint->constraint_case()) {
    case cpsat::ConstraintProto::kBoolOr:
        remap(constraint->mutable_bool_or()->mutable_literals());
        break;
    case cpsat::ConstraintProto::kBoolAnd:
        remap(constraint->mutable_bool_and()->mutable_literals());
        break;
    case cpsat::ConstraintProto::kAtMostOne:
        remap(constraint->mutable_at_most_one()->mutable_literals());
        break;
    case cpsat::ConstraintProto::kExactlyOne:
        remap(constraint->mutable_exactly_one()->mutable_literals());
        break;
    case cpsat::ConstraintProto::kLinear:
        remap(constraint->mutable_linear()->mutable_vars());
        break;
    case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
        break;
    }
}

// The freed objective terms become the sub-model's objective; the others are fixed, and with an
// objective domain the freed terms must keep the total inside it.
void NeighbourhoodSolver::addObjective(SubModel& sub, const std::vector<std::int64_t>& best) const
{
    const cpsat::CpObjectiveProto& objective = m_model.objective();
    cpsat::LinearConstraintProto inDomain;
    __int128 fixedValue = 0;
    for (int i = 0; i < objective.vars_size(); ++i) {
        const int var = objective.vars(i);
        const __int128 value = static_cast<__int128>(objective.coeffs(i)) * best[static_cast<std::size_t>(var)];
        const int index = m_subIndex[static_cast<std::size_t>(var)];
        if (index >= 0 && static_cast<std::size_t>(index) < sub.freedCount) {
            sub.model.mutable_objective()->add_vars(index);
            sub.model.mutable_objective()->add_coeffs(objective.coeffs(i));
            inDomain.add_vars(index);
            inDomain.add_coeffs(objective.coeffs(i));
            sub.localValue += value;
        } else {
            fixedValue += value;
        }
    }
    if (objective.domain_size() == 0 || inDomain.vars_size() == 0)
        return;
    appendShiftedDomain(objective.domain(), fixedValue, *inDomain.mutable_domain());
    if (inDomain.domain_size() == 0) {
        // No value of the freed terms keeps the objective in its domain (the best solution does,
        // so this cannot happen; an empty domain would read as "no constraint").
        inDomain.add_domain(1);
        inDomain.add_domain(0);
    }
    *sub.model.add_constraints()->mutable_linear() = inDomain;
}

NeighbourhoodSolver::Outcome NeighbourhoodSolver::solve(
    const std::vector<int>& freed, const std::vector<std::int64_t>& best, std::int64_t conflictBudget)
{
    return search(freed, best, conflictBudget, false);
}

NeighbourhoodSolver::Outcome NeighbourhoodSolver::moveSideways(
    const std::vector<int>& freed, const std::vector<std::int64_t>& best, std::int64_t conflictBudget)
{
    return search(freed, best, conflictBudget, true);
}

// One neighbourhood's sub-model in a fresh SAT solver: searched for a solution whose freed terms
// cost less than so far (sideways: no more, and with some freed variable changed), the bound
// tightened after each one until none is left, the conflicts run out or the caller stops.
class NeighbourhoodSolver::SubSearch {
public:
    SubSearch(const SubModel& sub, const std::vector<std::int64_t>& best, const std::function<bool()>& shouldStop)
        : m_sub(sub)
        , m_shouldStop(shouldStop)
        , m_stop(shouldStop)
        , m_current(best)
    {
        m_solver.set("quiet", 1);
        // Bounds are added between calls: keep every variable.
        m_solver.set("elim", 0);
        m_solver.connect_terminator(&m_stop);
        m_solver.connect_learner(&m_conflicts);
        for (const int var : sub.original)
            m_subValues.push_back(best[static_cast<std::size_t>(var)]);
    }
    ~SubSearch()
    {
        m_solver.disconnect_terminator();
        m_solver.disconnect_learner();
    }
    SubSearch(const SubSearch&) = delete;
    SubSearch& operator=(const SubSearch&) = delete;

    Outcome run(std::int64_t conflictBudget, bool sideways)
    {
        Outcome outcome;
        try {
            ClauseSink sink(m_solver, kNeighbourhoodBudget);
            sink.setStopCheck(m_shouldStop);
            ModelEncoder encoder(m_sub.model, sink);
            if (encoder.encode(m_shouldStop))
                improve(sink, encoder, conflictBudget, sideways, outcome);
            else
                outcome.stopped = true;
        } catch (const EncodingStopped&) {
            outcome.stopped = true;
        } catch (const EncodingTooLarge&) {
            // Too large for a neighbourhood: counts as one that ran out of its budget.
        }
        outcome.conflicts = m_conflicts.count;
        return outcome;
    }

private:
    void improve(ClauseSink& sink, ModelEncoder& encoder, std::int64_t conflictBudget, bool sideways, Outcome& outcome)
    {
        const PbSum objective = encoder.encodeObjective();
        encoder.applyPhases(m_solver, m_subValues);
        if (sideways)
            requireAChange(sink, encoder);
        TighteningUpperBound cheaper(objective.terms, kLargestBoundDiagram);
        __int128 localValue = m_sub.localValue;
        for (;;) {
            // Strictly cheaper than the freed terms' value so far (no dearer when sideways).
            const __int128 bound = localValue - (sideways ? 0 : 1) - objective.constant;
            if (bound < 0) {
                outcome.proven = true;
                return;
            }
            cheaper.require(sink, static_cast<std::int64_t>(std::min<__int128>(bound, kReach)));
            const std::int64_t left = conflictBudget - m_conflicts.count;
            if (left <= 0)
                return;
            m_solver.limit("conflicts", static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)));
            const int answer = m_solver.solve();
            if (answer != kSatisfiable) {
                outcome.proven = answer == kUnsatisfiable;
                outcome.stopped = !outcome.proven && m_shouldStop();
                return;
            }
            localValue = adoptSolution(encoder);
            outcome.improved = m_current;
            if (sideways)
                return;
        }
    }

    // Some freed variable must leave its value in the best solution.
    void requireAChange(ClauseSink& sink, const ModelEncoder& encoder)
    {
        std::vector<Lit> same;
        for (std::size_t i = 0; i < m_sub.freedCount; ++i)
            encoder.appendFixingLiterals(static_cast<int>(i), m_subValues[i], same);
        std::vector<Lit> changed;
        for (const Lit lit : same)
            changed.push_back(-lit);
        sink.addClause(changed);
    }

    // Takes the solver's solution into the sub-model's values and the whole model's; the freed
    // objective terms' value in it.
    __int128 adoptSolution(const ModelEncoder& encoder)
    {
        m_subValues = encoder.decode([this](Lit lit) { return m_solver.val(lit) > 0; });
        for (std::size_t i = 0; i < m_sub.freedCount; ++i)
            m_current[static_cast<std::size_t>(m_sub.original[i])] = m_subValues[i];
        const cpsat::CpObjectiveProto& objective = m_sub.model.objective();
        __int128 value = 0;
        for (int i = 0; i < objective.vars_size(); ++i)
            value +=
                static_cast<__int128>(objective.coeffs(i)) * m_subValues[static_cast<std::size_t>(objective.vars(i))];
        return value;
    }

    const SubModel& m_sub;
    const std::function<bool()>& m_shouldStop;
    Stop m_stop;
    Conflicts m_conflicts;
    CaDiCaL::Solver m_solver;
    std::vector<std::int64_t> m_subValues;
    std::vector<std::int64_t> m_current;
};

NeighbourhoodSolver::Outcome NeighbourhoodSolver::search(
    const std::vector<int>& freed, const std::vector<std::int64_t>& best, std::int64_t conflictBudget, bool sideways)
{
    const SubModel sub = build(freed, best);
    return SubSearch(sub, best, m_shouldStop).run(conflictBudget, sideways);
}

}  // namespace ktsolver
