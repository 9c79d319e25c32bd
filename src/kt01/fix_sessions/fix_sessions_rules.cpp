// The placement rules of the fix-sessions model: reserved slots, diversification, overlaps,
// resource and wish conflicts, the collision tooltip and the grid's vertical extent. Every rule
// answers the harmless way when the model cannot answer.
#include <algorithm>

#include "generated/messages.h"
#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/objects/combined_wisher.h"
#include "kt01/objects/control_matrix.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/resource_aggregator.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_overlap.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt {

namespace {

// Bounds the slot index itself, not the number of steps: a walk that starts at slot 18 looks at 18
// and 19 and then stops. It ends a walk whose session is longer than the day's remaining slots.
constexpr int kMaxSlotWalk = 20;

// Whether the grid has the cell: drops and slot walks reach past the end of a day, where
// the grid's lookups would throw.
bool hasCell(const TimeCollection* collection, int day, int slot)
{
    // Must hold before getInterval is called. A null collection counts as having no cell, and
    // every caller then answers false, meaning not reserved or no conflict. The day is not
    // range-checked here but passed straight to getNumSlots.
    return collection && slot >= 0 && slot < collection->getNumSlots(day);
}
// The two wish values that block a placement. Any other value a wisher returns lets the check go
// on to the usage of the resource.
constexpr int kWishImpossible = 2;
constexpr int kWishBusy = 4;

// The id of the course lecture behind the session's lecture, when it has one.
std::optional<qint64> courseLectureIdOf(const Session& session)
{
    // The parent lecture wins, and getLecture() is used only when there is none. With neither,
    // both casts below yield null and the result is empty.
    const KTObject* lecture = session.getParentLecture() ? session.getParentLecture() : session.getLecture();
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture)) {
        if (const CourseLecture* course = groupLecture->courseLecture())
            return course->id;
        // Without a linked course lecture object the id is still available as text. toLongLong
        // gives 0 for text that is not a number, so only ok tells a real id from a failed parse.
        if (groupLecture->getCourseLectureID()) {
            bool ok = false;
            const qint64 id = groupLecture->getCourseLectureID()->toLongLong(&ok);
            if (ok)
                return id;
        }
        return std::nullopt;
    }
    if (const auto* courseLecture = dynamic_cast<const CourseLecture*>(lecture))
        return courseLecture->id;
    return std::nullopt;
}

// The statuses that make a session hold its time against others. The usage checks and the
// same-lecture check in menuFlags ignore sessions of any other status, while
// hasGlobalResourceConflict does not look at the status at all.
bool isPinned(SessionStatus status)
{
    return status == SessionStatus::fixed || status == SessionStatus::locked || status == SessionStatus::autolocated;
}

// Drops null rooms and rooms with a negative id. Two sessions that carry the same negative room id
// must not count as sharing a room, and sharesId needs a first list without nulls.
std::vector<Room*> realRooms(const std::vector<Room*>& rooms)
{
    std::vector<Room*> kept;
    std::copy_if(
        rooms.begin(), rooms.end(), std::back_inserter(kept), [](Room* room) { return room && room->id >= 0; });
    return kept;
}

// Matches by id, not by pointer. Entries of the second list may be null, but those of the first
// are dereferenced unchecked. An empty list on either side shares nothing.
template <typename T>
bool sharesId(const std::vector<T*>& ours, const std::vector<T*>& theirs)
{
    return std::any_of(ours.begin(), ours.end(), [&](const T* mine) {
        return std::any_of(
            theirs.begin(), theirs.end(), [&](const T* other) { return other && other->id == mine->id; });
    });
}

}  // namespace

bool FixSessionsModel::isBreakOrLunch(const Session& session)
{
    const auto id = courseLectureIdOf(session);
    return id && (*id == CourseLecture::kBreakId || *id == CourseLecture::kLunchId);
}

bool FixSessionsModel::isBreakSession(const Session& session)
{
    const auto id = courseLectureIdOf(session);
    return id && *id == CourseLecture::kBreakId;
}

bool FixSessionsModel::isReservedSlot(int day, int slot) const
{
    // Answers for the bell schedule the grid is drawn on, with Break and Lunch both counting.
    // canAcceptDrop asks the same helper with the dragged session's own schedule instead.
    return reservedBySpecialSession(day, slot, m_timeCollection, false);
}

