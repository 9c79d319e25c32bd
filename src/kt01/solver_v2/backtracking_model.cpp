// The index-based search model of the backtracking solver: candidate slots, domains, span
// tables, peer tables, relation tables, pruning, the least-constraining score and the record of
// the best partial schedule and the deepest dead end.
#include <algorithm>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/backtracking_solver.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "kt01/utils/sorted_ranges.h"

namespace kt::solver {

namespace {

// Calls visit(day, start, duration) for every class interval of the collection, in order.
template <typename Visit>
void forEachClassInterval(const TimeCollection& collection, Visit visit)
{
    for (int day = 0; day < collection.getDays(); ++day) {
        const std::vector<const KTInterval*> intervals = collection.getTimeSlotsForDay(day);
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            // The type is looked up by the interval's position in its day, so i has to count the
            // skipped intervals too. Only type 0 is visited.
            if (collection.getSlotType(day, static_cast<int>(i)) != 0)
                continue;
            visit(day, intervals[i]->getStartMinutes(), intervals[i]->getDurationMinutes());
        }
    }
}

// Drops the matching values and returns whether any are left; the kept ones stay in order. When
// removed is given, the dropped values are appended to it so that they can be put back. With a
// test for 5, the domain {3, 5, 8} becomes {3, 8}, removed receives 5 and the result is true.
bool removeFrom(std::vector<int>& domain, const std::function<bool(int)>& drop, std::vector<int>* removed)
{
    const auto kept = std::remove_if(domain.begin(), domain.end(), [&](int k) {
        if (!drop(k))
            return false;
        if (removed)
            removed->push_back(k);
        return true;
    });
    domain.erase(kept, domain.end());
    return !domain.empty();
}

}  // namespace

// ---- Random generators ----

TwisterRandom::TwisterRandom(std::optional<quint32> seed)
    : m_engine(seed ? *seed : std::random_device{}())
{
}

int TwisterRandom::below(int bound)
{
    // The distribution includes both ends, hence the minus one: a bound of 5 gives 0 to 4. A bound
    // of zero or less is raised to 1 and gives 0, because an upper end below the lower one is not
    // allowed.
    return std::uniform_int_distribution<int>(0, std::max(bound, 1) - 1)(m_engine);
}

// ---- Slots and keys ----

QString BacktrackingSolver::slotKey(const TimeSlot& slot)
{
    return QStringLiteral("%1:%2:%3").arg(slot.dayOfWeek()).arg(slot.startMinute()).arg(slot.durationMinutes());
}

// Merges the class intervals of all the school's time collections into one list without
// duplicates, in order of first appearance. Positions in this list are the slot indices that
// domains and tables use. Two collections that both hold day 1, minute 480, length 45 yield one
// slot, while the same start with length 90 is a slot of its own.
std::vector<TimeSlot> BacktrackingSolver::getAllTimeSlots(const School& school)
{
    std::vector<TimeSlot> slots;
    QSet<QString> seen;
    for (const TimeCollection* collection : school.timeCollections()) {
        forEachClassInterval(*collection, [&](int day, int start, int duration) {
            const TimeSlot slot(day, start, duration, WeekPattern::everyWeek);
            const QString key = slotKey(slot);
            if (!seen.contains(key)) {
                seen.insert(key);
                slots.push_back(slot);
            }
        });
    }
    return slots;
}

// Takes the first time collection it finds: the one of the model session, then the one of the
// group lecture, then the school's. Without any, the set is empty, so no slot is allowed and the
// session ends up with an empty domain.
QSet<QString> BacktrackingSolver::_sessionSlotKeys(const Session& session, const School& school)
{
    const TimeCollection* collection = nullptr;
    if (const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session)) {
        if (const kt::Session* model = adapter->modelSession())
            collection = model->getTimeCollection();
    }
    if (!collection) {
        if (const auto* lecture = dynamic_cast<const LectureSession*>(&session); lecture && lecture->groupLecture())
            collection = lecture->groupLecture()->getTimeCollection();
    }
    if (!collection)
        collection = school.getTimeCollection();
    QSet<QString> keys;
    if (collection) {
        forEachClassInterval(*collection,
            [&](int day, int start, int duration) { keys.insert(slotKey(TimeSlot(day, start, duration))); });
    }
    return keys;
}

