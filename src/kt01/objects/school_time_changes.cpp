// The school's reaction to edits of its time collections: placements that no longer fit leave
// the grid, wish grids follow the new shape, and Lunch and Break move with their slots.
#include <algorithm>
#include <exception>
#include <unordered_set>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

// Whether the two layouts have the same days with the same number of slots each.
bool sameShape(const SlotLayout& a, const SlotLayout& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const std::vector<SlotSpan>& x, const std::vector<SlotSpan>& y) { return x.size() == y.size(); });
}

// Whether a placed block of `length` slots at (day, hour) lies inside the grid.
bool fitsGrid(const TimeCollection& collection, const Session& session)
{
    const int slots = collection.getNumSlots(session.getDay());
    return session.getDay() < collection.getDays() && session.getHour() >= 0 && session.getHour() < slots
        && session.getHour() + session.getLength() <= slots;
}

// Reshapes each wish grid once after the grid change: after the edit's times when the grid is
// bound to the edited collection, else cell by cell. A grid shared by several owners (a course
// lecture's, which its group lectures use) is told only once, so its wishes move only once.
class WisherReshape {
public:
    explicit WisherReshape(const std::optional<School::GridEdit>& edit)
        : m_edit(edit)
    {
    }
    void tell(Wisher* wisher)
    {
        if (!wisher || !m_told.insert(wisher).second)
            return;
        if (m_edit && wisher->getTimeCollection() == &m_edit->collection)
            wisher->timeChanged(m_edit->before);
        else
            wisher->timeChanged();
    }

private:
    const std::optional<School::GridEdit>& m_edit;
    std::unordered_set<const Wisher*> m_told;
};

bool isSpecialLecture(const GroupLecture& lecture)
{
    const CourseLecture* courseLecture = lecture.getCourseLecture();
    return courseLecture
        && (courseLecture->id == CourseLecture::kLunchId || courseLecture->id == CourseLecture::kBreakId);
}

}  // namespace

void School::watchTimeCollection(TimeCollection& collection)
{
    m_collectionLayouts[&collection] = collection.getSlotLayout();
    const TimeCollection* watched = &collection;
    m_collectionTokens[&collection] = collection.addListener([this, watched] { onTimeCollectionChanged(*watched); });
}

void School::unwatchTimeCollection(TimeCollection& collection)
{
    const auto token = m_collectionTokens.find(&collection);
    if (token != m_collectionTokens.end()) {
        collection.removeListener(token->second);
        m_collectionTokens.erase(token);
    }
    m_collectionLayouts.erase(&collection);
}

void School::onTimeCollectionChanged(const TimeCollection& collection)
{
    // The reaction edits sessions and wish grids, which never edit a collection; the guard keeps
    // a listener further down from starting a second cascade all the same.
    if (m_inTimeChange)
        return;
    SlotLayout before = collection.getSlotLayout();
    std::swap(before, m_collectionLayouts[&collection]);
    const bool structural = !sameShape(before, m_collectionLayouts[&collection]);
    if (isLoading())
        return;
    // The cascade frees, adds and removes sessions by the hundred, each of which would tell the
    // school's listeners (the tree, the toolbar): they hear of the change once, at its end.
    NotificationHold hold(*this);
    m_inTimeChange = true;
    try {
        if (structural)
            timeChanged(GridEdit{collection, before});
        else
            refreshAfterTimeChange();
    } catch (...) {
        m_inTimeChange = false;
        throw;
    }
    m_inTimeChange = false;
}

void School::timeChanged(const std::optional<GridEdit>& edit)
{
    if (isLoading())
        return;
    structuralTimeChange(edit);
    for (const auto& meeting : m_meetings) {
        for (Session* session : meeting->getSessions()) {
            const SessionStatus status = session->getStatus();
            if (status == SessionStatus::fixed || status == SessionStatus::locked
                || status == SessionStatus::autolocated)
                session->setStatus(SessionStatus::free);
        }
    }
    refreshAfterTimeChange();
    notifyListeners();
}