bool FixSessionsModel::reservedBySpecialSession(int day, int slot, TimeCollection* collection, bool lunchOnly) const
{
    // By overlapping minutes with the Break and Lunch sessions of the same bell schedule: slot
    // indices of different schedules name different times.
    if (!hasCell(collection, day, slot))
        return false;
    const KTInterval cell = collection->getInterval(day, slot);
    // Searches the student groups of all courses, not just the panel's entity, so a lunch placed
    // for one group reserves the time for every entity on that schedule.
    for (const Course* course : school().courses()) {
        for (const StudentGroup* group : course->studentGroups()) {
            for (const Session* session : group->getSessions()) {
                if (!session || session->day != day || !session->isScheduled())
                    continue;
                const auto special = courseLectureIdOf(*session);
                // With lunchOnly set, Break sessions stop counting. canAcceptDrop uses that for
                // the later slots of a long session, which may pass a break but not a lunch.
                const bool counts = special
                    && (*special == CourseLecture::kLunchId || (!lunchOnly && *special == CourseLecture::kBreakId));
                const TimeCollection* own = timeCollectionOf(*session);
                // A special session whose bell schedule cannot be determined reserves nothing, and
                // schedules are matched by id.
                if (!counts || !own || own->id != collection->id)
                    continue;
                // A partial overlap is enough: a break from 10:30 to 10:50 reserves a cell from
                // 10:00 to 10:45. A session without an interval reserves nothing.
                if (const auto interval = session->getInterval(); interval && interval->isCollidingWith(cell))
                    return true;
            }
        }
    }
    return false;
}

bool FixSessionsModel::diverAllows(const Session& session, int day, int slot) const
{
    // Every matrix has a veto, and any verdict other than allowed refuses the cell. A school
    // without matrices allows everything.
    for (const ControlMatrix& matrix : ControlMatrix::forSchool(school())) {
        if (matrix.canPlace(session, day, slot) != DiverPlacementVerdict::allowed)
            return false;
    }
    return true;
}

bool FixSessionsModel::canAcceptDrop(const Session& session, int day, int slot) const
{
    // The session's own bell schedule takes precedence, because slot numbers only have a meaning
    // within one schedule. The grid's schedule is the fallback.
    TimeCollection* collection = timeCollectionOf(session) ? timeCollectionOf(session) : m_timeCollection;
    // Only the first slot is tested against breaks and diversification. The walk below looks for
    // lunches alone.
    if (reservedBySpecialSession(day, slot, collection, false) || !diverAllows(session, day, slot))
        return false;
    // A longer session must not run across a lunch (break slots are stepped over, as on the grid).
    int counted = 1;
    // The first slot is already counted, so a session of length 1 skips the loop. With length 3
    // dropped on slot 2 and a break slot at 3, the walk steps over 3, counts 4 and 5 and tests
    // both for a lunch.
    for (int next = slot + 1; counted < session.getLength() && next < kMaxSlotWalk; ++next) {
        if (collection && collection->isBreakSlotAt(day, next))
            continue;
        ++counted;
        if (reservedBySpecialSession(day, next, collection, true))
            return false;
    }
    return true;
}

bool FixSessionsModel::hasGlobalResourceConflict(const Session& session) const
{
    if (!session.isScheduled())
        return false;
    const auto resources = session.getResources();
    const std::vector<Professor*> professors = resources->getProfessors();
    const std::vector<Room*> rooms = realRooms(resources->getRooms());
    // With no professor and no real room nothing can be shared, so the walk over all sessions of
    // the school is saved.
    if (professors.empty() && rooms.empty())
        return false;
    // Looks at every group lecture of the school, so it also finds clashes with sessions the panel
    // does not show. Only professors and rooms are compared, not student groups.
    for (const GroupLecture* lecture : school().getGroupLectures()) {
        for (const Session* other : lecture->getSessions()) {
            if (!other || other->id == session.id || other->day != session.day || !other->isScheduled()
                || !sessionsOverlapInTime(session, *other))
                continue;
            const auto theirs = other->getResources();
            if (sharesId(professors, theirs->getProfessors()) || sharesId(rooms, theirs->getRooms()))
                return true;
        }
    }
    return false;
}