const Room* BacktrackingSolver::_getSessionRoom(const Session& session)
{
    const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session);
    return adapter ? adapter->assignedRoom() : nullptr;
}

// Compares day and start only, so a slot of another length still counts as the preferred one.
bool BacktrackingSolver::_matchesPreferredSlot(const Session& session, const TimeSlot& slot)
{
    const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session);
    if (!adapter || !adapter->preferredSlot())
        return false;
    const TimeSlot& preferred = *adapter->preferredSlot();
    return preferred.dayOfWeek() == slot.dayOfWeek() && preferred.startMinute() == slot.startMinute();
}

// ---- Preparation ----

QCoro::Task<bool> BacktrackingSolver::prepare(const std::vector<SessionPtr>& sessions, const School& school,
    const Schedule& schedule, ProgressCallback onProgress, CancelCheck shouldCancel)
{
    // The steps build on each other: fitsSlot() reads m_slotAllowed and the span tables,
    // _buildDomains() calls it for each session and slot, and prune() reads the span, peer and
    // order tables. A false result means the model must not be searched: the run was cancelled,
    // there are no slots, or a session has no possible slot. The task suspends between steps, so
    // the sessions, school and schedule passed by reference must outlive it.
    reset(school, std::move(onProgress), std::move(shouldCancel));
    m_sessions = sessions;
    m_indexOf.clear();
    m_movableIds.clear();
    for (int i = 0; i < static_cast<int>(sessions.size()); ++i) {
        const QString id = sessions[static_cast<std::size_t>(i)]->id();
        cacheSession(id, sessions[static_cast<std::size_t>(i)]);
        m_indexOf.insert(id, i);
        // Placements made before the run stay where they are.
        if (!schedule.isPlaced(id))
            m_movableIds.insert(id);
    }
    QCoro::Generator<int> indexing = indexSchoolSteps(school);
    for (auto step = indexing.begin(); step != indexing.end(); ++step) {
        if (!co_await pace())
            co_return false;
    }
    // The placements the cluster starts from, their sessions looked up on the way.
    if (!co_await indexInSteps(schedule))
        co_return false;
    // Saved only once the index is complete, so that indexStart() can try to restore this state
    // before it walks the schedule again.
    m_startOccupancy = saveOccupancy(schedule, school);
    m_slots = getAllTimeSlots(school);
    Console::print(QStringLiteral("[BT] %1 session(s) to place, %2 slot(s) available, %3 pre-seeded")
                       .arg(sessions.size())
                       .arg(m_slots.size())
                       .arg(schedule.assignedCount()));
    if (m_slots.empty()) {
        Console::print(QStringLiteral("[BT] No slots available — returning null"));
        co_return false;
    }
    m_slotDays.clear();
    for (const TimeSlot& slot : m_slots)
        m_slotDays.push_back(slot.dayOfWeek());
    m_slotAllowed.clear();
    for (const SessionPtr& session : sessions) {
        if (!co_await pace())
            co_return false;
        // Builds one row per session across all slots, with 1 where the session's own collection
        // has the same day, start and length. For slots 1:480:45 and 1:480:90 and a collection
        // holding only the first, the row is {1, 0}.
        const QSet<QString> keys = _sessionSlotKeys(*session, school);
        std::vector<char> allowed;
        for (const TimeSlot& slot : m_slots)
            allowed.push_back(keys.contains(slotKey(slot)) ? 1 : 0);
        m_slotAllowed.push_back(std::move(allowed));
    }
    // A cancel in this step returns nothing, but _buildDomains() then meets m_cancelled at its
    // first pace() and ends the preparation.
    co_await _buildSpanRanges();
    std::optional<Domains> domains = co_await _buildDomains(schedule);
    if (!domains)
        co_return false;
    m_domains = std::move(*domains);
    co_await buildGroupLecturePeers();
    co_await _buildSameResourcePeers();
    // The two peer steps have no result of their own, so a stop inside them shows only in this
    // flag. Their tables may then be incomplete.
    if (m_cancelled)
        co_return false;
    std::size_t peerTotal = 0;
    for (const std::vector<int>& peers : m_sameResourcePeers)
        peerTotal += peers.size();
    const double average =
        sessions.empty() ? 0.0 : static_cast<double>(peerTotal) / static_cast<double>(sessions.size());
    Console::print(QStringLiteral("[BT] same-resource FC: %1 sessions, avg %2 peers/session")
                       .arg(sessions.size())
                       .arg(average, 0, 'f', 1));
    _precomputeRelationPeers();
    if (const std::size_t relations = activeRelations(school).size(); relations > 0)
        Console::print(QStringLiteral("[BT] %1 active lecture relation(s) precomputed").arg(relations));
    co_return true;
}

