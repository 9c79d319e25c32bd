/*
 * Combines everything that speaks about placing one session in one cell of the week grid into a
 * single number, the highest of the contributions. getWish asks the session's teachers, rooms and
 * groups first and stops when one is busy; then come the lecture's own wish and the profile
 * matrices, which are computed on first need. Placed sessions and teacher matrices are kept in a
 * ResourceSessions store, the wisher's own or one passed in, so wishers that share it reuse each
 * other's work. These methods do not refresh what is stored, so it describes the state at the time
 * it was filled.
 */
#include "kt01/objects/combined_wisher.h"

#include <algorithm>
#include <optional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/profiles/profile_owner.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

void raiseTo(int& result, int value)
{
    result = std::max(result, value);
}

// An owner that is null or has no grid contributes 0, so callers can pass the result of a failed
// cast directly.
int wishOf(const Wishable* owner, const KTInterval& interval)
{
    const Wisher* wisher = owner ? owner->getWisher() : nullptr;
    return wisher ? wisher->getWishForInterval(interval) : 0;
}

// A profile that cannot be laid over a grid it cannot read (slot types that do not match the
// slots) is left out of the wish; the console says why.
void reportProfileError(const KTException& error)
{
    Console::print(QStringLiteral("DEBUG: Error computing a profile's wishes: ") + errorText(error));
}

}  // namespace

// Without a shared store the pointer leads to this object's own member. A store passed in is not
// owned and has to outlive the wisher.
CombinedWisher::CombinedWisher(
    Session& session, TimeCollection* timeCollection, School* school, ResourceSessions* shared)
    : m_session(session)
    , m_timeCollection(timeCollection)
    , m_school(school)
    , m_resourceSessions(shared ? shared : &m_ownResourceSessions)
{
}

int CombinedWisher::getWish(int day, int slot) const
{
    // A cell outside the grid has the neutral wish 0. Later steps rely on this check: they use day
    // and slot as indexes and need the time collection.
    if (!m_timeCollection || day < 0 || day >= m_timeCollection->getDays() || slot < 0
        || slot >= m_timeCollection->getNumSlots(day))
        return 0;
    const KTInterval interval = m_timeCollection->getInterval(day, slot);
    const std::shared_ptr<SessionResources> resources = m_session.getResources();
    KTObject* lecture = lectureOf(*resources);
    // Has to run before resourcesWish and the profile step, which both walk the teachers of these
    // resources.
    repairTeachers(*resources, lecture);
    int result = resourcesWish(*resources, interval);
    // A busy resource settles the cell, so the lecture's wish and the profiles are not computed
    // for it.
    if (result == WishValue::busy)
        return result;
    raiseTo(result, lectureWish(lecture, interval));
    if (!m_profilesComputed)
        computeProfileMatrices(*resources, lecture);
    for (const auto& [key, matrix] : m_profileMatrices) {
        // A matrix may have fewer days or slots than the grid; the cells it lacks add nothing.
        if (day < static_cast<int>(matrix.size()) && slot < static_cast<int>(matrix[day].size()))
            raiseTo(result, matrix[day][slot]);
    }
    return result;
}

// Runs getWish with an empty profile cache that is marked as computed. The profile step is then
// skipped, and only the resources and the lecture's own wish count.
int CombinedWisher::getResourceWish(int day, int slot) const
{
    CachedMatrices saved = std::move(m_profileMatrices);
    const bool savedFlag = m_profilesComputed;
    // The move leaves the container in an unspecified state, so it is emptied explicitly.
    m_profileMatrices.clear();
    m_profilesComputed = true;
    // Puts the cache back however the wish ends.
    struct Restore {
        const CombinedWisher& wisher;
        // Refers to the local above, which is declared before the guard and therefore still exists
        // when the guard's destructor runs.
        CachedMatrices& saved;
        bool flag;
        ~Restore()
        {
            wisher.m_profileMatrices = std::move(saved);
            wisher.m_profilesComputed = flag;
        }
    } restore{*this, saved, savedFlag};
    return getWish(day, slot);
}

KTObject* CombinedWisher::lectureOf(const SessionResources& resources) const
{
    return resources.getLecture() ? resources.getLecture() : m_session.getLecture();
}

