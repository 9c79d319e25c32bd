/*
 * Works out, from the placed sessions of a diversification group and its feeders, what each cell
 * of the course's grid holds, and judges placements and violations on that. The constructor picks
 * the feeders once and fills the stored grid. violations() reads that stored grid and so sees
 * later changes only after recompute(), whereas canPlace() builds a new grid on each call that
 * reaches the cell checks. Both grids come from computeStates(), which marks one group at a time.
 */
#include "kt01/objects/control_matrix.h"

#include <algorithm>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

bool isCell(const ControlMatrix::Grid& grid, int day, int slot)
{
    // Days may differ in their number of slots, so the slot is tested against its own day's row,
    // and only after the day is known to be in range.
    return day >= 0 && day < static_cast<int>(grid.size()) && slot >= 0 && slot < static_cast<int>(grid[day].size());
}

// The course lecture of a group lecture when it takes part in the programme (Lunch and Break,
// with negative ids, do not).
const CourseLecture* programmeLecture(const GroupLecture& lecture)
{
    const CourseLecture* courseLecture = lecture.courseLecture();
    return courseLecture && courseLecture->id >= 0 ? courseLecture : nullptr;
}

}  // namespace

void DiverSlotState::addTopicGroup(qint64 topicId, qint64 groupId)
{
    // Adding (5, 1), (5, 2) and (5, 1) again leaves one entry for topic 5 with the groups {1, 2}.
    const auto it =
        std::find_if(topicGroups.begin(), topicGroups.end(), [&](const auto& entry) { return entry.first == topicId; });
    if (it == topicGroups.end())
        topicGroups.emplace_back(topicId, std::set<qint64>{groupId});
    else
        it->second.insert(groupId);
}

bool DiverSlotState::hasOtherTopic(const std::optional<qint64>& topic) const
{
    // In a cell that holds only topic 5, asking with 5 gives false, with 7 true and with no topic
    // true; an empty cell gives false each time.
    return std::any_of(
        topicGroups.begin(), topicGroups.end(), [&](const auto& entry) { return !topic || entry.first != *topic; });
}

ControlMatrix::ControlMatrix(Course& course, StudentGroup& diverGroup)
    : m_course(&course)
    , m_diverGroup(&diverGroup)
{
    // Walking the course's groups means that a feeder id naming no group here is dropped silently
    // and a repeated id yields one feeder. recompute() does not read the ids again.
    for (StudentGroup* group : course.studentGroups()) {
        const auto& ids = diverGroup.feederGroupIds;
        if (std::find(ids.begin(), ids.end(), group->id) != ids.end())
            m_feeders.push_back(group);
    }
    recompute();
}

std::vector<ControlMatrix> ControlMatrix::forSchool(const School& school)
{
    std::vector<ControlMatrix> matrices;
    for (Course* course : school.courses()) {
        for (StudentGroup* group : course->studentGroups()) {
            if (group->isDiversification())
                matrices.emplace_back(*course, *group);
        }
    }
    return matrices;
}

void ControlMatrix::recompute()
{
    m_states = computeStates();
}

ControlMatrix::Grid ControlMatrix::computeStates(std::optional<qint64> excludeSessionId) const
{
    Grid grid;
    // An empty grid has no cells, so without a time collection canPlace() allows everything and
    // violations() finds nothing.
    const TimeCollection* tc = m_course->getTimeCollection();
    if (!tc)
        return grid;
    for (int day = 0; day < tc->getDays(); ++day)
        grid.emplace_back(static_cast<std::size_t>(tc->getNumSlots(day)));
    markGroup(grid, *m_diverGroup, excludeSessionId);
    for (const StudentGroup* feeder : m_feeders)
        markGroup(grid, *feeder, excludeSessionId);
    return grid;
}