// The stop and breathing point of the long loops: true means go on. It returns at once while no
// yield is due, so it can be called on every turn of a loop. The cancel check is asked only after
// a yield, and a cancel sticks: later calls return false without yielding.
QCoro::Task<bool> BacktrackingSolver::pace()
{
    if (m_cancelled)
        co_return false;
    if (!m_yield.due())
        co_return true;
    co_await m_yield();
    if (m_shouldCancel())
        m_cancelled = true;
    co_return !m_cancelled;
}

// Drives the indexing generator with a pace() after each step. On false the run was cancelled and
// the occupancy index may cover only part of the schedule.
QCoro::Task<bool> BacktrackingSolver::indexInSteps(const Schedule& schedule)
{
    QCoro::Generator<int> steps = indexOccupancySteps(schedule, *m_school);
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        if (!co_await pace())
            co_return false;
    }
    co_return true;
}

// Brings the occupancy index to the given starting schedule, preferably from the state prepare()
// saved. If nothing was saved or the restore reports failure, the index is built again step by
// step, and only that path can return false.
QCoro::Task<bool> BacktrackingSolver::indexStart(const Schedule& schedule)
{
    if (m_startOccupancy && restoreOccupancy(*m_startOccupancy, schedule, *m_school))
        co_return true;
    QCoro::Task<bool> indexing = indexInSteps(schedule);
    co_return co_await std::move(indexing);
}

// Records, for each session and slot, the minutes the session would take when it begins in that
// slot. Sessions of one slot all share a single pair of vectors with the slots' own bounds, which
// saves a copy per session; longer blocks get their own pair from spanOf().
QCoro::Task<> BacktrackingSolver::_buildSpanRanges()
{
    auto starts = std::make_shared<std::vector<int>>();
    auto ends = std::make_shared<std::vector<int>>();
    for (const TimeSlot& slot : m_slots) {
        starts->push_back(slot.startMinute());
        ends->push_back(slot.endMinute());
    }
    m_spanStarts.clear();
    m_spanEnds.clear();
    for (const SessionPtr& session : m_sessions) {
        // Cancelled, the model is left half-built and never searched.
        if (!co_await pace())
            co_return;
        if (factsOf(*session).slotLength <= 1) {
            m_spanStarts.push_back(starts);
            m_spanEnds.push_back(ends);
            continue;
        }
        auto ownStarts = std::make_shared<std::vector<int>>();
        auto ownEnds = std::make_shared<std::vector<int>>();
        for (const TimeSlot& slot : m_slots) {
            const std::optional<TimeSlot> span = spanOf(*session, slot, *m_school);
            // Marks with -1 a slot from which the block does not fit. fitsSlot() reads this mark
            // from the ends table and keeps such slots out of the domain.
            ownStarts->push_back(span ? span->startMinute() : -1);
            ownEnds->push_back(span ? span->endMinute() : -1);
        }
        m_spanStarts.push_back(ownStarts);
        m_spanEnds.push_back(ownEnds);
    }
}

