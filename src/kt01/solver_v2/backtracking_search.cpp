// The two searches of the backtracking solver: the greedy construction, which places every
// session once and never undoes a choice, and the forward-checking backtracking search, one
// coroutine per level so that it can yield to the event loop every 200 nodes, and sooner when
// the nodes are slow, without a nested event loop.
#include <algorithm>

#include "kt01/objects/room.h"
#include "kt01/solver_v2/backtracking_solver.h"
#include "kt01/utils/console.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt::solver {

namespace {

// Drops v and keeps the order of the rest, which matters to greedyNext, where the earlier of two
// equal sessions wins. A v that is not in the list changes nothing.
void removeIndex(std::vector<int>& unassigned, int v)
{
    unassigned.erase(std::remove(unassigned.begin(), unassigned.end(), v), unassigned.end());
}

std::optional<qint64> roomIdOf(const Room* room)
{
    return room ? std::optional<qint64>(room->id) : std::nullopt;
}

// Puts back the candidates that prune took from the peers and noted in the trail. They come back
// at the end, so a domain regains its contents but not its order: {1, 2, 3} that lost 2 returns as
// {1, 3, 2}.
void restore(std::vector<std::vector<int>>& domains, const std::vector<std::pair<int, std::vector<int>>>& trail)
{
    for (const auto& [peer, removed] : trail) {
        std::vector<int>& domain = domains[static_cast<std::size_t>(peer)];
        domain.insert(domain.end(), removed.begin(), removed.end());
    }
}

}  // namespace

// ---- Greedy construction ----

int BacktrackingSolver::greedyNext(const std::vector<int>& unassigned, const Domains& domains) const
{
    // A session with a preferred slot goes before one without, then the smaller domain wins, then
    // the earlier place in the list. Sizes 5 (no preference), 9 and 7 (both with one) choose the
    // third session. An empty list would give -1, so greedyAttempt asks only while sessions
    // remain.
    int chosen = -1;
    bool chosenPreferred = false;
    std::size_t bestSize = static_cast<std::size_t>(kUnsetScore);
    for (const int v : unassigned) {
        const auto* adapter = dynamic_cast<const V1SessionAdapter*>(m_sessions[static_cast<std::size_t>(v)].get());
        const bool preferred = adapter && adapter->preferredSlot().has_value();
        const std::size_t size = domains[static_cast<std::size_t>(v)].size();
        if (chosen < 0 || (preferred && !chosenPreferred) || (preferred == chosenPreferred && size < bestSize)) {
            chosen = v;
            chosenPreferred = preferred;
            bestSize = size;
        }
    }
    return chosen;
}

