// Copies the fixed placements of one student group's lectures onto the matching lectures of
// another group, so work already done for one group can be taken over by a parallel one.
// Stateless: it changes the target group's sessions in place (the School keeps owning them)
// and returns the counts for the caller to show.
#pragma once

#include <vector>

namespace kt {

class GroupLecture;
class KTObject;
class Session;
class StudentGroup;

struct CopyTimetableResult {
    // Target sessions that received a placement.
    int placed = 0;
    // Source placements that could not be copied.
    int skipped = 0;
    // The target sessions placed, in the order they were placed (non-owning).
    std::vector<Session*> changedSessions;
};

class CopyTimetableService {
public:
    // Copies when the source is a student group other than the target; otherwise the result
    // is empty. Each target lecture takes the placements of its matching source lecture.
    static CopyTimetableResult copy(KTObject& source, StudentGroup& target);

    // The candidate of the same course and course lecture as the target lecture (none when that
    // is ambiguous); failing any, the only candidate with the same display name; else none.
    static GroupLecture* matchLecture(const GroupLecture& target, const std::vector<GroupLecture*>& candidates);
    // How many of the lecture's sessions are fixed and placed.
    static int fixedPlacedCount(const GroupLecture& lecture);
    // Whether a fixed or locked session of the group other than `dst` lies on the day and
    // overlaps the slots [slot, slot + length).
    static bool targetHasFixedAt(const StudentGroup& group, const Session& dst, int day, int slot, int length);

private:
    // Copies the fixed, placed sessions of the source lecture onto the target lecture's
    // sessions in order, counting what was placed and what was skipped.
    static void _copyPair(
        const StudentGroup& targetGroup, GroupLecture& target, const GroupLecture& source, CopyTimetableResult& result);
};

}  // namespace kt
