// A document for the solver-run tests: the solver school fixture moved into a DataEnvironment,
// a scripted CP-SAT engine, a scripted cluster search and a planned decomposition in place of
// the real ones, and a record of the status lines the run showed.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <QCoro/QCoroTimer>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/solver_result_uploader.h"
#include "kt01/solver_cpsat/solver_engine.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/solver_v2/decomposition.h"
#include "kt01/solver_v2/solver_school.h"

namespace kt::test {

// What the scripted engine answers, and what happens while it runs.
struct EngineScript {
    std::optional<CpSatOutcome> outcome;
    std::optional<QString> error;
    std::function<void()> whileSolving;
    // When set, the engine answers only once this holds or the run is stopped: an engine slow to
    // find a timetable.
    std::function<bool()> answerWhen;
    // Reported one after the other once the search began, as the native search would.
    std::vector<SearchFigures> figures;
    // Reported while the engine waits to answer, once lateFiguresWhen holds: a first timetable
    // found after the grace.
    std::vector<SearchFigures> lateFigures;
    std::function<bool()> lateFiguresWhen;
    int calls = 0;
    bool sawCancel = false;
    // The deadline the run handed the engine.
    std::optional<SolverEngine::Deadline> deadline;
};

class ScriptedEngine : public SolverEngine {
public:
    explicit ScriptedEngine(EngineScript& script)
        : m_script(script)
    {
    }