// Fills in the teachers from the group lecture's ids when the resources name none. The ids can
// only be resolved through the school, and an id without a teacher there is skipped. The teachers
// are added to the resources passed in, so the later steps of getWish see them.
void CombinedWisher::repairTeachers(SessionResources& resources, KTObject* lecture) const
{
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    if (!m_school || !groupLecture || !resources.professors().empty())
        return;
    for (const QString& id : groupLecture->professorIDs()) {
        if (Professor* teacher = m_school->findProfessorById(model_json::idFromText(id.trimmed())))
            resources.addProfessor(teacher);
    }
}

// Goes through teachers, rooms and groups in turn and returns at the first one held by another
// placed session. Otherwise the result is the highest wish among their own grids.
int CombinedWisher::resourcesWish(const SessionResources& resources, const KTInterval& interval) const
{
    int result = 0;
    // Each step: the resource's own wish, then whether another placed session holds it.
    auto visit = [&](const Wishable* owner, auto usage) {
        raiseTo(result, wishOf(owner, interval));
        return isBusy(usage());
    };
    const int day = interval.getDay();
    for (Professor* teacher : resources.professors()) {
        // Passed on as a function, since the search is only needed while the store has no entry
        // for this teacher.
        const auto findSessions = [&] { return m_resourceSessions->teacherLectures.sessionsOf(*teacher); };
        if (visit(teacher,
                [&] { return Professor::placedColliding(placedSessionsOn(*teacher, day, findSessions), interval); }))
            return WishValue::busy;
    }
    for (Room* room : resources.rooms()) {
        // Rooms answer for the interval themselves and do not use the per-day store.
        if (visit(room, [&] { return room->getUsageForInterval(interval, 0); }))
            return WishValue::busy;
    }
    for (StudentGroup* group : resources.groups()) {
        if (visit(group, [&] {
                return StudentGroup::colliding(
                    placedSessionsOn(*group, day, [group] { return group->attendedSessions(); }), interval);
            }))
            return WishValue::busy;
    }
    return result;
}

// Sorts a resource's placed sessions by day once and answers later calls from the store. With
// sessions on days 0 and 3 the entry has four lists, those of days 1 and 2 empty. The key is the
// resource's address, so an entry is only meaningful while that object lives. The returned
// reference leads into the store or to the shared empty list.
const std::vector<Session*>& CombinedWisher::placedSessionsOn(
    const KTObject& resource, int day, const std::function<std::vector<Session*>()>& find) const
{
    static const std::vector<Session*> none;
    auto& known = m_resourceSessions->byResource;
    auto found = known.find(&resource);
    if (found == known.end()) {
        std::vector<std::vector<Session*>> byDay;
        for (Session* session : find()) {
            const std::optional<KTInterval> place =
                session && isPlacedStatus(session->getStatus()) ? session->getInterval() : std::nullopt;
            // Sessions without a place are left out here; a negative day would become a huge index
            // in the cast below.
            if (!place || place->getDay() < 0)
                continue;
            const auto placeDay = static_cast<std::size_t>(place->getDay());
            if (byDay.size() <= placeDay)
                byDay.resize(placeDay + 1);
            byDay[placeDay].push_back(session);
        }
        found = known.emplace(&resource, std::move(byDay)).first;
    }
    const std::vector<std::vector<Session*>>& byDay = found->second;
    // The lists end at the last day in use, so a later day gets the empty list instead of an index
    // past the end.
    return day >= 0 && static_cast<std::size_t>(day) < byDay.size() ? byDay[static_cast<std::size_t>(day)] : none;
}

// The session being placed is left out by its id; otherwise a session already in the grid would
// find its own cell busy.
bool CombinedWisher::isBusy(const std::vector<Session*>& users) const
{
    return std::any_of(users.begin(), users.end(),
        [&](const Session* other) { return other && other->id != m_session.id && isPlacedStatus(other->getStatus()); });
}

int CombinedWisher::lectureWish(KTObject* lecture, const KTInterval& interval) const
{
    int result = 0;
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture)) {
        // A group lecture's wishes are its course lecture's.
        if (groupLecture->getCourseLectureID())
            raiseTo(result, wishOf(groupLecture->courseLecture(), interval));
    } else {
        // A null lecture, or one that carries no wishes, casts to null and leaves the result at 0.
        raiseTo(result, wishOf(dynamic_cast<const Wishable*>(lecture), interval));
    }
    return result;
}

void CombinedWisher::computeProfileMatrices(const SessionResources& resources, KTObject* lecture) const
{
    // Set before the work, so a profile that fails or adds nothing is not tried again for each
    // further cell.
    m_profilesComputed = true;
    for (const Professor* teacher : resources.professors())
        addTeacherMatrix(teacher);
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture))
        addLectureMatrix(*groupLecture);
}

