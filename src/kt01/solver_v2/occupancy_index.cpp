/*
 * Turns each placement into keys of resource and day, with the minutes its block runs, and answers
 * conflict questions from those lists. add and remove both go through holdingOf, so a placement is
 * taken out under the same keys it was filed under, provided the caller passes the same slot and
 * room. blocked answers yes or no, while colliders walks the same lists and translates holder
 * numbers back to session ids. Besides the busy lists, add and remove maintain teacher weeks and
 * lecture slots, which the profile rules read instead of the whole schedule.
 */
#include "kt01/solver_v2/occupancy_index.h"

#include <algorithm>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/cluster_solver.h"

namespace kt::solver {

// The index keeps references to the solver and the school, so both must outlive it.
OccupancyIndex::OccupancyIndex(ClusterSolver& rules, const School& school)
    : m_rules(rules)
    , m_school(school)
{
}

OccupancyIndex::OccupancyIndex(ClusterSolver& rules, const Schedule& schedule, const School& school)
    : OccupancyIndex(rules, school)
{
    // Goes through addPlacement so that sessions the solver cannot find are still recorded as
    // blocked time.
    for (const auto& [id, slot] : schedule.assignments())
        addPlacement(schedule, id, slot);
}

void OccupancyIndex::addPlacement(const Schedule& schedule, const QString& id, const TimeSlot& slot)
{
    const SessionPtr session = m_rules.findSession(id, m_school);
    if (!session) {
        // Without a session there are no teachers or groups to file the slot under, so only the
        // time is kept, and colliders checks it before anything else.
        m_unknownPlacements.push_back(slot);
        return;
    }
    add(*session, slot, schedule.roomOf(id));
}

TimeSlot OccupancyIndex::blockOf(const Session& session, const TimeSlot& slot) const
{
    return m_rules.spanOf(session, slot, m_school).value_or(slot);
}

// The number is the id's index in the ids list, so the first session gets 0 and the next 1, and
// colliders can look an id up directly. Both containers must grow together, and an entry must
// never move, because stored spans keep the number.
int OccupancyIndex::holderNumber(const QString& sessionId)
{
    const auto found = m_holders->numbers.constFind(sessionId);
    if (found != m_holders->numbers.constEnd())
        return *found;
    const int number = static_cast<int>(m_holders->ids.size());
    m_holders->numbers.insert(sessionId, number);
    m_holders->ids.push_back(sessionId);
    return number;
}

// Works out what a placement occupies without touching the lists. A block on day 1 from minute 540
// to 630 with professor 7 gives the professor key (7, 1) and the span 540 to 630 with the
// session's number.
OccupancyIndex::Holding OccupancyIndex::holdingOf(
    const Session& session, const TimeSlot& slot, std::optional<qint64> roomId)
{
    const TimeSlot block = blockOf(session, slot);
    const int day = block.dayOfWeek();
    Holding holding{{}, {}, std::nullopt, {}, Span{block.startMinute(), block.endMinute(), holderNumber(session.id())}};
    const SessionFacts& facts = m_rules.factsOf(session);
    for (const Professor* professor : facts.professors) {
        if (professor)
            holding.professors.push_back({professor->id, day});
    }
    for (const StudentGroup* group : facts.studentGroups) {
        if (group)
            holding.groups.push_back({group->id, day});
    }
    if (roomId)
        holding.room = Key{*roomId, day};
    for (const qint64 lecture : facts.spreadLectures)
        holding.lectureDays.push_back({lecture, day});
    return holding;
}

// The busy lists take the whole block, while the teacher weeks and the lecture slot lists take the
// slot as the caller passed it.
void OccupancyIndex::add(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId)
{
    const Holding holding = holdingOf(session, slot, roomId);
    for (const Key& key : holding.professors)
        m_professors[key].push_back(holding.span);
    for (const Key& key : holding.groups)
        m_groups[key].push_back(holding.span);
    if (holding.room)
        m_rooms[*holding.room].push_back(holding.span);
    for (const Key& key : holding.lectureDays) {
        LectureDay& day = m_lectureDays[key];
        // A freshly created entry has first at -1, which marks it as unused. If holder 4 and then
        // holder 9 arrive, first is 4 and others holds 9.
        if (day.first < 0)
            day.first = holding.span.holder;
        else
            day.others.push_back(holding.span.holder);
    }
    for (const Key& key : holding.professors)
        m_teacherWeeks[key.first].assign(session, slot, roomId);
    const SessionFacts& facts = m_rules.factsOf(session);
    if (facts.lectureKind && facts.groupLecture)
        m_lectureSlots[facts.groupLecture->id].push_back(slot);
    if (facts.lectureKind && facts.courseLectureId)
        m_courseSlots[*facts.courseLectureId].push_back(slot);
}

// Slot and room must be those given to add: forget looks for an equal span under the same key and
// leaves the lists alone when there is none.
void OccupancyIndex::remove(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId)
{
    const Holding holding = holdingOf(session, slot, roomId);
    for (const Key& key : holding.professors)
        forget(m_professors, key, holding.span);
    for (const Key& key : holding.groups)
        forget(m_groups, key, holding.span);
    if (holding.room)
        forget(m_rooms, *holding.room, holding.span);
    for (const Key& key : holding.lectureDays) {
        const auto found = m_lectureDays.find(key);
        if (found == m_lectureDays.end())
            continue;
        std::vector<int>& others = found->others;
        if (found->first != holding.span.holder) {
            if (const auto it = std::find(others.begin(), others.end(), holding.span.holder); it != others.end())
                others.erase(it);
        } else if (others.empty()) {
            // The entry has to go with its last holder, because blocked treats the mere presence
            // of the key as a taken day.
            m_lectureDays.erase(found);
        } else {
            // Moves a remaining holder into first so that a stored entry never has an empty first.
            // With first 4 and others 9 and 12, removing 4 leaves first 12 and others 9.
            found->first = others.back();
            others.pop_back();
        }
    }
    for (const Key& key : holding.professors) {
        // Uses find instead of the subscript operator, which would create an empty week for an
        // unknown teacher.
        if (const auto week = m_teacherWeeks.find(key.first); week != m_teacherWeeks.end())
            week->unassign(session);
    }
    const SessionFacts& facts = m_rules.factsOf(session);
    if (facts.lectureKind && facts.groupLecture)
        forgetSlot(m_lectureSlots, facts.groupLecture->id, slot);
    if (facts.lectureKind && facts.courseLectureId)
        forgetSlot(m_courseSlots, *facts.courseLectureId, slot);
}

// A teacher with no recorded placement gets a shared empty schedule. The reference points into the
// hash, so it must not be held across a later add or remove.
const Schedule& OccupancyIndex::teacherWeek(qint64 professorId) const
{
    static const Schedule none;
    const auto found = m_teacherWeeks.constFind(professorId);
    return found == m_teacherWeeks.constEnd() ? none : *found;
}

const std::vector<TimeSlot>& OccupancyIndex::lectureSlots(qint64 groupLectureId) const
{
    static const std::vector<TimeSlot> none;
    const auto found = m_lectureSlots.constFind(groupLectureId);
    return found == m_lectureSlots.constEnd() ? none : *found;
}

const std::vector<TimeSlot>& OccupancyIndex::courseLectureSlots(const QString& courseLectureId) const
{
    static const std::vector<TimeSlot> none;
    const auto found = m_courseSlots.constFind(courseLectureId);
    return found == m_courseSlots.constEnd() ? none : *found;
}

// Any holder counts, including the session itself: a session that is already in the index can be
// blocked by its own placement, which colliders leaves out.
bool OccupancyIndex::blocked(const Session& session, const TimeSlot& slot, const Room* room) const
{
    const TimeSlot block = blockOf(session, slot);
    const int day = block.dayOfWeek();
    const Span span{block.startMinute(), block.endMinute(), -1};
    const SessionFacts& facts = m_rules.factsOf(session);
    // A spread lecture blocks the entire day, so the minutes of the block play no part here.
    if (std::any_of(facts.spreadLectures.begin(), facts.spreadLectures.end(), [&](qint64 lecture) {
            return m_lectureDays.contains(Key{lecture, day});
        }))
        return true;
    const bool teacherBusy =
        std::any_of(facts.professors.begin(), facts.professors.end(), [&](const Professor* professor) {
            return professor && overlaps(m_professors, {professor->id, day}, span);
        });
    const bool groupBusy =
        std::any_of(facts.studentGroups.begin(), facts.studentGroups.end(), [&](const StudentGroup* group) {
            return group && overlaps(m_groups, {group->id, day}, span);
        });
    // The "Any Room" placeholder is no room two sessions can share.
    const bool roomBusy = room && !room->isSentinel() && overlaps(m_rooms, {room->id, day}, span);
    return teacherBusy || groupBusy || roomBusy;
}

std::optional<std::vector<QString>> OccupancyIndex::colliders(
    const Session& session, const TimeSlot& slot, const Room* room) const
{
    const TimeSlot block = blockOf(session, slot);
    // Such a placement has no id to report, so the result is empty as an optional. An empty vector
    // means something else, namely that nothing collides.
    if (std::any_of(m_unknownPlacements.begin(), m_unknownPlacements.end(),
            [&block](const TimeSlot& placed) { return block.overlaps(placed); }))
        return std::nullopt;
    const int day = block.dayOfWeek();
    const Span span{block.startMinute(), block.endMinute(), -1};
    const SessionFacts& facts = m_rules.factsOf(session);
    std::vector<int> holders;
    for (const qint64 lecture : facts.spreadLectures) {
        const auto found = m_lectureDays.constFind(Key{lecture, day});
        if (found == m_lectureDays.constEnd())
            continue;
        holders.push_back(found->first);
        holders.insert(holders.end(), found->others.begin(), found->others.end());
    }
    for (const Professor* professor : facts.professors) {
        if (professor)
            addHolders(m_professors, {professor->id, day}, span, holders);
    }
    for (const StudentGroup* group : facts.studentGroups) {
        if (group)
            addHolders(m_groups, {group->id, day}, span, holders);
    }
    if (room && !room->isSentinel())
        addHolders(m_rooms, {room->id, day}, span, holders);
    // A placement sharing both a teacher and a group is collected twice, and unique only drops
    // neighbours, so the numbers are sorted first: 5, 2, 5 becomes 2, 5. The ids therefore come
    // out in the order the numbers were given.
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    const QString ownId = session.id();
    std::vector<QString> ids;
    ids.reserve(holders.size());
    for (const int holder : holders) {
        const QString& id = m_holders->ids[static_cast<std::size_t>(holder)];
        if (id != ownId)
            ids.push_back(id);
    }
    return ids;
}

// Takes the span as it stands, without widening it to a session's block.
int OccupancyIndex::roomHolders(qint64 roomId, const TimeSlot& span) const
{
    const auto found = m_rooms.constFind(Key{roomId, span.dayOfWeek()});
    if (found == m_rooms.constEnd())
        return 0;
    const Span wanted{span.startMinute(), span.endMinute(), -1};
    return static_cast<int>(
        std::count_if(found->begin(), found->end(), [&wanted](const Span& other) { return other.overlaps(wanted); }));
}

bool OccupancyIndex::overlaps(const Busy& busy, const Key& key, const Span& span)
{
    const auto found = busy.constFind(key);
    if (found == busy.constEnd())
        return false;
    return std::any_of(found->begin(), found->end(), [&span](const Span& other) { return other.overlaps(span); });
}

void OccupancyIndex::addHolders(const Busy& busy, const Key& key, const Span& span, std::vector<int>& holders)
{
    const auto found = busy.constFind(key);
    if (found == busy.constEnd())
        return;
    for (const Span& other : *found) {
        if (other.overlaps(span))
            holders.push_back(other.holder);
    }
}

// Equality includes the holder, so another session with the same minutes stays. Only one matching
// span goes per call, and the key is dropped last because spans refers to its value.
void OccupancyIndex::forget(Busy& busy, const Key& key, const Span& span)
{
    const auto found = busy.find(key);
    if (found == busy.end())
        return;
    std::vector<Span>& spans = *found;
    const auto it = std::find(spans.begin(), spans.end(), span);
    if (it != spans.end())
        spans.erase(it);
    if (spans.empty())
        busy.erase(found);
}

template <typename K>
void OccupancyIndex::forgetSlot(QHash<K, std::vector<TimeSlot>>& slots, const K& key, const TimeSlot& slot)
{
    const auto found = slots.find(key);
    if (found == slots.end())
        return;
    // The list carries no session ids, so equal slots are interchangeable and removing the first
    // one is enough. An emptied list may stay, since readers see the same as for a missing key.
    const auto it = std::find(found->begin(), found->end(), slot);
    if (it != found->end())
        found->erase(it);
}

}  // namespace kt::solver