// A single-slot session needs a slot at least as long as itself; a block needs its whole span to
// fit from the slot, whatever the first slot's own length.
bool BacktrackingSolver::fitsSlot(int v, int c) const
{
    const auto vi = static_cast<std::size_t>(v);
    const auto ci = static_cast<std::size_t>(c);
    if (!m_slotAllowed[vi][ci])
        return false;
    const Session& session = *m_sessions[vi];
    if (session.slotLength() <= 1)
        return m_slots[ci].durationMinutes() >= session.durationMinutes();
    return (*m_spanEnds[vi])[ci] >= 0;
}

// Lists for each session, in session order, the ascending slot indices that fit it and are
// consistent with the given schedule. The result is empty when the run is cancelled or when a
// session has no slot at all; only the second case sets m_provedUnsolvable, so the flag tells the
// two apart.
QCoro::Task<std::optional<BacktrackingSolver::Domains>> BacktrackingSolver::_buildDomains(const Schedule& schedule)
{
    Domains domains;
    for (int i = 0; i < static_cast<int>(m_sessions.size()); ++i) {
        if (!co_await pace())
            co_return std::nullopt;
        const Session& session = *m_sessions[static_cast<std::size_t>(i)];
        const Room* room = _getSessionRoom(session);
        std::vector<int> domain;
        for (int c = 0; c < static_cast<int>(m_slots.size()); ++c) {
            if (fitsSlot(i, c)
                && isConsistent(schedule, session, m_slots[static_cast<std::size_t>(c)], room, *m_school))
                domain.push_back(c);
        }
        if (domain.empty()) {
            Console::print(QStringLiteral("[BT] Session %1 (%2) has empty initial domain — cluster unsolvable")
                               .arg(i)
                               .arg(session.toString()));
            // The count is 0 because the search has not placed anything yet; the session is
            // offered as the dead end.
            _noteBest(schedule, 0, m_sessions[static_cast<std::size_t>(i)]);
            m_provedUnsolvable = true;
            m_sessionWithoutPlace = true;
            co_return std::nullopt;
        }
        domains.push_back(std::move(domain));
    }
    co_return domains;
}

QCoro::Task<> BacktrackingSolver::buildGroupLecturePeers()
{
    const int n = static_cast<int>(m_sessions.size());
    // A session several lectures list is a peer of the sessions of each of them.
    std::vector<std::vector<qint64>> lecturesOf;
    for (const SessionPtr& session : m_sessions) {
        const std::optional<DiverSessionClass> diver = DiverSessionClass::of(*session);
        // Main diver sessions get an empty list. An empty list meets no other, so these sessions
        // neither have peers here nor become one.
        lecturesOf.push_back(diver && diver->isMain ? std::vector<qint64>{} : factsOf(*session).spreadLectures);
    }
    m_groupLecturePeers.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        if (!co_await pace())
            co_return;
        const std::vector<qint64>& own = lecturesOf[static_cast<std::size_t>(i)];
        if (own.empty())
            continue;
        for (int j = 0; j < n; ++j) {
            // Each pair is tested from both sides, so the relation holds in both directions and
            // prune() works whichever of the two is placed first.
            if (j != i && sortedRangesIntersect(own, lecturesOf[static_cast<std::size_t>(j)]))
                m_groupLecturePeers[static_cast<std::size_t>(i)].push_back(j);
        }
    }
}

QCoro::Task<> BacktrackingSolver::_buildSameResourcePeers()
{
    // Group ids sorted, so that two sessions are compared by one merge: every pair of the cluster
    // is compared, and hashed sets made this a tenth of a 6,000-session solve.
    struct Resources {
        std::vector<qint64> groups;
        std::optional<qint64> professor;
        std::optional<DiverSessionClass> diver;
    };
    std::vector<Resources> resources;
    for (const SessionPtr& session : m_sessions) {
        Resources r;
        for (const StudentGroup* group : factsOf(*session).studentGroups) {
            if (group)
                r.groups.push_back(group->id);
        }
        std::sort(r.groups.begin(), r.groups.end());
        if (const Professor* professor = session->professor())
            r.professor = professor->id;
        r.diver = DiverSessionClass::of(*session);
        resources.push_back(std::move(r));
    }
    const int n = static_cast<int>(m_sessions.size());
    m_sameResourcePeers.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        if (!co_await pace())
            co_return;
        const Resources& a = resources[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const Resources& b = resources[static_cast<std::size_t>(j)];
            // Two empty optionals compare equal, so without the first test all sessions that lack
            // a professor would become peers of each other.
            const bool peer = sortedRangesIntersect(a.groups, b.groups) || (a.professor && a.professor == b.professor)
                || DiverSessionClass::conflicts(a.diver, b.diver);
            if (peer)
                m_sameResourcePeers[static_cast<std::size_t>(i)].push_back(j);
        }
    }
}

