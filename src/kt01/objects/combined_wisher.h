// The combined wish of one session for each cell of a grid: the worst wish of its teachers,
// rooms, student groups and lecture, 4 where one of those resources is taken by another placed
// session, and the marks of the constraint profiles of its teachers and its group lecture. Made
// for one question (or one sweep over a grid) and dropped: the profile matrices are computed on
// the first wish asked and kept, and so are the sessions of each teacher and group (finding them
// walks lectures and resolves session ids); wishers asked while the school stands still (one
// validation walk) may share those sessions and the teachers' matrices. Holds non-owning pointers;
// the School owns everything.
#pragma once

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/profile_item.h"
#include "kt01/time/wisher.h"

namespace kt {

class GroupLecture;
class KTObject;
class School;
class Session;
class SessionResources;

class CombinedWisher : public Wisher {
public:
    // The sessions a teacher or group could be busy with, by resource, the school's group
    // lectures by teacher (found on the first teacher asked about), and the teachers' profile
    // matrices by teacher and grid.
    struct ResourceSessions {
        // Only the placed sessions, by the day of their place: the others never make a resource
        // busy, and a school just imported has hundreds of them per group, asked at every cell.
        std::unordered_map<const KTObject*, std::vector<std::vector<Session*>>> byResource;
        TeacherLectureIndex teacherLectures;
        // A teacher's matrix depends on the teacher's sessions, never on the session asking:
        // the wishers of ten thousand unplaced sessions share the matrices of a few hundred
        // teachers, each of which walks the school's lectures to be made.
        std::map<std::pair<qint64, const TimeCollection*>, ProfileMatrix> teacherMatrices;
    };

    // `shared` (may be null: the wisher keeps its own) holds the resources' sessions found so far
    // and receives those this wisher finds; it must be dropped when the school changes.
    CombinedWisher(
        Session& session, TimeCollection* timeCollection, School* school, ResourceSessions* shared = nullptr);
    // Not copied: a copy would read and fill the original's own sessions.
    CombinedWisher(const CombinedWisher&) = delete;
    CombinedWisher& operator=(const CombinedWisher&) = delete;

    // 0 for a cell outside the grid. Where the session has no teacher but its group lecture
    // names some, they are appended to the session's resources (a lasting change).
    int getWish(int day, int slot) const override;
    // The same without the profile matrices; the cached matrices are kept for later wishes,
    // also when the wish fails.
    int getResourceWish(int day, int slot) const;

    // The cache key of a group lecture's lecture-profile matrix (teachers use their id).
    static qint64 lectureProfileKey(qint64 groupLectureId) { return -(100000 + groupLectureId); }

private:
    using CachedMatrices = std::vector<std::pair<qint64, ProfileMatrix>>;

    KTObject* lectureOf(const SessionResources& resources) const;
    void repairTeachers(SessionResources& resources, KTObject* lecture) const;
    // The worst resource wish, or 4 as soon as a resource is busy.
    int resourcesWish(const SessionResources& resources, const KTInterval& interval) const;
    int lectureWish(KTObject* lecture, const KTInterval& interval) const;
    bool isBusy(const std::vector<Session*>& users) const;
    // The placed sessions of a teacher or group on the day, from all its sessions found on the
    // first question about that resource (by `find`) and kept.
    const std::vector<Session*>& placedSessionsOn(
        const KTObject& resource, int day, const std::function<std::vector<Session*>()>& find) const;
    void computeProfileMatrices(const SessionResources& resources, KTObject* lecture) const;
    void addTeacherMatrix(const Professor* teacher) const;
    void addLectureMatrix(const GroupLecture& lecture) const;
    bool isCached(qint64 key) const;
    ProfileMatrix zeroMatrix() const;

    Session& m_session;
    TimeCollection* m_timeCollection;
    School* m_school;
    mutable CachedMatrices m_profileMatrices;
    mutable bool m_profilesComputed = false;
    mutable ResourceSessions m_ownResourceSessions;
    ResourceSessions* m_resourceSessions;
};

}  // namespace kt
