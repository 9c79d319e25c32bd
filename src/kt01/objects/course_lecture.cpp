/*
 * Keeps a course lecture and its group lectures in step. The course lecture stores id texts for
 * its group lectures, rooms and relations, and looks the objects up through its course and school
 * when they are needed. A change of load or split first stores the new split, then frees and
 * resizes the sessions of the group lectures, then notifies. Name, alias and colour changes also
 * travel through groupLectures(), which may repair the id list on the way. That list and its
 * optional count table have to change together. Without a course or school the lookups find
 * nothing, and a change stays on the course lecture.
 */
#include "kt01/objects/course_lecture.h"

#include <algorithm>
#include <numeric>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/exceptions/validation_exception.h"
#include "kt01/objects/course.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

// Whether a change of the group-lecture ids gets its log line: not while the school is being
// read, which makes the Lunch and Break lectures of every group, and whose three formatted lines
// a group cost more than making its lectures.
bool logsRegistryChanges(const School* school)
{
    // A lecture that reaches no school counts as not loading, so its changes are logged.
    return !school || !school->isLoading();
}

QString listText(const QStringList& ids)
{
    return QStringLiteral("[%1]").arg(ids.join(QStringLiteral(", ")));
}

// A split of 2 and 1 becomes "[2, 1]", an empty one "[]".
QString lengthsText(const std::vector<int>& lengths)
{
    QStringList texts;
    for (int length : lengths)
        texts.append(QString::number(length));
    return listText(texts);
}

// An empty split sums to 0 and so agrees with a weekly load of 0.
int sumOf(const std::vector<int>& lengths)
{
    return std::accumulate(lengths.begin(), lengths.end(), 0);
}

// Cuts or extends the group lecture's sessions to the split and gives them its lengths.
void reshapeSessions(GroupLecture& lecture, const std::vector<int>& lengths)
{
    // With 3 sessions held and the split {2, 1}, wanted is 2 and one session goes from the end;
    // with {1, 1, 1, 1} one is created. Sessions at the front are kept and only get new lengths.
    const int wanted = static_cast<int>(lengths.size());
    const int held = static_cast<int>(lecture.sessionIDs().size());
    for (int i = wanted; i < held; ++i)
        lecture.deleteLastSession();
    if (wanted > held)
        lecture.createAdditionalSessions(wanted - held);
    // Fetched after the cut or extension: pointers taken earlier could name deleted sessions and
    // would miss the new ones.
    const std::vector<Session*> sessions = lecture.sessions();
    // The second bound ends the loop if sessions() returns fewer entries than the split has
    // lengths.
    for (std::size_t i = 0; i < lengths.size() && i < sessions.size(); ++i) {
        Session* session = sessions[i];
        const int length = lengths[i];
        // A multi session takes its length through setLength, and only a positive one; a length of
        // 0 leaves it as it was.
        if (auto* multi = dynamic_cast<MultiLectureSession*>(session)) {
            if (length > 0)
                multi->setLength(length);
        } else {
            // This writes the field directly, so the listeners have to be told in a separate call.
            session->duration = length;
            session->notifyListeners();
        }
        LoggingSystem::logInfo(
            QStringLiteral("  Session %1 duration updated to %2").arg(QString::number(session->id)).arg(length));
    }
}

// The sessions are detached, taken off the grid and stripped of their rooms before reshapeSessions
// runs, so those it deletes no longer hold a place or a tie to another lecture. An exception part
// way leaves the finished steps in effect.
void synchronizeGroupLecture(GroupLecture& lecture, const std::vector<int>& lengths)
{
    LoggingSystem::logInfo(QStringLiteral("Processing GroupLecture %1 (%2)").arg(lecture.id).arg(lecture.name()));
    // Synchronisations with other lectures end here.
    lecture.desyncAllSessions();
    for (Session* session : lecture.sessions()) {
        session->setLocation(-1, -1);
        session->setStatus(SessionStatus::free);
    }
    lecture.notifyListeners();
    lecture.freeAllRoomAssignments();
    reshapeSessions(lecture, lengths);
    LoggingSystem::logInfo(
        QStringLiteral("GroupLecture %1: Synchronized distribution (%2 sessions)").arg(lecture.id).arg(lengths.size()));
}

}  // namespace