// Turns the school's active relations between lectures into tables per session, so that pruning
// need not look at relations again. Each relation is spread over every pair of sessions of its two
// lectures: with 2 and 3 sessions that makes 6 pairs, each entered on both sides. Both lecture ids
// are dereferenced unchecked, so an active relation has to carry them.
void BacktrackingSolver::_precomputeRelationPeers()
{
    const std::size_t n = m_sessions.size();
    m_slotOrderKeys.clear();
    // One number orders slots by day and then by start. A day has 1440 minutes, so the start never
    // spills into the day part: day 2 at minute 480 gives 20480, which is above day 1 at minute
    // 1200 with 11200.
    for (const TimeSlot& slot : m_slots)
        m_slotOrderKeys.push_back(static_cast<long long>(slot.dayOfWeek()) * 10000 + slot.startMinute());
    m_neverSameDayPeers.assign(n, {});
    m_orderConstraints.assign(n, {});
    std::vector<std::optional<QString>> courseLectureOf;
    for (const SessionPtr& session : m_sessions)
        courseLectureOf.push_back(getCourseLectureId(*session));
    const auto indicesOf = [&](const QString& lectureId) {
        std::vector<int> indices;
        for (std::size_t i = 0; i < n; ++i) {
            // A session without a course lecture holds an empty optional, which never equals an
            // id.
            if (courseLectureOf[i] == lectureId)
                indices.push_back(static_cast<int>(i));
        }
        return indices;
    };
    for (const LectureRelation* relation : activeRelations(*m_school)) {
        const std::vector<int> first = indicesOf(*relation->lecture1ID);
        const std::vector<int> second = indicesOf(*relation->lecture2ID);
        // When one lecture has no session in this cluster, there is no pair to constrain.
        if (first.empty() || second.empty())
            continue;
        for (const int a : first) {
            for (const int b : second) {
                auto& forA = m_orderConstraints[static_cast<std::size_t>(a)];
                auto& forB = m_orderConstraints[static_cast<std::size_t>(b)];
                switch (relation->kind()) {
                case RelationKind::neverSameDay:
                    m_neverSameDayPeers[static_cast<std::size_t>(a)].push_back(b);
                    m_neverSameDayPeers[static_cast<std::size_t>(b)].push_back(a);
                    break;
                // The direction names the side on which the peer's slots are ruled out: +1 drops
                // those later than the placed session, -1 those earlier. With a placed at key
                // 20480, b loses 20600, since a would then come before it. The second entry is the
                // mirror image, used when b is placed first.
                case RelationKind::neverBefore:
                    forA.push_back({+1, b, false});
                    forB.push_back({-1, a, false});
                    break;
                case RelationKind::neverAfter:
                    forA.push_back({-1, b, false});
                    forB.push_back({+1, a, false});
                    break;
                // The true flag marks a strict order: under greedy pruning, a peer slot with the
                // same key is dropped as well.
                case RelationKind::alwaysBefore:
                    forA.push_back({-1, b, true});
                    forB.push_back({+1, a, true});
                    break;
                case RelationKind::alwaysAfter:
                    forA.push_back({+1, b, true});
                    forB.push_back({-1, a, true});
                    break;
                // Adds no table entry, so prune() drops nothing on account of this kind.
                case RelationKind::alwaysSameDay:
                    break;
                }
            }
        }
    }
}

// ---- Progress record ----

