// The course's diversification programme: its topics and the roles of its lectures, which decide
// in which of the course's groups a lecture is taught.
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"

namespace kt {

using model_json::idText;

namespace {

// Keeps the order of the given list, so both callers return course order. The pointers are
// borrowed; the course still owns the groups.
std::vector<StudentGroup*> groupsOfKind(const std::vector<StudentGroup*>& groups, GroupKind kind)
{
    std::vector<StudentGroup*> selected;
    std::copy_if(groups.begin(), groups.end(), std::back_inserter(selected),
        [kind](const StudentGroup* group) { return group->kind == kind; });
    return selected;
}

// Matches on the id text the group lecture carries, so one without an id is not found. The result
// is a vector of its own, which migrateLectureGroupSide can walk while it discards the group
// lectures in it.
std::vector<GroupLecture*> groupLecturesOf(const StudentGroup& group, const CourseLecture& lecture)
{
    const QString lectureId = idText(lecture.id);
    std::vector<GroupLecture*> found;
    for (GroupLecture* groupLecture : group.getLectures()) {
        if (groupLecture->getCourseLectureID() == lectureId)
            found.push_back(groupLecture);
    }
    return found;
}

}  // namespace

std::vector<StudentGroup*> Course::normalGroups() const
{
    return groupsOfKind(studentGroups(), GroupKind::normal);
}

std::vector<StudentGroup*> Course::diversificationGroups() const
{
    return groupsOfKind(studentGroups(), GroupKind::diversification);
}

DiversificationTopic Course::addDiversificationTopic(const QString& name)
{
    // Starting from 0 gives the first topic id 1. With topics 1 and 4 the next is 5: gaps are not
    // filled.
    qint64 largest = 0;
    for (const DiversificationTopic& topic : m_diversificationTopics)
        largest = std::max(largest, topic.id);
    m_diversificationTopics.push_back(DiversificationTopic{largest + 1, name});
    notifyListeners();
    return m_diversificationTopics.back();
}

bool Course::renameDiversificationTopic(qint64 topicId, const QString& name)
{
    const auto it = std::find_if(m_diversificationTopics.begin(), m_diversificationTopics.end(),
        [topicId](const DiversificationTopic& topic) { return topic.id == topicId; });
    if (it == m_diversificationTopics.end())
        return false;
    it->name = name;
    notifyListeners();
    return true;
}

bool Course::deleteDiversificationTopic(qint64 topicId)
{
    const auto hasId = [topicId](const DiversificationTopic& topic) { return topic.id == topicId; };
    if (std::none_of(m_diversificationTopics.begin(), m_diversificationTopics.end(), hasId))
        return false;
    // Runs while the topic is still listed: each call notifies, and lectures still waiting their
    // turn name a topic that exists.
    for (CourseLecture* lecture : courseLectures()) {
        if (lecture->diverTopicId == topicId)
            setLectureDiverRole(*lecture, DiverRole::common);
    }
    std::erase_if(m_diversificationTopics, hasId);
    notifyListeners();
    return true;
}

std::vector<CourseLecture*> Course::lecturesOfTopic(qint64 topicId, std::optional<DiverRole> role) const
{
    std::vector<CourseLecture*> lectures;
    for (CourseLecture* lecture : courseLectures()) {
        // A common lecture is left out even if it carries the topic id, so asking for the role
        // common gives an empty list.
        if (lecture->diverTopicId != topicId || lecture->diverRole == DiverRole::common)
            continue;
        if (!role || lecture->diverRole == *role)
            lectures.push_back(lecture);
    }
    return lectures;
}

bool Course::setLectureDiverRole(CourseLecture& lecture, DiverRole role, std::optional<qint64> topicId)
{
    if (!lecture.isLective())
        return false;
    if (role == DiverRole::common) {
        topicId.reset();
    } else {
        // The test of topicId comes first because the lambda dereferences it. A refusal here
        // happens before any write, so the lecture stays as it was and nobody is notified.
        const bool known = topicId
            && std::any_of(m_diversificationTopics.begin(), m_diversificationTopics.end(),
                [&](const DiversificationTopic& topic) { return topic.id == *topicId; });
        if (!known)
            return false;
    }
    // Must be read before the role is overwritten. Going from common to main differs and moves the
    // group lectures; a main lecture that only changes topic stays main, so its group lectures and
    // sessions stay.
    const bool wasMain = lecture.isDiverMain();
    lecture.diverRole = role;
    lecture.diverTopicId = topicId;
    if (wasMain != lecture.isDiverMain())
        migrateLectureGroupSide(lecture);
    notifyListeners();
    return true;
}

void Course::migrateLectureGroupSide(CourseLecture& lecture)
{
    // Without a school the new role stands but the groups stay unchanged, since both discarding
    // and creating group lectures go through the school.
    if (!m_school)
        return;
    for (StudentGroup* group : studentGroups()) {
        const std::vector<GroupLecture*> held = groupLecturesOf(*group, lecture);
        if (!lectureBelongsInGroup(lecture, *group)) {
            // One removal step per group lecture: its sessions leave the school and every list.
            for (GroupLecture* groupLecture : held)
                m_school->discardGroupLecture(*groupLecture);
        } else if (held.empty()) {
            // Created only where the group holds none, so a group that already has the lecture
            // does not get a second one.
            createGroupLecture(lecture, *group);
        }
    }
}

}  // namespace kt