// Teachers and lectures share one list: a teacher's entry has the teacher's id as key, a lecture's
// the value of lectureProfileKey.
bool CombinedWisher::isCached(qint64 key) const
{
    return std::any_of(
        m_profileMatrices.begin(), m_profileMatrices.end(), [&](const auto& entry) { return entry.first == key; });
}

// Dereferences the time collection; getWish has already returned when there is none.
ProfileMatrix CombinedWisher::zeroMatrix() const
{
    return m_timeCollection->getWorkingMatrix<int>();
}

// Adds the matrix of one teacher's profile, taken from the shared store or computed and then left
// there for other wishers. A teacher without a profile or without active items adds no matrix.
void CombinedWisher::addTeacherMatrix(const Professor* teacher) const
{
    try {
        if (!teacher || isCached(teacher->id))
            return;
        ProfessorProfile* profile = teacher->getProfile();
        if (!profile || profile->activeItems().empty())
            return;
        if (!profile->getSchool() && m_school)
            profile->setSchool(m_school);
        try {
            profile->ensureTimeBoundaries();
        } catch (const KTException& error) {
            // Items that need the boundaries then mark nothing.
            reportProfileError(error);
        }
        // The time collection is part of the key because the matrix has the shape of its grid: the
        // same teacher needs another matrix for another grid.
        const auto key = std::pair<qint64, const TimeCollection*>(teacher->id, m_timeCollection);
        if (const auto shared = m_resourceSessions->teacherMatrices.find(key);
            shared != m_resourceSessions->teacherMatrices.end()) {
            m_profileMatrices.emplace_back(teacher->id, shared->second);
            return;
        }
        const ProfessorProfileOwner owner(*teacher);
        profile->updateArrays(owner);
        ProfileMatrix matrix = zeroMatrix();
        profile->calculate(owner, m_timeCollection, matrix, profile->occupancy());
        // The store receives a copy first; only then is the matrix moved into this wisher's list.
        m_resourceSessions->teacherMatrices.emplace(key, matrix);
        m_profileMatrices.emplace_back(teacher->id, std::move(matrix));
    } catch (const KTException& error) {
        // The teacher's profile then adds nothing.
        reportProfileError(error);
    }
}

// Adds the matrix of the group lecture's profile. Unlike a teacher's, it is kept in this wisher
// only and not put into the shared store.
void CombinedWisher::addLectureMatrix(const GroupLecture& lecture) const
{
    try {
        const qint64 key = lectureProfileKey(lecture.id);
        // A lecture that already has its matrix is treated like one without a profile, and the
        // method ends.
        LectureProfile* profile = isCached(key) ? nullptr : lecture.getLectureProfile();
        if (!profile)
            return;
        if (!profile->getSchool() && m_school)
            profile->setSchool(m_school);
        try {
            profile->applyTimeCollection(m_timeCollection);
        } catch (const KTException& error) {
            // Items that need the boundaries then mark nothing.
            reportProfileError(error);
        }
        const LectureProfileOwner owner(lecture);
        profile->updateArrays(owner);
        ProfileMatrix matrix = zeroMatrix();
        // A profile without active items does not end the method, because the one-session-a-day
        // rule below applies all the same.
        if (!profile->activeItems().empty())
            profile->calculate(owner, m_timeCollection, matrix, profile->occupancy());
        // The main lecture of a diversification programme takes at most one session a day.
        const CourseLecture* courseLecture = lecture.courseLecture();
        if (courseLecture && courseLecture->diverRole == DiverRole::main) {
            const auto& starts = profile->occupancy().dayStarts;
            // Both bounds are needed, as the matrix and the list of day starts may differ in
            // length.
            for (std::size_t day = 0; day < matrix.size() && day < starts.size(); ++day) {
                if (!starts[day])
                    continue;
                // If day 2 already has a start, each cell of that day is raised to at least
                // impossible, while a higher value stays. Days without a start keep what the
                // profile gave them.
                for (int& cell : matrix[day])
                    cell = std::max(cell, WishValue::impossible);
            }
        }
        m_profileMatrices.emplace_back(key, std::move(matrix));
    } catch (const KTException& error) {
        // The lecture's profile then adds nothing.
        reportProfileError(error);
    }
}

}  // namespace kt