void BacktrackingSolver::_noteBest(const Schedule& schedule, int placed, const SessionPtr& stuck)
{
    // A tie does not replace the record, so the first schedule to reach a count is kept and copies
    // are made only on progress. The copy is needed because the search goes on changing its
    // schedule.
    if (placed > m_bestPartialCount) {
        m_bestPartialCount = placed;
        m_bestPartial = schedule.copy();
    }
    // Here a tie does replace the record, so the latest stuck session at the greatest depth is the
    // one reported.
    if (stuck && placed >= m_deadEndDepth) {
        m_deadEndDepth = placed;
        m_deadEndSession = stuck;
    }
}

// Counts only the sessions of this model, including those placed before the run. Other placements
// in the schedule are left out, so the result can be lower than the schedule's own count.
int BacktrackingSolver::placedOf(const Schedule& schedule) const
{
    int placed = 0;
    for (const SessionPtr& session : m_sessions) {
        if (schedule.isPlaced(session->id()))
            ++placed;
    }
    return placed;
}

// ---- Pruning and scoring ----

bool BacktrackingSolver::prune(
    int v, int c, const std::vector<int>& unassigned, Domains& domains, bool greedy, Trail* trail)
{
    // Removes from the domains of unassigned peers what placing session v in slot c rules out. It
    // returns false as soon as one domain runs empty, and later peers are then left unpruned. A
    // trail receives whatever was dropped up to that point, the emptied domain included, so a
    // caller can restore the domains after a failure too.
    const auto vi = static_cast<std::size_t>(v);
    const auto ci = static_cast<std::size_t>(c);
    const int day = m_slotDays[ci];
    const long long key = m_slotOrderKeys.empty() ? 0 : m_slotOrderKeys[ci];
    const int start = (*m_spanStarts[vi])[ci];
    const int end = (*m_spanEnds[vi])[ci];
    const auto isUnassigned = [&](int p) {
        return std::find(unassigned.begin(), unassigned.end(), p) != unassigned.end();
    };
    // Peers that are no longer unassigned keep their domains and count as success. For the others
    // the dropped values are collected only when there is a trail to put them on.
    const auto apply = [&](int p, const std::function<bool(int)>& drop) {
        if (!isUnassigned(p))
            return true;
        std::vector<int> removed;
        const bool left = removeFrom(domains[static_cast<std::size_t>(p)], drop, trail ? &removed : nullptr);
        if (trail && !removed.empty())
            trail->emplace_back(p, std::move(removed));
        // Only a greedy run records which peer lost its last slot.
        if (!left && greedy)
            m_lastWipedPeer = p;
        return left;
    };
    for (const int p : m_sameResourcePeers[vi]) {
        const std::vector<int>& starts = *m_spanStarts[static_cast<std::size_t>(p)];
        const std::vector<int>& ends = *m_spanEnds[static_cast<std::size_t>(p)];
        const auto overlaps = [&](int k) {
            const auto ki = static_cast<std::size_t>(k);
            // Spans that merely touch do not overlap, because both comparisons are strict. With v
            // from 480 to 525, a peer span from 510 to 555 is dropped and one from 525 to 570
            // stays.
            return m_slotDays[ki] == day && starts[ki] < end && ends[ki] > start;
        };
        if (!apply(p, overlaps))
            return false;
    }
    const auto sameDay = [&](int k) { return m_slotDays[static_cast<std::size_t>(k)] == day; };
    for (const int p : m_groupLecturePeers[vi]) {
        if (!apply(p, sameDay))
            return false;
    }
    for (const int p : m_neverSameDayPeers[vi]) {
        if (!apply(p, sameDay))
            return false;
    }
    // Order cannot be compared without the keys, so the placeholder key of 0 set above is never
    // used.
    if (m_slotOrderKeys.empty())
        return true;
    for (const OrderConstraint& constraint : m_orderConstraints[vi]) {
        // Equal keys are dropped only for strict relations in greedy mode. With v at 20480 and an
        // alwaysBefore peer, the peer's slot 20480 goes in greedy mode and stays otherwise, while
        // 20400 goes in both.
        const bool dropEqual = greedy && constraint.always;
        const auto outOfOrder = [&](int k) {
            const long long other = m_slotOrderKeys[static_cast<std::size_t>(k)];
            return (constraint.direction > 0 ? other > key : other < key) || (dropEqual && other == key);
        };
        if (!apply(constraint.peer, outOfOrder))
            return false;
    }
    return true;
}