void ControlMatrix::markGroup(
    Grid& grid, const StudentGroup& group, const std::optional<qint64>& excludeSessionId) const
{
    for (const GroupLecture* lecture : group.getLectures()) {
        const CourseLecture* courseLecture = programmeLecture(*lecture);
        if (!courseLecture)
            continue;
        // A common lecture counts with or without a topic, and is marked as common only.
        const bool common = courseLecture->diverRole == DiverRole::common;
        if (!common && !courseLecture->diverTopicId)
            continue;  // a typed lecture without a topic marks nothing
        for (const Session* session : lecture->sessions()) {
            // An empty excludeSessionId equals no id, so then no session is left out. A negative
            // day or hour marks a session without a place.
            if (!session || session->id == excludeSessionId || session->getDay() < 0 || session->getHour() < 0)
                continue;
            // Each slot the session spans is marked: hour 3 with length 2 marks slots 3 and 4.
            // Slots past the end of the day are dropped, not carried into the next day.
            for (int slot = session->getHour(); slot < session->getHour() + session->getLength(); ++slot) {
                if (!isCell(grid, session->getDay(), slot))
                    continue;
                DiverSlotState& cell = grid[session->getDay()][slot];
                if (common)
                    cell.commonGroups.insert(group.id);
                else
                    cell.addTopicGroup(*courseLecture->diverTopicId, group.id);
            }
        }
    }
}

bool ControlMatrix::isConcerned(const StudentGroup* group) const
{
    return group
        && (group->id == m_diverGroup->id
            || std::any_of(
                m_feeders.begin(), m_feeders.end(), [&](const StudentGroup* f) { return f->id == group->id; }));
}

DiverPlacementVerdict ControlMatrix::canPlace(const Session& session, int day, int slot) const
{
    const auto* lecture = dynamic_cast<const GroupLecture*>(session.getLecture());
    const StudentGroup* group = lecture ? lecture->getGroup() : nullptr;
    if (!isConcerned(group))
        return DiverPlacementVerdict::allowed;
    const CourseLecture* courseLecture = programmeLecture(*lecture);
    if (!courseLecture)
        return DiverPlacementVerdict::allowed;
    // Without the exclusion, a common lecture of the diversification group would be blocked by its
    // own mark wherever its old and new places overlap.
    const Grid grid = computeStates(session.id);
    const bool isDiverGroup = group->id == m_diverGroup->id;
    const std::optional<qint64>& topic = courseLecture->diverTopicId;
    for (int h = slot; h < slot + session.getLength(); ++h) {
        // Slots outside the grid are passed over, so this does not tell whether the session fits
        // into the day.
        if (!isCell(grid, day, h))
            continue;
        const DiverSlotState& cell = grid[day][h];
        if (isDiverGroup) {
            if (!cell.commonGroups.empty())
                return DiverPlacementVerdict::blockedByCommon;
            if (cell.hasOtherTopic(topic))
                return DiverPlacementVerdict::blockedTopicMismatch;
        } else if (courseLecture->diverRole == DiverRole::common) {
            // Common lectures of other feeders in the same cell are no obstacle; only a topic is.
            if (!cell.topicGroups.empty())
                return DiverPlacementVerdict::blockedCommonOnTyped;
        } else if (topic && cell.hasOtherTopic(topic)) {
            return DiverPlacementVerdict::blockedTopicMismatch;
        }
    }
    return DiverPlacementVerdict::allowed;
}

std::vector<DiverViolation> ControlMatrix::violations() const
{
    std::vector<DiverViolation> found;
    for (int day = 0; day < static_cast<int>(m_states.size()); ++day) {
        for (int slot = 0; slot < static_cast<int>(m_states[day].size()); ++slot) {
            const DiverSlotState& cell = m_states[day][slot];
            // Tested first, so a cell with a common lecture and two topics is listed once, as
            // "commonAndDiver".
            if (!cell.commonGroups.empty() && !cell.topicGroups.empty())
                found.push_back({day, slot, QStringLiteral("commonAndDiver")});
            else if (cell.topicGroups.size() > 1)
                found.push_back({day, slot, QStringLiteral("multipleTopics")});
        }
    }
    return found;
}

}  // namespace kt