// The other fields start from their defaults in the class: a load of 1 with the matching split
// {1}, a random timetable colour and a new wish grid.
CourseLecture::CourseLecture(QString name)
    : Lecture(std::move(name))
{
}

CourseLecture::~CourseLecture() = default;

void CourseLecture::initialiseWeeklyLoad(int sessions)
{
    // A load of 3 gives the split {1, 1, 1}. Group lectures are not resynchronised and listeners
    // are not notified, unlike in setSessionsPerWeek.
    m_sessionsPerWeek = sessions;
    // A lecture without weekly sessions has an empty split, which SessionDistributor names apart.
    m_distribution = sessions > 0 ? SessionDistributor(std::vector<int>(static_cast<std::size_t>(sessions), 1))
                                  : SessionDistributor::forNoWeeklySessions();
}

SessionDistributor CourseLecture::defaultDistribution() const
{
    // Also keeps a negative load away from the cast below, which would turn it into a huge length.
    if (m_sessionsPerWeek <= 0)
        return SessionDistributor::forNoWeeklySessions();
    return SessionDistributor(std::vector<int>(static_cast<std::size_t>(m_sessionsPerWeek), 1));
}

// ---- Weekly load and distribution ----

void CourseLecture::setSessionsPerWeek(int sessions)
{
    // Throws before anything is stored, so a refused count leaves the lecture as it was. Without a
    // time collection only the lower limit is tested.
    checkSessionsPerWeek(sessions, getTimeCollection());
    // The split is compared too, because updateDistribution can store one with another sum. A load
    // of 4 with {2, 2} returns here when set to 4 again; a load of 4 with {2, 1} goes on and is
    // reset.
    if (sessions == m_sessionsPerWeek && sumOf(getDistribution()) == sessions)
        return;
    // A copy is needed, since getDistribution() returns a reference into the distributor that is
    // replaced below.
    const std::vector<int> oldLengths = getDistribution();
    m_sessionsPerWeek = sessions;
    // Needs the new count in place. Going from 4 to 5 turns {2, 2} into five one-slot sessions,
    // while a split that already sums to the new count is kept.
    updateDistributionIfNeeded();
    synchronizeDistributionToGroups(oldLengths);
    notifyListeners();
}

void CourseLecture::updateDistributionIfNeeded()
{
    // An empty split sums to 0 and would pass the sum test for a load of 0; the first test makes
    // sure it is replaced by the form made for no weekly sessions.
    if (m_distribution.isEmpty() || sumOf(getDistribution()) != m_sessionsPerWeek)
        m_distribution = defaultDistribution();
}

void CourseLecture::setSessionDistributor(const SessionDistributor& distributor)
{
    // Without this return an equal split would still take the group lectures' sessions off the
    // grid and free their rooms.
    if (distributor == m_distribution)
        return;
    const std::vector<int> oldLengths = getDistribution();
    m_distribution = distributor;
    synchronizeDistributionToGroups(oldLengths);
    notifyListeners();
}

void CourseLecture::updateDistribution(const std::vector<int>& lengths)
{
    const std::vector<int> oldLengths = getDistribution();
    // An equal split is not skipped here, so the group lectures are freed and reshaped even then.
    // If the constructor refuses the lengths, the old split stays, because the assignment has not
    // happened yet.
    m_distribution = SessionDistributor(lengths);
    synchronizeDistributionToGroups(oldLengths);
    notifyListeners();
}

void CourseLecture::checkSessionsPerWeek(int sessions, const TimeCollection* collection)
{
    if (sessions < 0)
        throw ArgumentError(QStringLiteral("Sessions per week must be at least 0, got: %1").arg(sessions));
    if (collection) {
        const int available = collection->getWeekTotalSlots();
        // A collection that reports 0 slots sets no upper limit.
        if (available > 0 && sessions > available)
            throw ArgumentError(
                QStringLiteral("Sessions per week (%1) exceeds available slots (%2)").arg(sessions).arg(available));
    }
}

void CourseLecture::checkDistribution(const std::vector<int>& lengths, int sessions)
{
    // An empty split is refused even for a count of 0, where its sum would match.
    if (lengths.empty())
        throw ValidationException(
            QStringLiteral("Distribution cannot be empty when sessionsPerWeek is %1").arg(sessions));
    const int sum = sumOf(lengths);
    if (sum != sessions)
        throw ValidationException(
            QStringLiteral("Distribution sum (%1) must equal sessions per week (%2)").arg(sum).arg(sessions));
}

