// The solve driver of the backtracking solver and its two repairs of a partial schedule: the
// top-up, which places what still fits without moving anything, and the swapper, which places a
// session by displacing one or two cluster sessions and re-placing them in turn.
#include "kt01/solver_v2/backtracking_solver.h"

#include <algorithm>

#include "kt01/objects/room.h"
#include "kt01/solver_v2/occupancy_index.h"
#include "kt01/utils/console.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt::solver {

namespace {

// The depth limits that _swapperPhase tries in turn. A single move spends one level and a double
// move two, so 3 allows a chain of three single moves, or a double move followed by a single one.
constexpr int kSwapDepths[] = {3, 5, 9};

std::optional<qint64> roomIdOf(const Room* room)
{
    return room ? std::optional<qint64>(room->id) : std::nullopt;
}

long long wholeMilliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// An empty factory is replaced by one that makes TwisterRandom generators. The initialiser of
// m_swapRandom calls m_randomFactory, so that member must be declared first in the class.
BacktrackingSolver::BacktrackingSolver(RandomFactory randomFactory)
    : m_randomFactory(
        randomFactory ? std::move(randomFactory) : [](std::optional<quint32> seed) -> std::unique_ptr<SolverRandom> {
            return std::make_unique<TwisterRandom>(seed);
        })
    , m_swapRandom(m_randomFactory(std::nullopt))
{
}

// Derives the seed of the random greedy attempts from the seed in the configuration. The added
// constant keeps seed 0 from giving 0 here.
quint32 BacktrackingSolver::greedySeed(quint32 seed)
{
    // Two fixed odd constants set the streams apart; the arithmetic wraps by design.
    return seed * 2654435761U + 0x9E3779B9U;
}

// The counterpart of greedySeed for the swapper's shuffles. An odd multiplier is one-to-one in
// 32-bit arithmetic, so two different seeds never end up with the same value.
quint32 BacktrackingSolver::swapSeed(quint32 seed)
{
    return seed * 2246822519U + 0x85EBCA6BU;
}

// The node budget doubles with each run until it reaches kBudgetGrowthBelow, and the last doubling
// may pass that bound. If the first budget were 100 and the bound 500, the runs would get 100,
// 200, 400, 800, 800. The bound also stops the growth long before a high run number could overflow
// it.
long long BacktrackingSolver::budgetOfRun(int run)
{
    long long budget = kFirstNodeBudget;
    for (int r = 0; r < run && budget < kBudgetGrowthBelow; ++r)
        budget *= 2;
    return budget;
}

// Clears what the solve before left behind. The school is kept by pointer, so it must outlive the
// solve. m_swapRandom is not renewed here: without a seed in the configuration its stream simply
// runs on.
void BacktrackingSolver::reset(const School& school, ProgressCallback onProgress, CancelCheck shouldCancel)
{
    m_nodeCount = 0;
    m_maxDepth = 0;
    m_cancelled = false;
    m_provedUnsolvable = false;
    m_sessionWithoutPlace = false;
    m_nodeLimitHit = false;
    m_bestPartial.reset();
    m_startOccupancy.reset();
    m_bestPartialCount = 0;
    m_deadEndSession.reset();
    // Below any real depth, so that even a dead end at depth 0 is recorded.
    m_deadEndDepth = -1;
    m_lastWipedPeer = -1;
    m_onProgress = std::move(onProgress);
    // A missing check becomes one that never cancels, so m_shouldCancel can be called without a
    // test. m_onProgress may stay empty and has to be tested before each call.
    m_shouldCancel = shouldCancel ? std::move(shouldCancel) : [] { return false; };
    m_school = &school;
    m_toppedUp.reset();
    m_toppedUpCount = 0;
    m_swapTried = false;
    m_greedyAttemptsRun = 0;
    m_runBudgets.clear();
    m_swapperRuns = 0;
}

// ---- The driver ----

QCoro::Task<std::optional<Schedule>> BacktrackingSolver::solve(const SessionCluster& cluster, const School& school,
    const SolverConfig& config, const Schedule& initialSchedule, int maxGreedyAttempts, ProgressCallback onProgress,
    CancelCheck shouldCancel)
{
    // The phases copy this schedule in turn, so the caller's stays untouched. When nothing
    // complete is found the result is empty and the best partial schedule remains in
    // m_bestPartial.
    const Schedule work = initialSchedule.copy();
    // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
    QCoro::Task<bool> preparing =
        prepare(cluster.sessions, school, work, std::move(onProgress), std::move(shouldCancel));
    const bool prepared = co_await std::move(preparing);
    if (!prepared) {
        // A session with no place at all gives the search up, but not the other sessions: they
        // are still placed where they fit. Giving them up too left a whole school unplaced by
        // one lesson that no longer fits beside the fixed ones.
        if (m_sessionWithoutPlace && !m_cancelled) {
            // refreshTopped does nothing without a best partial schedule, so the starting schedule
            // serves as its base.
            m_bestPartial = work.copy();
            co_await deliverPartial();
        }
        co_return std::nullopt;
    }

    // Renewed for each seeded solve, so that the swapper's shuffles start from the same point
    // whatever ran before.
    if (config.seed)
        m_swapRandom = m_randomFactory(swapSeed(*config.seed));
    std::optional<Schedule> result = co_await runGreedyPhase(work, maxGreedyAttempts, config.seed);
    // A timeout of zero or less turns the search off and leaves only the greedy phase.
    if (!result && !m_cancelled && config.backtrackingTimeout > std::chrono::milliseconds::zero())
        result = co_await runSearchPhase(work, config);

    if (!result) {
        co_await deliverPartial();
        co_return std::nullopt;
    }
    co_await assignFinalRooms(*result);
    co_return result;
}

// Tops up the best partial schedule and replaces it only if the topped-up one holds more sessions;
// on a tie the earlier one stays.
QCoro::Task<> BacktrackingSolver::deliverPartial()
{
    co_await refreshTopped();
    if (m_toppedUp && m_toppedUpCount > m_bestPartialCount) {
        m_bestPartial = m_toppedUp->copy();
        m_bestPartialCount = m_toppedUpCount;
        Console::print(QStringLiteral("[BT] Deliverable partial: %1/%2 (topped up)")
                           .arg(m_bestPartialCount)
                           .arg(m_sessions.size()));
    }
}

QCoro::Task<std::optional<Schedule>> BacktrackingSolver::runGreedyPhase(
    const Schedule& work, int maxGreedyAttempts, std::optional<quint32> seed)
{
    // One generator serves all random attempts, so each continues the stream where the last one
    // stopped and draws other orders.
    const std::unique_ptr<SolverRandom> random =
        m_randomFactory(seed ? std::optional<quint32>(greedySeed(*seed)) : std::nullopt);
    std::optional<GreedyTrace> firstTrace;
    for (int attempt = 0; attempt < maxGreedyAttempts; ++attempt) {
        if (m_shouldCancel()) {
            m_cancelled = true;
            // Leaves the loop rather than the method, so that the report on the first attempt is
            // still printed.
            break;
        }
        if (attempt > 0 && attempt % kGreedyYieldEvery == 0) {
            co_await yieldToEventLoop();
            if (m_shouldCancel()) {
                m_cancelled = true;
                break;
            }
        }
        ++m_greedyAttemptsRun;
        // A failed attempt leaves its placements in its schedule, so each one starts from a fresh
        // copy of the start.
        Schedule schedule = work.copy();
        // The index followed the attempt before.
        if (!co_await indexStart(schedule))
            break;
        GreedyTrace trace;
        // The first attempt gets no generator and takes the least constraining slots; the later
        // ones pick slots at random.
        if (co_await greedyAttempt(schedule, attempt == 0 ? nullptr : random.get(), trace)) {
            Console::print(QStringLiteral("[BT] Greedy phase succeeded on attempt %1").arg(attempt + 1));
            co_return schedule;
        }
        // Only the first trace is kept for the report, as that attempt does not depend on chance.
        if (attempt == 0)
            firstTrace = trace;
        if (m_cancelled)
            break;
    }
    if (firstTrace) {
        Console::print(QStringLiteral("[BT] Greedy attempt 1 failed after placing %1/%2 sessions: %3")
                           .arg(firstTrace->placedCount)
                           .arg(m_sessions.size())
                           .arg(firstTrace->failureText.value_or(QString())));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Schedule>> BacktrackingSolver::runSearchPhase(
    const Schedule& work, const SolverConfig& config)
{
    const std::size_t n = m_sessions.size();
    Console::print(
        QStringLiteral("[BT] All %1 greedy attempts failed — falling back to backtracking").arg(m_greedyAttemptsRun));
    const auto start = std::chrono::steady_clock::now();
    Console::print(QStringLiteral("[BT] Backtracking start: %1 sessions, timeout=%2s")
                       .arg(n)
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(config.backtrackingTimeout).count()));
    std::optional<Schedule> result;
    int run = 0;
    // Each round runs the search from the start with its own budget. The loop ends on a solution,
    // a stop, the timeout, an exhausted search space or a finished swapper; a run that only used
    // up its nodes leads to another round.
    while (!result && !m_cancelled) {
        const long long budget = budgetOfRun(run);
        // The search checks the timeout only at its nodes, and the repairs between two runs take
        // time as well.
        if (std::chrono::steady_clock::now() - start > config.backtrackingTimeout) {
            Console::print(QStringLiteral("[BT] Restart loop stopped by timeout"));
            break;
        }
        if (run > 0)
            Console::print(QStringLiteral("[BT] Restart %1 (budget %2 nodes)").arg(run).arg(budget));
        Schedule schedule = work.copy();
        if (!co_await indexStart(schedule))
            break;
        if (co_await searchRun(schedule, budget, run, config, start)) {
            result = std::move(schedule);
        } else if (m_cancelled) {
            // Asked before the node limit: a cancelled run may also leave m_nodeLimitHit unset,
            // and would then pass for a proof that no solution exists.
            break;
        } else if (!m_nodeLimitHit) {
            Console::print(QStringLiteral("[BT] Search space exhausted — instance unsolvable"));
            // Holds only because the run ended by itself, with neither the budget nor a stop
            // cutting off a branch.
            m_provedUnsolvable = true;
            break;
        } else {
            co_await refreshTopped();
            Console::print(QStringLiteral("[BT] Retry %1 topped up: %2/%3").arg(run + 1).arg(m_toppedUpCount).arg(n));
            std::optional<Schedule> swapped = co_await maybeSwap();
            // The swapper gets one go in a solve, and the restarts end after it whether or not it
            // completed the schedule.
            if (m_swapTried) {
                result = std::move(swapped);
                break;
            }
        }
        ++run;
    }
    // Back to no limit and no random ties, so nothing of the last run stays in force.
    m_nodeLimit = 0;
    m_restartRandom.reset();
    Console::print(QStringLiteral("[BT] Backtracking %1 in %2ms (%3 restart(s))")
                       .arg(result ? QStringLiteral("succeeded") : QStringLiteral("failed"))
                       .arg(wholeMilliseconds(start))
                       .arg(run));
    co_return result;
}

// Walks over the sessions in order and writes each choice into the schedule at once, so the next
// session sees the rooms already given out. A session without a slot or without an available room
// is left as it is.
QCoro::Task<> BacktrackingSolver::assignFinalRooms(Schedule& result)
{
    // Not cut short by a cancellation: the schedule is complete and only its rooms are chosen.
    for (const SessionPtr& session : m_sessions) {
        if (m_yield.due())
            co_await m_yield();
        const TimeSlot* slot = result.assignments().find(session->id());
        if (!slot)
            continue;
        const std::vector<Room*> rooms = findAvailableRooms(*session, *slot, result, *m_school);
        if (rooms.empty())
            continue;
        const std::optional<qint64> current = result.roomOf(session->id());
        // A room that is still available is kept; the first one on the list is taken only when the
        // present room is missing or not on it.
        const bool keeps =
            current && std::any_of(rooms.begin(), rooms.end(), [&](const Room* room) { return room->id == *current; });
        if (!keeps)
            place(result, *session, *slot, rooms.front()->id);
    }
}

// ---- Repairs ----

QCoro::Task<> BacktrackingSolver::refreshTopped()
{
    // The top-up works on a copy, so m_bestPartial stays as the search left it. m_toppedUp changes
    // only for a higher count and so never gets worse within a solve.
    if (!m_bestPartial)
        co_return;
    Schedule copy = m_bestPartial->copy();
    co_await topUpPartial(copy);
    const int placed = placedOf(copy);
    if (placed > m_toppedUpCount) {
        m_toppedUp = std::move(copy);
        m_toppedUpCount = placed;
    }
}

QCoro::Task<std::optional<Schedule>> BacktrackingSolver::maybeSwap()
{
    const int size = static_cast<int>(m_sessions.size());
    // The swapper needs at least four fifths of the sessions placed, compared in whole numbers: of
    // 10 sessions, 7 give 35 < 40 and are too few, while 8 give 40 and are enough. An empty result
    // is also what a swapper that fell short returns, so the caller reads m_swapTried to tell the
    // two apart.
    if (m_swapTried || !m_toppedUp || size == 0 || 5 * m_toppedUpCount < 4 * size)
        co_return std::nullopt;
    m_swapTried = true;
    ++m_swapperRuns;
    Schedule copy = m_toppedUp->copy();
    co_await _swapperPhase(copy);
    const int placed = placedOf(copy);
    // A gain that falls short of a full schedule is kept too, and deliverPartial can then hand it
    // out.
    if (placed > m_toppedUpCount) {
        m_toppedUp = copy.copy();
        m_toppedUpCount = placed;
    }
    if (placed == size)
        co_return copy;
    co_return std::nullopt;
}

QCoro::Task<int> BacktrackingSolver::topUpPartial(Schedule& schedule)
{
    // A stop does not end it at once: it turns the best partial schedule into the one delivered,
    // and a stopped run may still deliver it. It ends kTopUpAfterStop after the stop, though, and
    // after kTopUpChecks full rule checks. Sessions are ordered by the places their wishes allow
    // and no placed session holds (the occupancy index); the full rules run only on the places
    // they are tried at: checking every candidate of every unplaced session in full ran 25 s at
    // 3,000 sessions.
    struct Entry {
        int session;
        std::vector<int> options;
    };
    TopUpBudget budget(*this);
    std::vector<Entry> entries;
    for (int v = 0; v < static_cast<int>(m_sessions.size()) && !budget.spent(); ++v) {
        const Session& session = *m_sessions[static_cast<std::size_t>(v)];
        if (schedule.isPlaced(session.id()))
            continue;
        if (m_yield.due())
            co_await m_yield();
        const Room* room = _getSessionRoom(session);
        Entry entry{v, {}};
        for (int c = 0; c < static_cast<int>(m_slots.size()); ++c) {
            const TimeSlot& slot = m_slots[static_cast<std::size_t>(c)];
            if (fitsSlot(v, c) && !isForbiddenByWisher(session, slot, *m_school)
                && !occupancyOf(schedule, *m_school).blocked(session, slot, room))
                entry.options.push_back(c);
        }
        // A session without options is dropped for good: this pass only adds sessions, so it frees
        // no place for it.
        if (!entry.options.empty())
            entries.push_back(std::move(entry));
    }
    // The sessions with the fewest options go first, before others take the few places they have.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.options.size() < b.options.size(); });
    int placed = 0;
    for (const Entry& entry : entries) {
        const SessionPtr& session = m_sessions[static_cast<std::size_t>(entry.session)];
        const Room* room = _getSessionRoom(*session);
        for (const int c : entry.options) {
            if (m_yield.due())
                co_await m_yield();
            if (budget.spent())
                co_return placed;
            const TimeSlot& slot = m_slots[static_cast<std::size_t>(c)];
            // The order of the tests matters. Sessions placed earlier in this loop may have taken
            // the place since the options were listed, so the index is asked again, and a place it
            // rules out costs nothing from the budget. Only a place that gets past it is counted
            // and then checked in full.
            if (occupancyOf(schedule, *m_school).blocked(*session, slot, room) || !budget.check()
                || !isConsistent(schedule, *session, slot, room, *m_school))
                continue;
            place(schedule, *session, slot, roomIdOf(room));
            ++placed;
            break;
        }
    }
    co_return placed;
}

BacktrackingSolver::TopUpBudget::TopUpBudget(BacktrackingSolver& solver)
    : m_solver(solver)
{
}

// Counts one full check and tells whether it may still run. With a limit of 3 the first three
// calls return true and the fourth false.
bool BacktrackingSolver::TopUpBudget::check()
{
    return ++m_checks <= kTopUpChecks;
}

bool BacktrackingSolver::TopUpBudget::spent()
{
    if (m_checks >= kTopUpChecks)
        return true;
    const auto now = std::chrono::steady_clock::now();
    // The time of the stop is the moment it is first noticed here, not when it was asked for, so
    // the loops have to call this often. Until kTopUpAfterStop has passed the answer stays false.
    if (!m_stopSeen && (m_solver.m_cancelled || m_solver.m_shouldCancel()))
        m_stopSeen = now;
    return m_stopSeen && now - *m_stopSeen > kTopUpAfterStop;
}

// Goes through the unplaced sessions again and again at one depth limit until a whole sweep places
// none, then moves on to the next limit. Each success may open a way for a session that failed
// before, hence the repeated sweeps.
QCoro::Task<> BacktrackingSolver::_swapperPhase(Schedule& schedule)
{
    const int size = static_cast<int>(m_sessions.size());
    Console::print(QStringLiteral("[SWAP] start: %1/%2 placed").arg(placedOf(schedule)).arg(size));
    for (const int depth : kSwapDepths) {
        if (m_cancelled)
            break;
        // Each depth limit gets its own node allowance, so a spent shallow pass does not starve
        // the deeper ones.
        m_swapNodes = 0;
        bool improved = true;
        while (improved && m_swapNodes < kSwapNodeCap) {
            improved = false;
            for (int v = 0; v < size; ++v) {
                const SessionPtr& session = m_sessions[static_cast<std::size_t>(v)];
                if (schedule.isPlaced(session->id()))
                    continue;
                co_await yieldToEventLoop();
                if (m_shouldCancel()) {
                    m_cancelled = true;
                    co_return;
                }
                // Named first: a braced list inside the awaited call trips the compiler.
                const QSet<QString> visited{session->id()};
                // A success has found a place for each session it displaced, so the number placed
                // rises by one; a failure leaves the schedule as it was.
                if (co_await trySwapPlace(v, depth, schedule, visited)) {
                    improved = true;
                    if (m_onProgress)
                        m_onProgress(placedOf(schedule), size);
                }
            }
        }
        Console::print(QStringLiteral("[SWAP] depth %1: %2/%3 placed (%4 nodes)")
                           .arg(depth)
                           .arg(placedOf(schedule))
                           .arg(size)
                           .arg(m_swapNodes));
        if (placedOf(schedule) == size)
            break;
    }
}

// Places session v, directly or by displacing others and calling itself for them. The set visited
// names the sessions of the present chain, which may not be displaced again; without it two
// sessions could keep pushing each other out. It is passed by value, so each branch has its own.
QCoro::Task<bool> BacktrackingSolver::trySwapPlace(int v, int depth, Schedule& schedule, QSet<QString> visited)
{
    if (m_cancelled)
        co_return false;
    if (++m_swapNodes > kSwapNodeCap)
        co_return false;
    SwapTarget target{v, m_sessions[static_cast<std::size_t>(v)], nullptr, std::nullopt};
    target.room = _getSessionRoom(*target.session);
    target.roomId = roomIdOf(target.room);
    SwapMoves moves;
    // A value settles the matter: true for placed, false for stopped. An empty result means that
    // no slot was free and the collected moves are next.
    const std::optional<bool> placed = co_await placeOrCollectMoves(target, depth, schedule, visited, moves);
    if (placed)
        co_return *placed;
    // At depth 0 only a direct placement is allowed.
    if (depth <= 0)
        co_return false;
    // The caps below cut both lists short, so shuffling first lets the later slots have a chance
    // too.
    shuffle(moves.singles, *m_swapRandom);
    shuffle(moves.doubles, *m_swapRandom);

    // The recursion inside a move may use up the nodes or notice a stop, so this is asked before
    // each further move.
    const auto exhausted = [&] { return m_cancelled || m_swapNodes > kSwapNodeCap; };
    // Every move tries a placement and puts things back, a copy of the schedule for a double
    // move: between two tries the event loop may be due its turn.
    for (std::size_t i = 0; i < moves.singles.size() && i < static_cast<std::size_t>(kSingleMoveCap); ++i) {
        const bool going = co_await pace();
        if (!going || exhausted())
            co_return false;
        if (co_await trySingleMove(target, depth, schedule, visited, moves.singles[i]))
            co_return true;
    }
    for (std::size_t i = 0; i < moves.doubles.size() && i < static_cast<std::size_t>(kDoubleMoveCap); ++i) {
        const bool going = co_await pace();
        if (!going || exhausted())
            co_return false;
        if (co_await tryDoubleMove(target, depth, schedule, visited, moves.doubles[i]))
            co_return true;
    }
    co_return false;
}

// Takes the first slot where the session fits as things stand. On the way it notes the slots that
// one or two displaced sessions would free, for use if no slot fits directly.
QCoro::Task<std::optional<bool>> BacktrackingSolver::placeOrCollectMoves(
    const SwapTarget& target, int depth, Schedule& schedule, const QSet<QString>& visited, SwapMoves& moves)
{
    const Session& session = *target.session;
    for (int t = 0; t < static_cast<int>(m_slots.size()); ++t) {
        if (!co_await pace())
            co_return false;
        if (!fitsSlot(target.v, t))
            continue;
        const TimeSlot& slot = m_slots[static_cast<std::size_t>(t)];
        const std::optional<std::vector<SessionPtr>> colliders =
            collidersAt(session, slot, schedule, target.room, m_movableIds, *m_school);
        if (!colliders)
            continue;
        // With nobody in the way a failed rule check cannot be cured by moving a session, so the
        // slot is given up.
        if (colliders->empty()) {
            if (isConsistent(schedule, session, slot, target.room, *m_school)) {
                place(schedule, session, slot, target.roomId);
                co_return true;
            }
            continue;
        }
        if (std::any_of(colliders->begin(), colliders->end(),
                [&](const SessionPtr& collider) { return visited.contains(collider->id()); }))
            continue;
        // The depth left must cover the move: a double move needs 2 because its sessions are
        // re-placed with depth - 2. At depth 1 only single moves are noted, and slots with three
        // or more colliders are passed over.
        if (colliders->size() == 1 && depth >= 1)
            moves.singles.emplace_back(t, colliders->front());
        else if (colliders->size() == 2 && depth >= 2)
            moves.doubles.emplace_back(t, std::pair{(*colliders)[0], (*colliders)[1]});
    }
    co_return std::nullopt;
}

QCoro::Task<bool> BacktrackingSolver::trySingleMove(const SwapTarget& target, int depth, Schedule& schedule,
    const QSet<QString>& visited, const std::pair<int, SessionPtr>& move)
{
    const auto& [t, collider] = move;
    const int colliderIndex = m_indexOf.value(collider->id(), -1);
    const TimeSlot* placedAt = schedule.assignments().find(collider->id());
    if (!placedAt || colliderIndex < 0)
        co_return false;
    const TimeSlot& slot = m_slots[static_cast<std::size_t>(t)];
    // Copied before unplace, since placedAt points into the assignments that unplace changes. The
    // room is read beforehand for the same reason.
    const TimeSlot colliderSlot = *placedAt;
    const std::optional<qint64> colliderRoom = schedule.roomOf(collider->id());
    unplace(schedule, *collider);
    // Checked only once the collider is out, as it would fail against the session it is meant to
    // replace.
    if (isConsistent(schedule, *target.session, slot, target.room, *m_school)) {
        place(schedule, *target.session, slot, target.roomId);
        QSet<QString> chain = visited;
        chain.insert(collider->id());
        if (co_await trySwapPlace(colliderIndex, depth - 1, schedule, chain))
            co_return true;
        // Undone in reverse: the target leaves the slot before the collider returns to its old
        // slot and room. That is enough here, because a failed trySwapPlace has already undone its
        // own moves.
        unplace(schedule, *target.session);
    }
    place(schedule, *collider, colliderSlot, colliderRoom);
    co_return false;
}

QCoro::Task<bool> BacktrackingSolver::tryDoubleMove(const SwapTarget& target, int depth, Schedule& schedule,
    const QSet<QString>& visited, const std::pair<int, std::pair<SessionPtr, SessionPtr>>& move)
{
    const auto& [t, pair] = move;
    const auto& [x, y] = pair;
    const int xIndex = m_indexOf.value(x->id(), -1);
    const int yIndex = m_indexOf.value(y->id(), -1);
    if (xIndex < 0 || yIndex < 0)
        co_return false;
    const TimeSlot& slot = m_slots[static_cast<std::size_t>(t)];
    // Taken before the first change. Re-placing x may succeed by moving further sessions and y may
    // then fail, so putting back x and y alone would not restore the schedule.
    Checkpoint before(*this, schedule);
    unplace(schedule, *x);
    unplace(schedule, *y);
    if (!isConsistent(schedule, *target.session, slot, target.room, *m_school)) {
        before.rollBack(schedule);
        co_return false;
    }
    place(schedule, *target.session, slot, target.roomId);
    QSet<QString> chain = visited;
    chain.insert(x->id());
    // With both in the chain, placing y cannot push x out again. Sessions moved while x was being
    // placed are not added, so y may still displace them.
    chain.insert(y->id());
    // One await a statement: g++ 12 mishandles two of them in one expression.
    const bool firstPlaced = co_await trySwapPlace(xIndex, depth - 2, schedule, chain);
    if (firstPlaced) {
        const bool secondPlaced = co_await trySwapPlace(yIndex, depth - 2, schedule, chain);
        if (secondPlaced)
            co_return true;
    }
    before.rollBack(schedule);
    co_return false;
}

}  // namespace kt::solver