    QCoro::Task<std::optional<CpSatOutcome>> solve(const School&, PhaseCallback onPhase, CancelCheck shouldCancel,
        SearchFiguresCallback onFigures, std::optional<Deadline> deadline) override
    {
        ++m_script.calls;
        m_script.deadline = deadline;
        onPhase(QStringLiteral("compile"));
        if (m_script.whileSolving)
            m_script.whileSolving();
        if (!m_script.figures.empty()) {
            onPhase(QStringLiteral("solve"));
            for (const SearchFigures& figures : m_script.figures)
                onFigures(figures);
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        while (m_script.answerWhen && !m_script.answerWhen() && !shouldCancel()) {
            if (!m_script.lateFigures.empty() && m_script.lateFiguresWhen && m_script.lateFiguresWhen()) {
                onPhase(QStringLiteral("solve"));
                for (const SearchFigures& figures : std::exchange(m_script.lateFigures, {}))
                    onFigures(figures);
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        m_script.sawCancel = shouldCancel();
        if (m_script.error)
            throw std::runtime_error(m_script.error->toStdString());
        std::optional<CpSatOutcome> outcome = m_script.outcome;
        co_return outcome;
    }

private:
    EngineScript& m_script;
};

// One call of the scripted search.
struct SearchCall {
    int clusterSize = 0;
    std::chrono::milliseconds timeout{0};
    int greedy = 0;
    int seeded = 0;
    std::optional<quint32> randomSeed;
    // The cluster's sessions that prefer a slot (where they stand, or where an engine put them).
    int preferring = 0;
    QStringList sessionIds;
    // Whether the run had told the search to stop when it answered.
    bool stopped = false;
    // Which search answered the call: 0 for the first the run made, and so on.
    int search = 0;
    // The thread the search was freed on, once it is (shared with the search, which may be freed
    // on a worker after the script is gone).
    std::shared_ptr<std::atomic<std::thread::id>> freedOn = std::make_shared<std::atomic<std::thread::id>>();
};

// Decides each search: how many of the cluster's sessions it places (all of them: an answer;
// fewer: no answer, with that best partial). Hands out distinct cells of the default week.
struct SearchScript {
    std::function<int(int call, const solver::SessionCluster& cluster)> placed =
        [](int, const solver::SessionCluster& cluster) { return cluster.size(); };
    std::function<void(int call)> whileSearching;
    // Whether a search without an answer proved its cluster cannot be completed.
    std::function<bool(int call)> proved = [](int) { return false; };
    // Whether a search without an answer met a session with no place at all.
    std::function<bool(int call)> withoutPlace = [](int) { return false; };
    // A search that answers only once the run tells it to stop.
    bool waitsForStop = false;
    std::vector<SearchCall> calls;
    // How many searches the run has made.
    int searchesMade = 0;
    int nextCell = 0;

    solver::TimeSlot nextSlot()
    {
        const int cell = nextCell++ % 40;
        return solver::TimeSlot(cell / 8, 480 + 60 * (cell % 8), 60);
    }
};

inline QStringList idsOf(const solver::SessionCluster& cluster)
{
    QStringList ids;
    for (const solver::SessionPtr& session : cluster.sessions)
        ids.append(session->id());
    return ids;
}

class ScriptedSearch : public ClusterSearch {
public:
    explicit ScriptedSearch(SearchScript& script)
        : m_script(script)
        , m_index(script.searchesMade++)
    {
    }
    ~ScriptedSearch() override
    {
        for (const auto& freedOn : m_freedOn)
            freedOn->store(std::this_thread::get_id());
    }
    ScriptedSearch(const ScriptedSearch&) = delete;
    ScriptedSearch& operator=(const ScriptedSearch&) = delete;

    QCoro::Task<std::optional<solver::Schedule>> solve(const solver::SessionCluster& cluster, const School&,
        const solver::SolverConfig& config, const solver::Schedule& seed, int maxGreedyAttempts,
        solver::BacktrackingSolver::ProgressCallback onProgress,
        solver::BacktrackingSolver::CancelCheck shouldCancel) override
    {
        const int call = static_cast<int>(m_script.calls.size());
        const int preferring = static_cast<int>(
            std::count_if(cluster.sessions.begin(), cluster.sessions.end(), [](const solver::SessionPtr& session) {
                const auto* adapter = dynamic_cast<const solver::V1SessionAdapter*>(session.get());
                return adapter && adapter->preferredSlot().has_value();
            }));
        m_script.calls.push_back(
            {cluster.size(), std::chrono::duration_cast<std::chrono::milliseconds>(config.backtrackingTimeout),
                maxGreedyAttempts, seed.assignedCount(), config.seed, preferring, idsOf(cluster), false, m_index});
        m_freedOn.push_back(m_script.calls.back().freedOn);
        // What a search tells after an answer of none is of its last search only.
        m_partial.reset();
        m_partialCount = 0;
        m_proved = false;
        m_withoutPlace = false;
        if (m_script.whileSearching)
            m_script.whileSearching(call);
        onProgress(1, 2);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        while (m_script.waitsForStop && !shouldCancel())
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        m_script.calls[static_cast<std::size_t>(call)].stopped = shouldCancel();
        const int placed = m_script.placed(call, cluster);
        solver::Schedule schedule = seed.copy();
        for (int i = 0; i < placed; ++i)
            schedule.assign(cluster.sessions[static_cast<std::size_t>(i)]->id(), m_script.nextSlot(), std::nullopt);
        if (placed == cluster.size()) {
            std::optional<solver::Schedule> answer = std::move(schedule);
            co_return answer;
        }
        m_partialCount = placed;
        m_proved = m_script.proved(call);
        m_withoutPlace = m_script.withoutPlace(call);
        if (placed > 0)
            m_partial = std::move(schedule);
        co_return std::nullopt;
    }
    const std::optional<solver::Schedule>& bestPartial() const override { return m_partial; }
    int bestPartialCount() const override { return m_partialCount; }
    QString deadEndText() const override { return QStringLiteral("null"); }
    bool provedUnsolvable() const override { return m_proved; }
    bool hadSessionWithoutPlace() const override { return m_withoutPlace; }

private:
    SearchScript& m_script;
    const int m_index;
    // Those of every call it answered.
    std::vector<std::shared_ptr<std::atomic<std::thread::id>>> m_freedOn;
    std::optional<solver::Schedule> m_partial;
    int m_partialCount = 0;
    bool m_proved = false;
    bool m_withoutPlace = false;
};

// A cluster of the planned decomposition: the next `size` sessions, filed under the coupling, or
// the priority cluster.
struct ClusterPlan {
    int size;
    solver::ClusterCoupling coupling = solver::ClusterCoupling::independent;
    bool priority = false;
};

inline QCoro::Task<solver::DecompositionResult> plannedDecomposition(
    std::vector<ClusterPlan> plan, std::vector<solver::SessionPtr> sessions)
{
    solver::DecompositionResult result;
    std::size_t next = 0;
    qint64 id = 1;
    for (const ClusterPlan& planned : plan) {
        solver::SessionCluster cluster;
        cluster.id = id++;
        for (int i = 0; i < planned.size && next < sessions.size(); ++i)
            cluster.sessions.push_back(sessions[next++]);
        if (planned.priority) {
            cluster.id = solver::SessionDecomposer::kPriorityClusterId;
            result.priorityCluster = std::move(cluster);
            continue;
        }
        auto& list = planned.coupling == solver::ClusterCoupling::strong ? result.stronglyCoupled
            : planned.coupling == solver::ClusterCoupling::weak          ? result.weaklyCoupled
                                                                         : result.independent;
        list.push_back(std::move(cluster));
    }
    co_return result;
}

// Remembers what it was given and answers with a stored id.
class RecordingUploader : public SolverResultUploader {
public:
    QCoro::Task<SolverUploadResult> uploadSolverResult(
        QString exerciseId, Json payload, QString token, QString schoolName) override
    {
        calls.push_back({exerciseId, payload, token, schoolName});
        co_return SolverUploadResult::ok(QStringLiteral("stored-1"));
    }

    struct Call {
        QString exerciseId;
        Json payload;
        QString token;
        QString schoolName;
    };
    std::vector<Call> calls;
};

class SolverDocumentTest : public SolverSchoolTest {
protected:
    // Moves the school into the document; no engine, the scripted search, no pauses.
    DataEnvironment& open()
    {
        model = school.get();
        document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/solver.ktt"), std::move(school));
        SolverServices& services = document->solverServices();
        services.engine = [] { return std::unique_ptr<SolverEngine>(); };
        services.clusterSearch = [this] { return std::make_unique<ScriptedSearch>(search); };
        services.pauses = {std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
        statusListener = document->subscribe([this] {
            const QString& text = document->solverState().statusText();
            if (!text.isEmpty() && (statuses.isEmpty() || statuses.last() != text)) {
                statuses.append(text);
                fractions.push_back(document->solverState().progress());
            }
        });
        return *document;
    }

    void useEngine()
    {
        document->solverServices().engine = [this] { return std::make_unique<ScriptedEngine>(engine); };
    }

    void planClusters(std::vector<ClusterPlan> plan)
    {
        document->solverServices().decompose = [plan](std::vector<solver::SessionPtr> sessions, solver::StopCheck) {
            return plannedDecomposition(plan, std::move(sessions));
        };
    }

    void run(bool isAdmin = false, std::optional<QString> token = std::nullopt)
    {
        waitForTask(document->runSolver(isAdmin, std::move(token)));
    }

    // Ids of the school's lective sessions, as the run meets them.
    QStringList lectiveSessionIds() const
    {
        QStringList ids;
        for (const GroupLecture* lecture : model->getGroupLectures()) {
            if (!lecture->isLective())
                continue;
            for (const Session* session : lecture->getSessions())
                ids.append(QString::number(session->id));
        }
        return ids;
    }

    // An outcome placing the sessions at consecutive cells of the default week.
    CpSatOutcome outcomeFor(const QStringList& ids, int total)
    {
        CpSatOutcome outcome;
        for (const QString& id : ids)
            outcome.schedule.assign(id, search.nextSlot(), std::nullopt);
        outcome.placedCount = static_cast<int>(ids.size());
        outcome.totalCount = total;
        outcome.status = QStringLiteral("OPTIMAL");
        return outcome;
    }

    Session* sessionById(const QString& id) const { return model->findSessionById(id); }

    School* model = nullptr;
    std::unique_ptr<DataEnvironment> document;
    EngineScript engine;
    SearchScript search;
    QStringList statuses;
    std::vector<double> fractions;
    Subscription statusListener;
};

}  // namespace kt::test