void CourseLecture::validateDistribution() const
{
    checkDistribution(getDistribution(), m_sessionsPerWeek);
}

void CourseLecture::synchronizeDistributionToGroups(const std::vector<int>& oldLengths)
{
    // The old lengths serve only this log line; the group lectures are brought to the current
    // split whatever stood before.
    LoggingSystem::logInfo(QStringLiteral("CourseLecture %1: Synchronizing distribution change from %2 to %3")
                               .arg(QString::number(id), lengthsText(oldLengths), lengthsText(getDistribution())));
    const std::vector<GroupLecture*> lectures = groupLectures();
    LoggingSystem::logInfo(
        QStringLiteral("CourseLecture %1: Found %2 GroupLectures to synchronize").arg(id).arg(lectures.size()));
    // Copied so that each lecture gets the same lengths, even if a listener notified during the
    // loop changes the split.
    const std::vector<int> lengths = getDistribution();
    for (GroupLecture* lecture : lectures) {
        // Caught for each lecture separately, so that one failure does not keep the later ones
        // from being synchronised. The caller does not learn of it; it is only logged.
        try {
            synchronizeGroupLecture(*lecture, lengths);
        } catch (const std::exception& error) {
            LoggingSystem::logError(QStringLiteral("Failed to synchronize distribution for GroupLecture %1: %2")
                                        .arg(QString::number(lecture->id), errorText(error)));
        }
    }
}

// ---- Course and time ----

void CourseLecture::setCourse(Course* course)
{
    // With null, only the course pointer changes: the time collection id and the binding of the
    // wish grid stay as they were.
    m_course = course;
    if (course) {
        TimeCollection* collection = course->getTimeCollection();
        // A course without a collection clears timeCollectionID but leaves the wish grid bound as
        // before. This call notifies too, so listeners hear twice when a course is set.
        setTimeCollection(collection);
        if (m_wisher && collection)
            m_wisher->setTimeCollection(collection);
    }
    notifyListeners();
}

School* CourseLecture::getSchool() const
{
    return m_course ? m_course->getSchool() : nullptr;
}

std::vector<StudentGroup*> CourseLecture::getCourseGroups() const
{
    return m_course ? m_course->studentGroups() : std::vector<StudentGroup*>{};
}

void CourseLecture::setTimeCollection(TimeCollection* collection)
{
    // Only the id text is kept, not the pointer; getTimeCollection falls back on it when the
    // course has no collection.
    timeCollectionID = collection ? std::optional(idText(collection->id)) : std::nullopt;
    notifyListeners();
}

bool CourseLecture::canReachSchool(const QString& what, bool warnWithoutCourse) const
{
    // The flag governs only the warning for a missing course. A missing school is reported
    // whatever the caller passed, unless the course is loading.
    if (!m_course) {
        if (warnWithoutCourse)
            LoggingSystem::logWarning(
                QStringLiteral("CourseLecture %1: Cannot access %2 - course reference is null").arg(id).arg(what));
        return false;
    }
    if (!m_course->getSchool()) {
        if (!m_course->isLoading())
            LoggingSystem::logWarning(
                QStringLiteral("CourseLecture %1: Cannot access %2 - course.school reference is null")
                    .arg(id)
                    .arg(what));
        return false;
    }
    return true;
}

TimeCollection* CourseLecture::getTimeCollection() const
{
    if (!m_course)
        return nullptr;
    // The course's own collection wins over the stored id, even when the two differ.
    if (TimeCollection* collection = m_course->getTimeCollection())
        return collection;
    if (!timeCollectionID || !canReachSchool(QStringLiteral("time collection"), false))
        return nullptr;
    return m_course->getSchool()->findTimeCollectionById(idFromText(*timeCollectionID));
}

QString CourseLecture::getDescription() const
{
    // Both texts go into one arg call, so a "%2" inside a course name is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2").arg(m_course ? m_course->name() : QStringLiteral("?"), name());
}

// ---- Names ----