// A change that leaves every slot in place keeps placements and wishes; only what derives from
// the grid's times and slot types is refreshed. Lunch and Break are placed once, after the courses'
// new weekly counts have freed and remade their sessions: each pass looks at every session of every
// group, so the cascade makes only this one.
void School::refreshAfterTimeChange()
{
    for (const auto& course : m_courses) {
        // A course keeps a collection of its own as long as the school still has it.
        const TimeCollection* own = course->getTimeCollection();
        const bool ownStillThere = own && findTimeCollectionById(own->id) == own;
        if (course->schoolTime || ownStillThere)
            course->timeChanged();
        else
            course->setSchoolTime();
    }
    applyLunchBreakConstraints();
    for (const auto& professor : m_professors)
        professor->refreshSessions();
    for (const auto& profile : m_professorProfiles)
        profile->setSchool(this);
    for (const auto& room : m_rooms)
        room->resetController();
}

void School::structuralTimeChange(const std::optional<GridEdit>& edit)
{
    LoggingSystem::logInfo(
        QStringLiteral("School: Structural time change detected (TC: ALL). Starting cascading reset..."));
    WisherReshape wishers(edit);
    try {
        for (StudentGroup* group : studentGroups()) {
            const Course* course = group->getCourse();
            const TimeCollection* collection = course ? course->getTimeCollection() : nullptr;
            _freeSessionsForTimeChange(*group, collection ? collection : getTimeCollection());
            wishers.tell(group->getWisher());
            for (GroupLecture* lecture : group->getLectures()) {
                if (CourseLecture* courseLecture = lecture->getCourseLecture())
                    wishers.tell(courseLecture->getWisher());
            }
        }
        for (const auto& course : m_courses) {
            for (CourseLecture* lecture : course->courseLectures())
                wishers.tell(lecture->getWisher());
        }
        for (const auto& professor : m_professors)
            wishers.tell(professor->getWisher());
        for (const auto& room : m_rooms)
            wishers.tell(room->getWisher());
        for (const auto& meeting : m_meetings) {
            _freeInvalidMeetingPlacements(*meeting);
            wishers.tell(meeting->getWisher());
        }
        LoggingSystem::logInfo(QStringLiteral("School: Cascading reset completed."));
    } catch (const std::exception& error) {
        LoggingSystem::logError(
            QStringLiteral("School: Error during structural time change reset: ") + errorText(error));
    }
}

void School::_freeSessionsForTimeChange(StudentGroup& group, const TimeCollection* collection)
{
    if (!collection)
        return;
    for (GroupLecture* lecture : group.getLectures()) {
        if (isSpecialLecture(*lecture))
            continue;
        try {
            for (Session* session : lecture->getSessions()) {
                if (session->getDay() < 0)
                    continue;
                if (!fitsGrid(*collection, *session))
                    session->setLocation(-1, -1);
                session->setStatus(SessionStatus::free);
            }
        } catch (const std::exception& error) {
            LoggingSystem::logError(QStringLiteral("School: Error freeing sessions of a lecture: ") + errorText(error));
        }
    }
    group.invalidateSessionCache();
}

void School::_freeInvalidMeetingPlacements(Meeting& meeting)
{
    const TimeCollection* collection = meeting.getTimeCollection();
    if (!collection)
        collection = getTimeCollection();
    if (!collection)
        return;
    try {
        for (Session* session : meeting.getSessions()) {
            if (session->getDay() < 0 || fitsGrid(*collection, *session))
                continue;
            session->setLocation(-1, -1);
            session->setStatus(SessionStatus::free);
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(
            QStringLiteral("School: Error freeing invalid meeting placements: ") + errorText(error));
    }
}

void School::changeCourseTimeCollection(Course& course, TimeCollection* collection)
{
    LoggingSystem::logInfo(
        QStringLiteral("School: Changing TimeCollection of course %1 to %2 — freeing all its sessions "
                       "and re-placing Break/Lunch.")
            .arg(course.getName(), collection ? collection->getName() : QStringLiteral("none")));
    course.setTimeCollection(collection);
    for (StudentGroup* group : course.studentGroups()) {
        for (GroupLecture* lecture : group->getLectures()) {
            for (Session* session : lecture->getSessions()) {
                session->setLocation(-1, -1);
                session->setStatus(SessionStatus::free);
            }
        }
        group->invalidateSessionCache();
        applyLunchBreakConstraintsForGroup(*group);
    }
    notifyListeners();
}

}  // namespace kt