// An empty answer means either that no candidate fits or that pace() called a halt, so the caller
// looks at m_cancelled before it reports a dead end.
QCoro::Task<std::optional<int>> BacktrackingSolver::_randomSlotConsistent(const Session& session, const Room* room,
    const std::vector<int>& domain, const Schedule& schedule, SolverRandom& random)
{
    std::vector<int> shuffled = domain;
    shuffle(shuffled, random);
    for (const int c : shuffled) {
        if (m_yield.due() && !co_await pace())
            co_return std::nullopt;
        if (isConsistent(schedule, session, m_slots[static_cast<std::size_t>(c)], room, *m_school))
            co_return c;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> BacktrackingSolver::greedyAttempt(Schedule& schedule, SolverRandom* random, GreedyTrace& trace)
{
    // Pruning shrinks these domains, so each attempt works on its own copy and m_domains stays
    // whole for the next one.
    Domains domains = m_domains;
    std::vector<int> unassigned;
    for (int i = 0; i < static_cast<int>(m_sessions.size()); ++i)
        unassigned.push_back(i);
    while (!unassigned.empty()) {
        if (!co_await pace())
            co_return false;
        const int chosen = greedyNext(unassigned, domains);
        const SessionPtr& session = m_sessions[static_cast<std::size_t>(chosen)];
        std::vector<int>& domain = domains[static_cast<std::size_t>(chosen)];
        if (domain.empty()) {
            trace.failureText =
                QStringLiteral("MRV picked session #%1 (%2) with empty domain").arg(chosen).arg(session->toString());
            _noteBest(schedule, trace.placedCount, session);
            co_return false;
        }
        const Room* room = _getSessionRoom(*session);
        const std::optional<int> slot = random
            ? co_await _randomSlotConsistent(*session, room, domain, schedule, *random)
            : co_await _leastConstrainingSlotConsistent(chosen, domain, unassigned, domains, schedule);
        // Must come before the test of slot: a stopped slot search also returns nothing and would
        // be noted as a session without a place.
        if (m_cancelled)
            co_return false;
        if (!slot) {
            trace.failureText = QStringLiteral("no consistent slot for session #%1 (%2) out of %3 domain candidates")
                                    .arg(chosen)
                                    .arg(session->toString())
                                    .arg(domain.size());
            _noteBest(schedule, trace.placedCount, session);
            co_return false;
        }
        const TimeSlot& placed = m_slots[static_cast<std::size_t>(*slot)];
        place(schedule, *session, placed, roomIdOf(room));
        cacheSession(session->id(), session);
        // Taken off the list first, so that prune is handed only the sessions still open.
        removeIndex(unassigned, chosen);
        ++trace.placedCount;
        // No trail is kept, because a failed attempt is thrown away whole, its schedule and its
        // domains together.
        if (!prune(chosen, *slot, unassigned, domains, true, nullptr)) {
            trace.failureText = QStringLiteral("propagation emptied some peer domain after placing session #%1 (%2) "
                                               "at d%3@%4")
                                    .arg(chosen)
                                    .arg(session->toString())
                                    .arg(placed.dayOfWeek())
                                    .arg(placed.startMinute());
            // The blame goes to the session in m_lastWipedPeer; with -1 there it falls on the one
            // just placed.
            const SessionPtr stuck =
                m_lastWipedPeer >= 0 ? m_sessions[static_cast<std::size_t>(m_lastWipedPeer)] : session;
            _noteBest(schedule, trace.placedCount, stuck);
            co_return false;
        }
    }
    co_return true;
}

// ---- Forward-checking backtracking ----

QCoro::Task<bool> BacktrackingSolver::searchRun(Schedule& schedule, long long budget, int run,
    const SolverConfig& config, std::chrono::steady_clock::time_point start)
{
    // The counters and the limit flag belong to one run, while the best partial schedule and the
    // deepest dead end carry over. A false result with neither m_cancelled nor m_nodeLimitHit set
    // means that the whole tree was tried, and runSearchPhase relies on that.
    m_nodeCount = 0;
    m_maxDepth = 0;
    m_nodeLimitHit = false;
    m_nodeLimit = budget;
    // Run 0 has no generator and breaks ties in a fixed way. Later runs seed theirs with the run
    // number, which gives each restart its own stream.
    m_restartRandom = run > 0 ? m_randomFactory(static_cast<quint32>(run)) : nullptr;
    Domains domains = m_domains;
    std::vector<int> unassigned;
    for (int i = 0; i < static_cast<int>(m_sessions.size()); ++i)
        unassigned.push_back(i);
    const bool solved = co_await _backtrackFC(schedule, unassigned, domains, config, start);
    m_runBudgets.push_back(budget);
    co_return solved;
}

// Picks the session with the fewest candidates left. In a restart the n-th session of equal size
// replaces the choice when below(n) gives 0, so with even draws each of three equal ones has one
// chance in three, and no list of ties is needed.
int BacktrackingSolver::searchNext(const std::vector<int>& unassigned, const Domains& domains)
{
    int v = -1;
    std::size_t bestSize = static_cast<std::size_t>(kUnsetScore);
    int ties = 0;
    for (const int candidate : unassigned) {
        const std::size_t size = domains[static_cast<std::size_t>(candidate)].size();
        if (size < bestSize) {
            bestSize = size;
            v = candidate;
            ties = 1;
        } else if (size == bestSize && m_restartRandom) {
            ++ties;
            if (m_restartRandom->below(ties) == 0)
                v = candidate;
        }
    }
    return v;
}

// On true the schedule keeps all placements. On false this level has undone its own: the schedule
// is as it was found, and the list and the domains hold the same members, though perhaps in
// another order.
QCoro::Task<bool> BacktrackingSolver::_backtrackFC(Schedule& schedule, std::vector<int>& unassigned, Domains& domains,
    const SolverConfig& config, std::chrono::steady_clock::time_point start)
{
    if (m_cancelled || m_nodeLimitHit)
        co_return false;
    ++m_nodeCount;
    // A limit of 0 means none. With a limit of 400 the 401st call sets the flag, and the levels
    // above then unwind.
    if (m_nodeLimit > 0 && m_nodeCount > m_nodeLimit) {
        m_nodeLimitHit = true;
        co_return false;
    }
    const int total = static_cast<int>(m_sessions.size());
    const int placed = total - static_cast<int>(unassigned.size());
    if (placed > m_bestPartialCount)
        _noteBest(schedule, placed, nullptr);
    if (m_nodeCount % kCheckpointNodes == 0) {
        co_await yieldToEventLoop();
        if (m_shouldCancel()) {
            m_cancelled = true;
            co_return false;
        }
        if (m_onProgress)
            m_onProgress(placed, total);
        // Updated only at checkpoints, so the depth printed by the tick may lag behind the deepest
        // level reached.
        m_maxDepth = std::max(m_maxDepth, placed);
    } else if (!co_await pace()) {
        co_return false;
    }
    using Ms = std::chrono::milliseconds;
    const auto elapsed = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
    if (m_nodeCount % kTickNodes == 0) {
        Console::print(QStringLiteral("[BT] tick: %1 calls, %2ms, maxDepth=%3/%4")
                           .arg(m_nodeCount)
                           .arg(elapsed.count())
                           .arg(m_maxDepth)
                           .arg(total));
    }
    // The clock started before the first run, so all restarts share one timeout. Setting
    // m_cancelled unwinds the recursion and also ends the restart loop.
    if (elapsed > config.backtrackingTimeout) {
        Console::print(QStringLiteral("[BT] Timeout after %1s")
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(config.backtrackingTimeout).count()));
        m_cancelled = true;
        co_return false;
    }
    if (unassigned.empty())
        co_return true;

    const int v = searchNext(unassigned, domains);
    const SessionPtr session = m_sessions[static_cast<std::size_t>(v)];
    const Room* room = _getSessionRoom(*session);
    std::vector<int> candidates = domains[static_cast<std::size_t>(v)];
    // Scoring and pruning must see only the other open sessions. Each later exit with false has to
    // push v back.
    removeIndex(unassigned, v);

    std::vector<std::pair<long long, int>> scored;
    for (const int c : candidates) {
        if (m_yield.due() && !co_await pace()) {
            unassigned.push_back(v);
            co_return false;
        }
        long long score = kInconsistentScore;
        if (isConsistent(schedule, *session, m_slots[static_cast<std::size_t>(c)], room, *m_school)) {
            score = leastConstrainingScore(v, c, unassigned, domains, schedule);
            // Adding 0 or 1 varies the order between restarts: scores 4 and 5 can become 5 and 5,
            // and then the order in the domain decides.
            if (m_restartRandom)
                score += m_restartRandom->below(2);
        }
        scored.emplace_back(score, c);
    }
    // Lowest score first, so the candidate that constrains the others least is tried first.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [score, c] : scored) {
        if (score == kInconsistentScore)
            continue;
        place(schedule, *session, m_slots[static_cast<std::size_t>(c)], roomIdOf(room));
        cacheSession(session->id(), session);
        Trail trail;
        if (prune(v, c, unassigned, domains, false, &trail)) {
            if (co_await _backtrackFC(schedule, unassigned, domains, config, start))
                co_return true;
            // A stopped level undoes its move and leaves at once, without trying its other
            // candidates.
            if (m_cancelled || m_nodeLimitHit) {
                restore(domains, trail);
                unplace(schedule, *session);
                unassigned.push_back(v);
                co_return false;
            }
        }
        // Also reached when prune failed, since the trail then holds what was removed before the
        // failure.
        restore(domains, trail);
        unplace(schedule, *session);
    }
    unassigned.push_back(v);
    // Only a level that ran out of candidates counts as a dead end. With v back in the list, 10
    // sessions of which 4 are open give depth 6; at equal depth the latest one is kept.
    if (!m_cancelled && !m_nodeLimitHit) {
        const int depth = total - static_cast<int>(unassigned.size());
        if (depth >= m_deadEndDepth) {
            m_deadEndDepth = depth;
            m_deadEndSession = session;
        }
    }
    co_return false;
}

}  // namespace kt::solver