void CourseLecture::setName(const QString& name)
{
    KTObject::setName(name);
    for (GroupLecture* lecture : groupLectures())
        lecture->setName(name);
}

void CourseLecture::setAlias(const std::optional<QString>& alias)
{
    KTObject::setAlias(alias);
    for (GroupLecture* lecture : groupLectures()) {
        if (lecture->getAlias() != alias)
            lecture->setAlias(alias);
    }
}

// ---- Colour and wishes ----

void CourseLecture::setColor(const KTColor& color)
{
    // Stored first, because the listeners called below may read it.
    m_color = color;
    notifyListeners();
    // Group lectures and their sessions draw with this colour.
    for (GroupLecture* lecture : groupLectures()) {
        lecture->notifyListeners();
        for (Session* session : lecture->sessions())
            session->notifyListeners();
    }
}

void CourseLecture::setWisher(std::unique_ptr<Wisher> wisher)
{
    // The former grid is destroyed here, so pointers obtained from getWisher() earlier become
    // invalid. Null is accepted and leaves the lecture without a grid.
    m_wisher = std::move(wisher);
    const School* school = getSchool();
    // A school can only come from the course, so a non-null school also means that m_course may be
    // used below.
    if (m_wisher && school && !school->isLoading()) {
        if (TimeCollection* collection = m_course->getTimeCollection())
            m_wisher->setTimeCollection(collection);
    }
    notifyListeners();
}

// ---- Group lectures ----

QString CourseLecture::registryPrefix() const
{
    return QStringLiteral("CourseLecture %1 (%2)").arg(QString::number(id), name());
}

std::vector<GroupLecture*> CourseLecture::resolveGroupLectures() const
{
    // The lecture's own groups hold its group lectures: they are searched before the school's,
    // which every check asks of every lecture.
    const School* school = getSchool();
    // Course and school are used without a null test, so callers must first have had a true answer
    // from canReachSchool.
    const std::vector<StudentGroup*> ownGroups = m_course->studentGroups();
    return id_lists::resolve<GroupLecture>(m_groupLectureIDs, [school, &ownGroups](const QString& groupLectureId) {
        const qint64 number = idFromText(groupLectureId);
        // The first group that knows the number ends the search; only a miss in all of them
        // reaches the school's lookup.
        for (const StudentGroup* group : ownGroups) {
            if (GroupLecture* lecture = group->getLecture(number))
                return lecture;
        }
        return school->findGroupLectureById(idText(number));
    });
}

std::vector<GroupLecture*> CourseLecture::groupLectures()
{
    if (!m_course || !canReachSchool(QStringLiteral("group lectures"), false))
        return {};
    std::vector<GroupLecture*> found = resolveGroupLectures();
    // Only the groups the lecture belongs in hold a group lecture of it: a course with a
    // diversification group is no lost entry, and rebuilding walks the whole school.
    const auto groups = m_course->studentGroups();
    // In a course of 4 groups of which the lecture belongs in 3, groupCount is 3, and 3 found
    // lectures make the list complete.
    const auto groupCount = static_cast<std::size_t>(std::count_if(groups.begin(), groups.end(),
        [this](const StudentGroup* group) { return Course::lectureBelongsInGroup(*this, *group); }));
    // Only a shortage starts the rebuild; finding more than expected is accepted as it is.
    if (groupCount == 0 || found.size() >= groupCount)
        return found;
    LoggingSystem::logInfo(
        QStringLiteral("%1: Self-healing _groupLectureIDs - found %2/%3 GroupLectures. Rebuilding list...")
            .arg(registryPrefix())
            .arg(found.size())
            .arg(groupCount));
    QStringList rebuilt;
    // The school's lectures are asked which of them teach this one, so the rebuilt list does not
    // depend on the stored ids.
    for (const GroupLecture* lecture : getSchool()->getGroupLectures()) {
        if (lecture->teaches(*this))
            rebuilt.append(idText(lecture->id));
    }
    // Only the lengths are compared. With 3 groups, 2 ids stored and 2 lectures in the school, the
    // stored list stays and the found lectures are returned, so a group still lacking its lecture
    // causes no rewrite.
    if (rebuilt.size() == m_groupLectureIDs.size())
        return found;
    LoggingSystem::logInfo(QStringLiteral("%1: Rebuilt _groupLectureIDs from %2 to %3 entries")
                               .arg(registryPrefix())
                               .arg(m_groupLectureIDs.size())
                               .arg(rebuilt.size()));
    // Resets the count table with the list. Listeners are not notified of this repair.
    setGroupLectureIDs(rebuilt);
    return resolveGroupLectures();
}