bool FixSessionsModel::wishOrUsageConflict(KTObject& resource, const Session& session, int day, int slot) const
{
    TimeCollection* collection = timeCollectionOf(session) ? timeCollectionOf(session) : m_timeCollection;
    // Leaves out the session itself by id, since a placed session shows up in the usage of its own
    // resources. Only pinned sessions take a resource, so one that is merely placed does not block
    // it.
    const auto takenByOther = [&](const std::vector<Session*>& users) {
        return std::any_of(users.begin(), users.end(),
            [&](const Session* user) { return user && user->id != session.id && isPinned(user->getStatus()); });
    };
    if (!hasCell(collection, day, slot))
        return false;
    const KTInterval interval = collection->getInterval(day, slot);
    if (auto* professor = dynamic_cast<Professor*>(&resource)) {
        // The wish is judged first and the usage second. A resource without a wisher skips only
        // the wish check, and its usage still counts.
        if (const Wisher* wisher = professor->getWisher()) {
            const int wish = wisher->getWishForInterval(interval);
            if (wish == kWishImpossible || wish == kWishBusy)
                return true;
        }
        return takenByOther(professor->getUsageForInterval(interval));
    }
    if (auto* room = dynamic_cast<Room*>(&resource)) {
        if (const Wisher* wisher = room->getWisher()) {
            const int wish = wisher->getWishForInterval(interval);
            if (wish == kWishImpossible || wish == kWishBusy)
                return true;
        }
        return takenByOther(room->getUsageForInterval(interval, MultiSession::kEveryWeek));
    }
    // Resources other than professors and rooms never conflict here.
    return false;
}

bool FixSessionsModel::roomsUsageConflict(const Session& session, int day, int slot) const
{
    std::vector<Room*> rooms;
    // A room set on the session replaces the rooms of its lecture. Only without one are all rooms
    // of the parent group lecture checked, and a single occupied room is then enough for a
    // conflict.
    if (Room* own = session.getRoom())
        rooms.push_back(own);
    else if (const auto* lecture = dynamic_cast<const GroupLecture*>(session.getParentLecture()))
        rooms = lecture->rooms();
    TimeCollection* collection = timeCollectionOf(session) ? timeCollectionOf(session) : m_timeCollection;
    if (!hasCell(collection, day, slot))
        return false;
    // Checks usage only. The caller, hasMultiLectureConflict, has already judged the wishes for
    // this cell through CombinedWisher.
    const KTInterval interval = collection->getInterval(day, slot);
    for (Room* room : rooms) {
        for (const Session* user : room->getUsageForInterval(interval, MultiSession::kEveryWeek)) {
            if (user && user->id != session.id && isPinned(user->getStatus()))
                return true;
        }
    }
    return false;
}

bool FixSessionsModel::hasMultiLectureConflict(Session& session, int day, int slot) const
{
    // Serves ordinary sessions as well as those of multi-lectures, and judges one cell only. For a
    // longer session the caller must ask once per slot, as _hasVisualConflict does.
    TimeCollection* collection = timeCollectionOf(session) ? timeCollectionOf(session) : m_timeCollection;
    if (!hasCell(collection, day, slot))
        return false;
    // A session without a parent lecture is judged as one of the selected source, so its answer
    // can change with the selection.
    KTObject* lecture = session.getParentLecture() ? session.getParentLecture() : m_selectedSource;
    if (auto* multi = dynamic_cast<GroupMultiLecture*>(lecture)) {
        for (Professor* professor : ResourceAggregator::getActiveProfessors(*multi)) {
            if (professor && wishOrUsageConflict(*professor, session, day, slot))
                return true;
        }
        for (Room* room : ResourceAggregator::getActiveRooms(*multi)) {
            if (room && wishOrUsageConflict(*room, session, day, slot))
                return true;
        }
        // For a multi-lecture the active professors and rooms decide alone. CombinedWisher and
        // roomsUsageConflict below are for other sessions.
        return false;
    }
    const int wish = CombinedWisher(session, collection, &school()).getResourceWish(day, slot);
    if (wish == kWishImpossible || wish == kWishBusy)
        return true;
    return roomsUsageConflict(session, day, slot);
}

bool FixSessionsModel::_hasVisualConflict(Session& session) const
{
    // Three checks follow, and the first hit decides: each slot the session covers, overlaps with
    // the placed sessions of this panel, then shared professors or rooms across the school.
    if (!session.isScheduled())
        return false;
    const TimeCollection* collection = getTimeCollection();
    int counted = 0;
    // Break slots do not use up length: a session at slot 3 with length 2 and a break slot at 4 is
    // checked at 3 and 5. Counting starts at 0, so a break slot at the start is stepped over too,
    // unlike in canAcceptDrop.
    for (int slot = session.hour; slot < kMaxSlotWalk && counted < session.getLength(); ++slot) {
        if (collection && collection->isBreakSlotAt(session.day, slot))
            continue;
        ++counted;
        if (hasMultiLectureConflict(session, session.day, slot))
            return true;
    }
    for (const Session* other : m_placedSessions) {
        // Overlapping a Break session is not a conflict, but overlapping a Lunch session is.
        if (other != &session && other->id != session.id && !isBreakSession(*other)
            && sessionsOverlapInTime(session, *other))
            return true;
    }
    return hasGlobalResourceConflict(session);
}