// Rates slot c for session v; the lower the score, the better. It adds one point for each slot
// that unassigned lecture, day and order peers would lose, then the weighted penalties. Domains
// are only read, not pruned. Four lost slots and a wish penalty of 2, with no other penalty, give
// 4 + 20 = 24.
long long BacktrackingSolver::leastConstrainingScore(
    int v, int c, const std::vector<int>& unassigned, const Domains& domains, const Schedule& schedule)
{
    const auto vi = static_cast<std::size_t>(v);
    const auto ci = static_cast<std::size_t>(c);
    const int day = m_slotDays[ci];
    const auto isUnassigned = [&](int p) {
        return std::find(unassigned.begin(), unassigned.end(), p) != unassigned.end();
    };
    const auto countIn = [&](int p, const auto& counts) {
        const std::vector<int>& domain = domains[static_cast<std::size_t>(p)];
        return static_cast<long long>(std::count_if(domain.begin(), domain.end(), counts));
    };
    long long score = 0;
    for (const int p : m_groupLecturePeers[vi]) {
        if (isUnassigned(p))
            score += countIn(p, [&](int k) { return m_slotDays[static_cast<std::size_t>(k)] == day && k != c; });
    }
    for (const int p : m_neverSameDayPeers[vi]) {
        if (isUnassigned(p))
            score += countIn(p, [&](int k) { return m_slotDays[static_cast<std::size_t>(k)] == day; });
    }
    if (!m_orderConstraints[vi].empty() && !m_slotOrderKeys.empty()) {
        const long long key = m_slotOrderKeys[ci];
        for (const OrderConstraint& constraint : m_orderConstraints[vi]) {
            // Only unassigned peers still have a choice to lose, so placed ones add nothing.
            if (!isUnassigned(constraint.peer))
                continue;
            score += countIn(constraint.peer, [&](int k) {
                const long long other = m_slotOrderKeys[static_cast<std::size_t>(k)];
                return constraint.direction > 0 ? other > key : other < key;
            });
        }
    }
    const Session& session = *m_sessions[vi];
    const TimeSlot& slot = m_slots[ci];
    score += 10LL * getWishPenalty(session, slot, *m_school);
    score += 5LL * getDesigualPenalty(session, slot, schedule, *m_school);
    score += 3LL * getProfilePenalty(session, slot, schedule, *m_school);
    // The bonus equals 100 points of wish penalty, so the preferred slot usually wins unless it
    // costs the peers a great deal: a score of 24 becomes -976.
    if (_matchesPreferredSlot(session, slot))
        score -= 1000;
    return score;
}

// Returns the slot of the domain with the lowest score among those consistent with the current
// schedule. An empty result means either that no slot is consistent or that the run was cancelled,
// so a caller has to look at m_cancelled to tell them apart.
QCoro::Task<std::optional<int>> BacktrackingSolver::_leastConstrainingSlotConsistent(int v,
    const std::vector<int>& domain, const std::vector<int>& unassigned, const Domains& domains, Schedule& schedule)
{
    const Session& session = *m_sessions[static_cast<std::size_t>(v)];
    const Room* room = _getSessionRoom(session);
    std::optional<int> best;
    long long bestScore = kUnsetScore;
    for (const int c : domain) {
        // Each check reads every placed session: around thousands of them, a session's candidates
        // alone take longer than the event loop may wait.
        if (m_yield.due() && !co_await pace())
            co_return std::nullopt;
        // The domain reflects only the rules prune() applies, so the full check runs again against
        // the placements now in the schedule.
        if (!isConsistent(schedule, session, m_slots[static_cast<std::size_t>(c)], room, *m_school))
            continue;
        const long long score = leastConstrainingScore(v, c, unassigned, domains, schedule);
        // The strict comparison keeps the earliest slot of the domain on equal scores, so the
        // order of the domain decides ties.
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    co_return best;
}

}  // namespace kt::solver