bool CourseLecture::addGroupLectureID(const QString& groupLectureId)
{
    if (occurrences(groupLectureId) > 0) {
        LoggingSystem::logInfo(QStringLiteral("CourseLecture %1: GroupLecture %2 already registered")
                                   .arg(QString::number(id), groupLectureId));
        return false;
    }
    // The shared append keeps the list and the count table in step; the presence test above is
    // what keeps an id from being added twice here.
    appendInitialGroupLectureID(groupLectureId);
    if (logsRegistryChanges(getSchool()))
        LoggingSystem::logInfo(QStringLiteral("%1): Registered GroupLecture %2 (total: %3)")
                                   .arg(registryPrefix(), groupLectureId, QString::number(m_groupLectureIDs.size())));
    notifyListeners();
    return true;
}

bool CourseLecture::removeGroupLectureID(const QString& groupLectureId)
{
    const qsizetype count = occurrences(groupLectureId);
    if (count == 0) {
        if (logsRegistryChanges(getSchool()))
            LoggingSystem::logInfo(
                QStringLiteral("%1): GroupLecture %2 not found in list").arg(registryPrefix(), groupLectureId));
        return false;
    }
    // The first occurrence goes. An id that stands once is looked for from the end, where the
    // entry of a group lecture being made stands, so that making one costs constant time.
    const qsizetype at =
        count == 1 ? m_groupLectureIDs.lastIndexOf(groupLectureId) : m_groupLectureIDs.indexOf(groupLectureId);
    m_groupLectureIDs.removeAt(at);
    if (m_groupLectureCountsKept) {
        const auto counted = m_groupLectureCounts.find(groupLectureId);
        // The non-zero count came from this same table, so the entry exists. An id listed twice
        // drops from 2 to 1 and stays; at 0 the entry is erased, so the table holds only listed
        // ids.
        if (--*counted == 0)
            m_groupLectureCounts.erase(counted);
    }
    if (logsRegistryChanges(getSchool()))
        LoggingSystem::logInfo(QStringLiteral("%1): Removed GroupLecture %2 (total: %3)")
                                   .arg(registryPrefix(), groupLectureId, QString::number(m_groupLectureIDs.size())));
    notifyListeners();
    return true;
}

void CourseLecture::clearGroupLectureIDs()
{
    // The setter does not notify, so that follows here, even if the list was already empty.
    setGroupLectureIDs({});
    notifyListeners();
}

int CourseLecture::retainGroupLectureIDs(const QSet<qint64>& existing)
{
    const auto names = [&existing](const QString& groupLectureId) {
        const std::optional<qint64> id = model_json::idNamedBy(groupLectureId);
        return id && existing.contains(*id);
    };
    const auto removed =
        m_groupLectureIDs.removeIf([&](const QString& groupLectureId) { return !names(groupLectureId); });
    if (removed > 0 && m_groupLectureCountsKept) {
        // A dropped id has lost all its occurrences in the list, so its whole entry goes; the
        // counts of the kept ids remain right.
        m_groupLectureCounts.removeIf([&](QHash<QString, int>::iterator entry) { return !names(entry.key()); });
        notifyListeners();
    }
    return static_cast<int>(removed);
}

void CourseLecture::setGroupLectureIDs(QStringList ids)
{
    m_groupLectureIDs = std::move(ids);
    // The old counts describe the old list. Clearing the flag as well lets the call below count
    // afresh when the new list is long enough.
    m_groupLectureCounts.clear();
    m_groupLectureCountsKept = false;
    countGroupLectureIDsWhenLong();
}

qsizetype CourseLecture::occurrences(const QString& groupLectureId) const
{
    // An id without an entry yields 0 from the table, the same answer as counting in the list.
    return m_groupLectureCountsKept ? m_groupLectureCounts.value(groupLectureId)
                                    : m_groupLectureIDs.count(groupLectureId);
}

