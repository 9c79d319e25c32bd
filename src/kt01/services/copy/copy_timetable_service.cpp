/*
 * Takes over placements lecture by lecture: each target lecture looks for one unambiguous partner
 * in the source group, then the sessions of the two are paired by position. A placement is written
 * only where the target session is still free to move and no fixed or locked session of the target
 * group overlaps it. The helpers at the top hide where sessions are kept, as a sub-lecture reads
 * those of its multi-lecture. Every step adds to one result, which goes back to the caller.
 */
#include "kt01/services/copy/copy_timetable_service.h"

#include "kt01/objects/course.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

// A sub-lecture's sessions are its multi-lecture's; other lectures list their own.
const GroupLecture* sessionOwner(const GroupLecture& lecture)
{
    // Null for a sub-lecture without a multi-lecture; sessionCount then gives 0 and sessionAt
    // null.
    if (const auto* sub = dynamic_cast<const GroupSubLecture*>(&lecture))
        return sub->getLecture();
    return &lecture;
}

int sessionCount(const GroupLecture& lecture)
{
    const GroupLecture* owner = sessionOwner(lecture);
    return owner ? static_cast<int>(owner->sessionIDs().size()) : 0;
}

Session* sessionAt(const GroupLecture& lecture, int index)
{
    const GroupLecture* owner = sessionOwner(lecture);
    return owner ? owner->getSessionInOrder(index) : nullptr;
}

bool isMultiSession(const Session& session)
{
    return dynamic_cast<const MultiSession*>(&session) != nullptr;
}

bool isFixedOrLocked(const Session& session)
{
    return session.status == SessionStatus::fixed || session.status == SessionStatus::locked;
}

// A source session worth copying: a single session, fixed and placed.
bool isCopyable(const Session* session)
{
    return session && !isMultiSession(*session) && session->status == SessionStatus::fixed && session->day >= 0
        && session->hour >= 0;
}

// No value when the lecture has no group or the group no course; matchLecture then goes by name
// alone.
std::optional<qint64> courseIdOf(const GroupLecture& lecture)
{
    const StudentGroup* group = lecture.getGroup();
    const Course* course = group ? group->getCourse() : nullptr;
    return course ? std::optional<qint64>(course->id) : std::nullopt;
}

// The only element the test accepts, or none when there are none or several.
template <typename Accept>
GroupLecture* onlyMatch(const std::vector<GroupLecture*>& candidates, Accept&& accept, int* count = nullptr)
{
    GroupLecture* found = nullptr;
    int matches = 0;
    // Runs to the end even after a second match, because matchLecture has to tell no match (0)
    // from an ambiguous one (2 or more); the returned pointer is null in both cases.
    for (GroupLecture* candidate : candidates) {
        if (candidate && accept(*candidate)) {
            found = candidate;
            ++matches;
        }
    }
    if (count)
        *count = matches;
    return matches == 1 ? found : nullptr;
}

}  // namespace

CopyTimetableResult CopyTimetableService::copy(KTObject& source, StudentGroup& target)
{
    CopyTimetableResult result;
    auto* sourceGroup = dynamic_cast<StudentGroup*>(&source);
    if (!sourceGroup || sourceGroup == &target)
        return result;
    const std::vector<GroupLecture*> sourceLectures = sourceGroup->getLectures();
    // A target lecture without a partner is passed over and adds nothing to the skipped count.
    for (GroupLecture* targetLecture : target.getLectures()) {
        if (const GroupLecture* match = matchLecture(*targetLecture, sourceLectures))
            _copyPair(target, *targetLecture, *match, result);
    }
    return result;
}

GroupLecture* CopyTimetableService::matchLecture(
    const GroupLecture& target, const std::vector<GroupLecture*>& candidates)
{
    const std::optional<qint64> courseId = courseIdOf(target);
    const std::optional<QString>& key = target.getCourseLectureID();
    // Both are required: two absent values compare equal, so unrelated lectures without a key
    // would otherwise match.
    if (courseId && key) {
        int matches = 0;
        GroupLecture* match = onlyMatch(
            candidates,
            [&](const GroupLecture& candidate) {
                return courseIdOf(candidate) == courseId && candidate.getCourseLectureID() == key;
            },
            &matches);
        // Two lectures of the same course lecture cannot be told apart: no guess by name.
        if (matches > 0)
            return match;
    }
    const QString name = target.getName();
    return onlyMatch(candidates, [&](const GroupLecture& candidate) { return candidate.getName() == name; });
}

void CopyTimetableService::_copyPair(
    const StudentGroup& targetGroup, GroupLecture& target, const GroupLecture& source, CopyTimetableResult& result)
{
    if (!target.performs() || !source.performs()) {
        result.skipped += fixedPlacedCount(source);
        return;
    }
    const int sourceCount = sessionCount(source);
    const int targetCount = sessionCount(target);
    for (int i = 0; i < sourceCount; ++i) {
        const Session* src = sessionAt(source, i);
        if (!isCopyable(src))
            continue;
        // Pairing is by index: with four source sessions and two in the target, the sources at 2
        // and 3 find no partner, and count as skipped if they were copyable.
        Session* dst = i < targetCount ? sessionAt(target, i) : nullptr;
        // Sessions already fixed in the target group are kept.
        if (!dst || isMultiSession(*dst) || isFixedOrLocked(*dst)
            || targetHasFixedAt(targetGroup, *dst, src->day, src->hour, dst->getLength())) {
            ++result.skipped;
            continue;
        }
        // The status turns fixed at once, so the overlap test for the next sessions already sees
        // this placement and two of them cannot land on the same slots.
        dst->day = src->day;
        dst->hour = src->hour;
        dst->status = SessionStatus::fixed;
        // Notified once day, hour and status are all set, so listeners never see half a placement.
        dst->notifyListeners();
        ++result.placed;
        result.changedSessions.push_back(dst);
    }
}

int CopyTimetableService::fixedPlacedCount(const GroupLecture& lecture)
{
    int count = 0;
    const int sessions = sessionCount(lecture);
    for (int i = 0; i < sessions; ++i) {
        const Session* session = sessionAt(lecture, i);
        if (session && session->status == SessionStatus::fixed && session->day >= 0 && session->hour >= 0)
            ++count;
    }
    return count;
}

bool CopyTimetableService::targetHasFixedAt(
    const StudentGroup& group, const Session& dst, int day, int slot, int length)
{
    for (const Session* session : group.getSessions()) {
        // The session about to move is left out, as its own old position must not block it.
        if (session == &dst || !isFixedOrLocked(*session) || session->day != day)
            continue;
        // Half-open ranges, so touching sessions do not clash. For slot 2 and length 2, a session
        // at hour 4 is free (4 < 4 fails), while one at hour 1 of length 2 overlaps (1 < 4 and 3 >
        // 2).
        if (session->hour < slot + length && session->hour + session->getLength() > slot)
            return true;
    }
    return false;
}

}  // namespace kt