std::optional<QString> FixSessionsModel::getCollisionTooltip(
    const Session& session, const std::vector<Session*>& sessions, bool forbidden) const
{
    // An unplaced session has no time to compare, so it gets no tooltip even when forbidden is
    // set.
    if (!session.isScheduled())
        return std::nullopt;
    // Collects the overlaps among the sessions passed in, whether or not they share a resource.
    // The second list takes overlapping sessions from the rest of the school, and only those that
    // share a professor or a real room.
    std::vector<const Session*> overlapping;
    for (const Session* other : sessions) {
        if (other && other->id != session.id && other->day == session.day && other->isScheduled()
            && sessionsOverlapInTime(session, *other))
            overlapping.push_back(other);
    }
    std::vector<const Session*> conflicting;
    const auto ours = session.getResources();
    const std::vector<Professor*> professors = ours->getProfessors();
    const std::vector<Room*> rooms = realRooms(ours->getRooms());
    for (const GroupLecture* lecture : school().getGroupLectures()) {
        for (const Session* other : lecture->getSessions()) {
            // Keeps a session already listed as overlapping from appearing again under resource
            // conflicts. The lambda tests other for null because it runs before the null check of
            // the next statement.
            const bool listed = std::any_of(overlapping.begin(), overlapping.end(),
                [&](const Session* seen) { return other && seen->id == other->id; });
            if (!other || other->id == session.id || listed || other->day != session.day || !other->isScheduled()
                || !sessionsOverlapInTime(session, *other))
                continue;
            const auto theirs = other->getResources();
            if (sharesId(professors, theirs->getProfessors()) || sharesId(rooms, theirs->getRooms()))
                conflicting.push_back(other);
        }
    }
    const auto strings = appStrings();
    if (overlapping.empty() && conflicting.empty()) {
        // The forbidden text is only a fallback: when there are sessions to name, they are shown
        // instead.
        if (forbidden)
            return strings->fixSessionsPanelForbiddenSlotTooltip();
        return std::nullopt;
    }
    const QString bullet = QStringLiteral("• ");
    // The session itself opens the list, so the reader sees both sides of the clash. This part is
    // written even when only resource conflicts were found.
    QStringList lines{strings->fixSessionsPanelOverlappingSessions(), bullet + describeSession(session)};
    for (const Session* other : overlapping)
        lines << bullet + describeSession(*other);
    if (!conflicting.empty()) {
        lines << strings->fixSessionsPanelResourceConflicts();
        for (const Session* other : conflicting)
            lines << bullet + describeSession(*other);
    }
    return lines.join(QLatin1Char('\n'));
}

QString FixSessionsModel::describeSession(const Session& session) const
{
    QStringList parts;
    const KTObject* lecture = session.getParentLecture();
    const QString description = lecture ? lecture->getDescription() : QString();
    // A description stands in for both the lecture's name and the student groups, which are added
    // only when it is empty. Without one, the result may read "Math – 5a, 5b – [R1]".
    if (!description.isEmpty()) {
        parts << description;
    } else {
        if (lecture && !lecture->getName().isEmpty())
            parts << lecture->getName();
        QStringList groups;
        for (const StudentGroup* group : session.getResources()->getGroups())
            groups << (group->getName().isEmpty() ? QStringLiteral("?") : group->getName());
        if (!groups.isEmpty())
            parts << groups.join(QStringLiteral(", "));
    }
    QStringList professors;
    for (const Professor* professor : session.getResources()->getProfessors())
        professors << (professor->getName().isEmpty() ? QStringLiteral("?") : professor->getName());
    if (!professors.isEmpty())
        parts << professors.join(QStringLiteral(", "));
    if (const Room* room = session.getRoom())
        parts << QLatin1Char('[') + room->getName() + QLatin1Char(']');
    // Reached when there is no lecture text, group, professor or room. The id keeps the line from
    // being blank.
    if (parts.isEmpty())
        return appStrings()->fixSessionsPanelSessionLabel(session.id);
    return parts.join(QStringLiteral(" – "));
}