void CourseLecture::countGroupLectureIDsWhenLong()
{
    // A list of 16 ids is still searched directly; the 17th starts the table. Once started, it is
    // kept even if removals shorten the list again, until setGroupLectureIDs resets it.
    if (m_groupLectureCountsKept || m_groupLectureIDs.size() <= kUncountedGroupLectureIDs)
        return;
    // The const view keeps the loop from detaching the implicitly shared list. A new id starts at
    // 0 in the table before it is raised.
    for (const QString& groupLectureId : std::as_const(m_groupLectureIDs))
        ++m_groupLectureCounts[groupLectureId];
    m_groupLectureCountsKept = true;
}

GroupLecture* CourseSimpleLecture::getNewGroupLecture(StudentGroup& group)
{
    auto lecture = std::make_unique<GroupSimpleLecture>(name());
    lecture->setCourseLectureID(idText(id));
    // Registered before the group takes the lecture over, because the pointer is empty after the
    // move below. Several lectures in the making can each have their "0" entry at once.
    appendInitialGroupLectureID(idText(lecture->id));
    if (logsRegistryChanges(getSchool()))
        LoggingSystem::logInfo(QStringLiteral("%1): New GroupLecture for group \"%2\" (total: %3)")
                                   .arg(registryPrefix(), group.name(), QString::number(groupLectureIDs().size())));
    // Ownership passes to the group; the caller gets only the pointer that the group returns.
    return group.addLecture(std::move(lecture));
}

void CourseLecture::appendInitialGroupLectureID(const QString& groupLectureId)
{
    m_groupLectureIDs.append(groupLectureId);
    // Either the one id is added to the counts or the whole list is counted, which already
    // includes the new id. Doing both would count it twice.
    if (m_groupLectureCountsKept)
        ++m_groupLectureCounts[groupLectureId];
    else
        countGroupLectureIDsWhenLong();
}

// ---- Rooms ----

std::vector<Room*> CourseLecture::rooms() const
{
    if (!canReachSchool(QStringLiteral("rooms"), true))
        return {};
    const School* school = getSchool();
    return id_lists::resolve<Room>(
        m_roomIDs, [school](const QString& roomId) { return school->findRoomById(idFromText(roomId)); });
}

bool CourseLecture::addRoomID(const QString& roomId)
{
    // An id already listed returns false and notifies no one.
    if (!id_lists::appendOnce(m_roomIDs, roomId))
        return false;
    notifyListeners();
    return true;
}

bool CourseLecture::removeRoomID(const QString& roomId)
{
    if (!m_roomIDs.removeOne(roomId))
        return false;
    notifyListeners();
    return true;
}

void CourseLecture::assignRoom(Room& room)
{
    // A second room is ignored without a message while one is listed; to replace it, the first has
    // to be removed before.
    if (m_roomIDs.isEmpty())
        addRoomID(idText(room.id));
}

void CourseLecture::removeRoom(Room& room)
{
    removeRoomID(idText(room.id));
}

std::vector<RoomAssignment> CourseLecture::getEnhancedRoomAssignments() const
{
    return ownRoomAssignments(rooms(), RoomAssignmentSource::courseLecture);
}

// ---- Relations ----

void CourseLecture::addRelation(const KTObject& relation)
{
    if (id_lists::appendOnce(relationIDs, idText(relation.id)))
        notifyListeners();
}

void CourseLecture::deleteRelation(const KTObject& relation)
{
    relationIDs.removeOne(idText(relation.id));
    // Listeners are told even when the id was not listed, unlike in removeRoomID.
    notifyListeners();
}

std::vector<LectureRelation*> CourseLecture::getRelations() const
{
    if (!canReachSchool(QStringLiteral("relations"), true))
        return {};
    const School* school = getSchool();
    // Relation ids go to the school as text, whereas room ids are turned into numbers first.
    return id_lists::resolve<LectureRelation>(
        relationIDs, [school](const QString& relationId) { return school->findRelationById(relationId); });
}

void CourseLecture::releaseResources()
{
    // The setter is used so that the count table is emptied with the list. Only ids are dropped
    // here, before the base release; the objects they name are not touched.
    setGroupLectureIDs({});
    m_roomIDs.clear();
    relationIDs.clear();
    Lecture::releaseResources();
}

}  // namespace kt
