// What a document's solver runs use besides the document: the CP-SAT engine, the search of one
// cluster, the decomposition, the result uploader and the pauses between steps. Each document
// holds one set; the defaults are the registered engine, the backtracking solver and the session
// decomposer, without an uploader. Tests put scripted pieces in their place.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/solver_v2/backtracking_solver.h"
#include "kt01/solver_v2/decomposition.h"

namespace kt {

class School;
class SolverEngine;
class SolverResultUploader;

// The search of one cluster at a time. A run makes one for its first cluster and hands it every
// cluster and attempt after that while the school stays as it was; what it reads from the school
// it may keep from one search to the next.
class ClusterSearch {
public:
    virtual ~ClusterSearch() = default;

    // A schedule placing every session of the cluster around the seed's placements, which it
    // holds as they are, or none.
    virtual QCoro::Task<std::optional<solver::Schedule>> solve(const solver::SessionCluster& cluster,
        const School& school, const solver::SolverConfig& config, const solver::Schedule& seed, int maxGreedyAttempts,
        solver::BacktrackingSolver::ProgressCallback onProgress,
        solver::BacktrackingSolver::CancelCheck shouldCancel) = 0;
    // After an answer of none: the best partial schedule, how many cluster sessions it places,
    // and the text form of the session the search dead-ended on ("null" without one).
    virtual const std::optional<solver::Schedule>& bestPartial() const = 0;
    virtual int bestPartialCount() const = 0;
    virtual QString deadEndText() const = 0;
    // After an answer of none: whether the search proved that the cluster cannot be completed
    // around the seed, rather than running out of time or being stopped.
    virtual bool provedUnsolvable() const = 0;
    // After an answer of none: whether a session of the cluster had no place at all around the
    // seed, so that only the others were placed.
    virtual bool hadSessionWithoutPlace() const = 0;
};

// The backtracking solver behind the cluster search surface.
class BacktrackingClusterSearch : public ClusterSearch {
public:
    QCoro::Task<std::optional<solver::Schedule>> solve(const solver::SessionCluster& cluster, const School& school,
        const solver::SolverConfig& config, const solver::Schedule& seed, int maxGreedyAttempts,
        solver::BacktrackingSolver::ProgressCallback onProgress,
        solver::BacktrackingSolver::CancelCheck shouldCancel) override;
    const std::optional<solver::Schedule>& bestPartial() const override { return m_solver.bestPartial(); }
    int bestPartialCount() const override { return m_solver.bestPartialCount(); }
    QString deadEndText() const override;
    bool provedUnsolvable() const override { return m_solver.provedUnsolvable(); }
    bool hadSessionWithoutPlace() const override { return m_solver.hadSessionWithoutPlace(); }

private:
    solver::BacktrackingSolver m_solver;
};

// The pauses that let the progress dialog repaint and the user press Stop between steps.
struct SolverPauses {
    std::chrono::milliseconds beforeCollecting{50};
    std::chrono::milliseconds afterStatus{10};
    std::chrono::milliseconds beforeCluster{50};
};

struct SolverServices {
    using EngineFactory = std::function<std::unique_ptr<SolverEngine>()>;
    using ClusterSearchFactory = std::function<std::unique_ptr<ClusterSearch>()>;
    // Decomposes the sessions; the check says when the run has asked to stop.
    using Decompose =
        std::function<QCoro::Task<solver::DecompositionResult>(std::vector<solver::SessionPtr>, solver::StopCheck)>;

    // The registered CP-SAT engine, or none: the run then uses the heuristic solver.
    EngineFactory engine;
    ClusterSearchFactory clusterSearch;
    Decompose decompose;
    // Receives heuristic results of non-administrators; none skips the upload with a log line.
    // Not owned: it outlives the document's runs and uploads.
    SolverResultUploader* uploader = nullptr;
    SolverPauses pauses;
    // The seed of the heuristic's random choices, so that a run can be repeated (a benchmark, a
    // test); global retry a draws from seed + a. None (the default): unseeded, runs differ.
    std::optional<quint32> seed;
    // The time the user gave the run, from its start: the engine searches until it has passed.
    // None (the default): the engine keeps its own limit (kCpSatTimeLimitSeconds).
    std::optional<std::chrono::milliseconds> timeLimit;

    // The registered engine, the backtracking solver, the session decomposer, no uploader.
    static SolverServices defaults();
};

}  // namespace kt
