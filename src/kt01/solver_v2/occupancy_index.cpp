#include "kt01/solver_v2/occupancy_index.h"

#include <algorithm>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/cluster_solver.h"

namespace kt::solver {

OccupancyIndex::OccupancyIndex(ClusterSolver& rules, const Schedule& schedule, const School& school)
    : m_rules(rules)
    , m_school(school)
{
    for (const auto& [id, slot] : schedule.assignments()) {
        const SessionPtr session = m_rules.findSession(id, school);
        if (!session)
            continue;
        const std::optional<qint64>* room = schedule.roomAssignments().find(id);
        add(*session, slot, room ? *room : std::nullopt);
    }
}

void OccupancyIndex::add(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId)
{
    const TimeSlot block = m_rules.spanOf(session, slot, m_school).value_or(slot);
    const int day = block.dayOfWeek();
    const Span span{block.startMinute(), block.endMinute()};
    const SessionFacts& facts = m_rules.factsOf(session);
    for (const Professor* professor : facts.professors) {
        if (professor)
            m_professors[{professor->id, day}].push_back(span);
    }
    for (const StudentGroup* group : facts.studentGroups) {
        if (group)
            m_groups[{group->id, day}].push_back(span);
    }
    if (roomId)
        m_rooms[{*roomId, day}].push_back(span);
    if (facts.lectureKind && facts.groupLecture)
        m_lectureDays.insert({facts.groupLecture->id, day});
}

bool OccupancyIndex::blocked(const Session& session, const TimeSlot& slot, const Room* room) const
{
    const TimeSlot block = m_rules.spanOf(session, slot, m_school).value_or(slot);
    const int day = block.dayOfWeek();
    const Span span{block.startMinute(), block.endMinute()};
    const SessionFacts& facts = m_rules.factsOf(session);
    if (facts.lectureKind && facts.groupLecture && facts.oneSessionPerDay
        && m_lectureDays.contains({facts.groupLecture->id, day}))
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

bool OccupancyIndex::overlaps(const Busy& busy, const Key& key, const Span& span)
{
    const auto found = busy.constFind(key);
    if (found == busy.constEnd())
        return false;
    return std::any_of(found->begin(), found->end(),
        [&span](const Span& other) { return other.start < span.end && span.start < other.end; });
}

}  // namespace kt::solver