std::pair<double, double> FixSessionsModel::gridSpanMinutes(TimeCollection* timeCollection) const
{
    std::vector<TimeCollection*> collections;
    // Takes each schedule once and ignores null, so sessions without a bell schedule do not affect
    // the span.
    const auto consider = [&](TimeCollection* collection) {
        if (collection && std::find(collections.begin(), collections.end(), collection) == collections.end())
            collections.push_back(collection);
    };
    consider(timeCollection);
    // Placed sessions may follow other bell schedules than the grid's, and the span must cover
    // those too or their boxes would fall outside it.
    for (const Session* session : m_placedSessions)
        consider(timeCollectionOf(*session));
    std::optional<int> start;
    std::optional<int> end;
    for (const TimeCollection* collection : collections) {
        const auto slots = collection->getTimeSlotsForDay(0);
        if (slots.empty())
            continue;
        // The span runs from the earliest start to the latest end: schedules of 480 to 780 and 510
        // to 840 minutes give {840, 480}. value_or seeds the comparison with the schedule's own
        // value. Day 0 stands for the whole week, and its slots must be in time order, as only the
        // first and last are read.
        start = std::min(start.value_or(slots.front()->getStartMinutes()), slots.front()->getStartMinutes());
        end = std::max(end.value_or(slots.back()->getEndMinutes()), slots.back()->getEndMinutes());
    }
    if (start && end && *end > *start)
        return {*end, *start};
    // Without a usable start and end, the height is the sum of the slot durations, counted from 0:
    // three slots of 45 minutes give {135, 0}. A null schedule gives {0, 0}.
    double sum = 0;
    if (timeCollection) {
        for (const KTInterval* slot : timeCollection->getTimeSlotsForDay(0))
            sum += slot->getDurationMinutes();
    }
    return {sum, 0};
}

double FixSessionsModel::leadInMinutes(TimeCollection* timeCollection, double gridStart) const
{
    if (!timeCollection)
        return 0;
    const auto slots = timeCollection->getTimeSlotsForDay(0);
    if (slots.empty())
        return 0;
    // The gap between the top of the grid and the first slot of this schedule: with a grid start
    // of 480 and a first slot at 510 it is 30. A schedule that begins at or before the grid start
    // gets 0, never a negative offset.
    const double leadIn = slots.front()->getStartMinutes() - gridStart;
    return leadIn > 0 ? leadIn : 0;
}

// ---- The session menu ----

FixSessionsModel::MenuFlags FixSessionsModel::menuFlags(Session& session) const
{
    MenuFlags flags;
    flags.isFixed = session.getStatus() == SessionStatus::fixed;
    flags.isLocked = session.getStatus() == SessionStatus::locked;
    const KTObject* lecture = session.getLecture();
    for (const Session* other : m_placedSessions) {
        // A second pinned session of the same lecture on the same day counts as a conflict even
        // when the times do not overlap. Without a lecture this test finds nothing, and only the
        // visual check below decides.
        if (!lecture || other->id == session.id || !isPinned(other->getStatus()) || other->day != session.day)
            continue;
        const KTObject* otherLecture = other->getLecture();
        // The same lecture may be represented by two objects, so id and class name are compared as
        // well. The id alone would not do, as lectures of different classes may carry the same
        // number.
        if (otherLecture
            && (otherLecture == lecture
                || (otherLecture->id == lecture->id && otherLecture->className() == lecture->className()))) {
            flags.hasConflict = true;
            break;
        }
    }
    // Asked only when still needed, since this check can walk every session of the school.
    if (!flags.hasConflict)
        flags.hasConflict = _hasVisualConflict(session);
    return flags;
}

QStringList FixSessionsModel::menuEntries(const Session& session, const MenuFlags& flags)
{
    QStringList entries;
    // Fixing is offered only for a placed session without conflicts. A fixed session gets "unfix",
    // "free", "divider" and "properties", while a locked one is left with the last two.
    if (!flags.isFixed && !flags.isLocked && session.isScheduled() && !flags.hasConflict)
        entries << QStringLiteral("fix");
    if (flags.isFixed)
        entries << QStringLiteral("unfix");
    if (!flags.isLocked)
        entries << QStringLiteral("free");
    entries << QStringLiteral("divider") << QStringLiteral("properties");
    return entries;
}

}  // namespace kt
