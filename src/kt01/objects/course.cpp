/*
 * Owns the lectures and groups of a course and keeps them crossed: addGroup and addLecture create
 * the missing group lectures that join the two, and deleting either side discards those group
 * lectures first. Adding needs a School and returns null without one. Removed objects pass to
 * retire(), because the delete events still point at them. The time grid is held as an id and
 * resolved through the School; Lunch and Break are created and resized to match it. While the
 * course is loading, adding and deleting send no create or delete events.
 */
#include "kt01/objects/course.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/name_order.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/kt_color.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

bool hasGroupLectureFor(const StudentGroup& group, const CourseLecture& lecture)
{
    // Group lectures name their course lecture by id as text, hence the conversion. This test
    // keeps a second group lecture from being made for the same pair.
    const QString lectureId = idText(lecture.id);
    const std::vector<GroupLecture*> lectures = group.getLectures();
    return std::any_of(lectures.begin(), lectures.end(),
        [&](const GroupLecture* held) { return held->getCourseLectureID() == lectureId; });
}

}  // namespace

Course::Course(QString name)
    : KTObject(std::move(name))
{
}

Course::~Course() = default;

KTObject* Course::getParentKTObject() const
{
    return m_school;
}

// ---- School and time ----

void Course::setSchool(School* school)
{
    // Stored first, because resolving the grid and creating Lunch and Break below both go through
    // m_school.
    m_school = school;
    schoolID = school ? std::optional(idText(school->id)) : std::nullopt;
    // A grid id the course already carries is kept; only a course without one takes over the
    // School's grid.
    if (school && !timeCollectionID && school->getTimeCollection())
        setTimeCollection(school->getTimeCollection());
    createLunchBreak();
    notifyListeners();
}

TimeCollection* Course::getTimeCollection() const
{
    if (!timeCollectionID)
        return nullptr;
    // A grid id can be set before a School is attached; until then it resolves to null with a
    // warning.
    if (!m_school) {
        LoggingSystem::logWarning(
            QStringLiteral("Course %1: Cannot access time collection - school reference is null").arg(id));
        return nullptr;
    }
    return m_school->findTimeCollectionById(idFromText(*timeCollectionID));
}

void Course::setTimeCollection(TimeCollection* collection)
{
    // The id is written before anything else because timeChanged() and createLunchBreak() read the
    // grid back through it. A null collection clears the id and is passed on to the lectures as
    // well.
    timeCollectionID = collection ? std::optional(idText(collection->id)) : std::nullopt;
    for (const auto& lecture : m_courseLectures)
        lecture->setTimeCollection(collection);
    // The flag follows from comparing ids with the School's master grid. Without a School or a
    // collection it keeps its former value.
    if (m_school && collection) {
        const TimeCollection* master = m_school->getTimeCollection();
        schoolTime = master && master->id == collection->id;
    }
    // Existing Lunch and Break lectures are resized here; createLunchBreak() then adds those still
    // lacking, with counts from the same grid.
    timeChanged();
    createLunchBreak();
    notifyListeners();
}

void Course::setSchoolTime()
{
    // Without a School only this flag changes; grid and sessions stay as they are.
    schoolTime = true;
    if (!m_school)
        return;
    TimeCollection* master = m_school->getTimeCollection();
    const TimeCollection* current = getTimeCollection();
    const std::optional<qint64> currentId = current ? std::optional(current->id) : std::nullopt;
    const std::optional<qint64> masterId = master ? std::optional(master->id) : std::nullopt;
    // Compared before the switch, while getTimeCollection() still gives the old grid. Going from
    // grid 3 to master 5 frees the sessions; going from 5 to 5 leaves their status alone, and so
    // does having no grid on either side.
    if (currentId != masterId)
        unFixSessions();
    setTimeCollection(master);
    notifyListeners();
}

void Course::timeChanged()
{
    TimeCollection* collection = getTimeCollection();
    CourseLecture* lunch = getLecture(CourseLecture::kLunchId);
    CourseLecture* pause = getLecture(CourseLecture::kBreakId);
    // While loading, the two special lectures receive the grid but keep their session counts, and
    // no listener is told.
    if (isLoading()) {
        for (CourseLecture* special : {pause, lunch}) {
            if (special && collection)
                special->setTimeCollection(collection);
        }
        return;
    }
    if (collection) {
        const auto setCount = [](CourseLecture* special, int count) {
            if (!special)
                return;
            // The weekly load and numSessions are two separate values and are kept equal here, as
            // in createSpecialLecture().
            special->setSessionsPerWeek(count);
            special->numSessions = count;
        };
        // Lunch takes one session per day and Break one per slot of the week: 5 days of 6 slots
        // give 5 and 30.
        setCount(lunch, collection->getDays());
        setCount(pause, collection->getWeekTotalSlots());
    }
    notifyListeners();
}

void Course::unFixSessions()
{
    // Every session of every group becomes free whatever its status was, those of Lunch and Break
    // included.
    for (const auto& group : m_studentGroups) {
        for (const GroupLecture* lecture : group->getLectures()) {
            for (Session* session : lecture->sessions())
                session->setStatus(SessionStatus::free);
        }
    }
}

void Course::setLocalizedBreakLunchNames(const QString& breakName, const QString& lunchName)
{
    // The name is held twice, by the course lecture and by each group's lecture made from it;
    // changing only one would leave the old text in the other.
    if (CourseLecture* pause = getLecture(CourseLecture::kBreakId))
        pause->storeNameQuietly(breakName);
    if (CourseLecture* lunch = getLecture(CourseLecture::kLunchId))
        lunch->storeNameQuietly(lunchName);
    const QString breakId = idText(CourseLecture::kBreakId);
    const QString lunchId = idText(CourseLecture::kLunchId);
    for (const auto& group : m_studentGroups) {
        for (GroupLecture* lecture : group->getLectures()) {
            if (lecture->getCourseLectureID() == breakId)
                lecture->setName(breakName);
            else if (lecture->getCourseLectureID() == lunchId)
                lecture->setName(lunchName);
        }
    }
}

void Course::createLunchBreak()
{
    TimeCollection* collection = m_school ? getTimeCollection() : nullptr;
    if (!collection)
        return;
    // Looking the lecture up by its fixed id lets setSchool() and setTimeCollection() both come
    // through here without making a second Lunch.
    if (m_school->generateLunchSessions && !hasLecture(CourseLecture::kLunchId))
        createSpecialLecture(
            CourseLecture::kLunchId, QStringLiteral("Lunch"), QStringLiteral("#424242"), collection->getDays());
    if (m_school->generateBreakSessions && !hasLecture(CourseLecture::kBreakId))
        createSpecialLecture(CourseLecture::kBreakId, QStringLiteral("Break"), QStringLiteral("#BDBDBD"),
            collection->getWeekTotalSlots());
    // Listeners are told even when both lectures existed already, but not when there is no grid.
    notifyListeners();
}

void Course::createSpecialLecture(qint64 lectureId, const QString& name, const QString& colorHex, int weeklySessions)
{
    // Does not go through addLecture(): the fixed id is not registered with the School, the list
    // is not sorted, and no group lectures are made at this point.
    auto lecture = std::make_unique<CourseSimpleLecture>(name);
    lecture->id = lectureId;
    lecture->setColor(KTColor::fromHex(colorHex));
    lecture->initialiseWeeklyLoad(weeklySessions);
    lecture->numSessions = weeklySessions;
    // The plain pointer is taken before the move, which leaves `lecture` empty.
    CourseLecture* stored = lecture.get();
    m_courseLectures.push_back(std::move(lecture));
    stored->setCourse(this);
    stored->setTimeCollection(getTimeCollection());
}

// ---- Lectures and groups ----

std::vector<CourseLecture*> Course::courseLectures() const
{
    // The result is a separate list of non-owning pointers, so a caller can go on walking it while
    // the course's own list changes.
    return pointersOf(m_courseLectures);
}

std::vector<StudentGroup*> Course::studentGroups() const
{
    return pointersOf(m_studentGroups);
}

CourseLecture* Course::getLecture(qint64 lectureId) const
{
    return findOwnedById(m_courseLectures, lectureId);
}

int Course::getNumLectures() const
{
    // Lectures with negative ids, Lunch and Break, are left out here, whereas getNumSessions()
    // includes them.
    return static_cast<int>(std::count_if(
        m_courseLectures.begin(), m_courseLectures.end(), [](const auto& lecture) { return lecture->id >= 0; }));
}

int Course::getNumSessions() const
{
    int sessions = 0;
    // Each lecture counts once, not once per group: weekly loads of 3 and 4 give 7 with one group
    // or with five.
    for (const auto& lecture : m_courseLectures)
        sessions += lecture->sessionsPerWeek();
    return sessions;
}

std::vector<Session*> Course::getSessions() const
{
    // A failure in any group gives an empty list, not the part collected so far. A session reached
    // through several groups is returned once.
    try {
        std::vector<Session*> sessions;
        for (const auto& group : m_studentGroups) {
            const std::vector<Session*> own = group->getSessions();
            sessions.insert(sessions.end(), own.begin(), own.end());
        }
        return id_lists::uniqueById(sessions);
    } catch (const std::exception& error) {
        LoggingSystem::logError(
            QStringLiteral("Course %1: Error collecting sessions: %2").arg(name(), errorText(error)));
        return {};
    }
}

bool Course::lectureBelongsInGroup(const CourseLecture& lecture, const StudentGroup& group)
{
    // Non-lective lectures go into every group. Of the others, a diversification group takes only
    // the main diversification lectures and an ordinary group takes all but those.
    if (!lecture.isLective())
        return true;
    return group.isDiversification() ? lecture.isDiverMain() : !lecture.isDiverMain();
}

void Course::sortLectures()
{
    sortByNameKey(m_courseLectures);
}

void Course::sortGroups()
{
    sortByNameKey(m_studentGroups);
}

void Course::createGroupLecture(CourseLecture& lecture, StudentGroup& group)
{
    // Needs m_school, which addGroup() and addLecture() check before they get here. Exceptions are
    // left to the callers, which log them and go on with the next pair.
    GroupLecture* groupLecture = lecture.getNewGroupLecture(group);
    if (!groupLecture) {
        // The group refused it; the placeholder entry must not stay behind.
        lecture.removeGroupLectureID(QStringLiteral("0"));
        return;
    }
    // The order matters: the School takes the group lecture in, then the placeholder "0" in the
    // lecture's list gives way to the real id, and the sessions are generated last for a group
    // lecture that is already registered.
    m_school->addGroupLecture(*groupLecture);
    lecture.removeGroupLectureID(QStringLiteral("0"));
    lecture.addGroupLectureID(idText(groupLecture->id));
    m_school->generateSessionsForGroupLecture(*groupLecture);
}

void Course::reportCreated(KTObject& object, const QString& what)
{
    if (isLoading())
        return;
    // An exception while the event is handled is logged and does not undo the addition; the
    // listeners of course and School are still told.
    try {
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::create, &object});
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("Course %1: Error processing event for %2 %3: %4")
                                      .arg(name(), what, object.name(), errorText(error)));
    }
    notifyListeners();
    m_school->notifyListeners();
}

StudentGroup* Course::addGroup(std::unique_ptr<StudentGroup> group)
{
    // The course has taken ownership by now, so a group passed in without a School is destroyed on
    // return.
    if (!m_school)
        return nullptr;
    // On a name match the new group is dropped and the one already held is returned, so callers
    // must go on with the returned pointer and not with one kept from before the call.
    if (StudentGroup* existing = findByNameKey(m_studentGroups, group->name())) {
        LoggingSystem::logInfo(
            QStringLiteral("Course %1: Group \"%2\" already exists, returning existing").arg(name(), group->name()));
        return existing;
    }
    // Runs before the group enters the list, so an exception here leaves the course's list as it
    // was.
    m_school->registerStudentGroup(*group);
    StudentGroup* stored = group.get();
    m_studentGroups.push_back(std::move(group));
    stored->setSchool(m_school);
    stored->setCourse(this);
    stored->setImported(isImported());
    // Sorting moves the owning pointers, not the groups, so `stored` stays valid.
    sortGroups();
    addGroupLectures(*stored);
    try {
        // A failure here is logged only; the group stays in the course with its group lectures.
        m_school->applyLunchBreakConstraintsForGroup(*stored);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Course %1: Error applying constraints to group %2: %3")
                                    .arg(name(), stored->name(), errorText(error)));
    }
    reportCreated(*stored, QStringLiteral("group"));
    return stored;
}

void Course::addGroupLectures(StudentGroup& group)
{
    for (CourseLecture* lecture : courseLectures()) {
        if (!lectureBelongsInGroup(*lecture, group) || hasGroupLectureFor(group, *lecture))
            continue;
        // Caught for each lecture on its own, so one failure does not keep the group from getting
        // the rest.
        try {
            createGroupLecture(*lecture, group);
        } catch (const std::exception& error) {
            LoggingSystem::logError(QStringLiteral("Course %1: Failed to create GroupLecture for %2: %3")
                                        .arg(name(), lecture->name(), errorText(error)));
        }
    }
}

CourseLecture* Course::addLecture(std::unique_ptr<CourseLecture> lecture)
{
    if (!m_school)
        return nullptr;
    // Non-lective lectures skip the name check, so one may share its name with a lecture already
    // held.
    if (lecture->isLective()) {
        if (CourseLecture* existing = findByNameKey(m_courseLectures, lecture->name())) {
            LoggingSystem::logInfo(QStringLiteral("Course %1: Lecture \"%2\" already exists, returning existing")
                                       .arg(name(), lecture->name()));
            return existing;
        }
    }
    // An explicit id is registered too, so the counter never hands it out again.
    lecture->id = m_school->registerLectureId(lecture->id);
    CourseLecture* stored = lecture.get();
    m_courseLectures.push_back(std::move(lecture));
    stored->setCourse(this);
    stored->setTimeCollection(getTimeCollection());
    sortLectures();
    stored->setImported(isImported());
    // Comes after the course, grid and import mark are set, since group lectures and their
    // sessions are made from this lecture.
    addLectureToGroups(*stored);
    reportCreated(*stored, QStringLiteral("lecture"));
    return stored;
}

void Course::addLectureToGroups(CourseLecture& lecture)
{
    for (StudentGroup* group : studentGroups()) {
        if (!lectureBelongsInGroup(lecture, *group) || hasGroupLectureFor(*group, lecture))
            continue;
        // A failure in one group is logged and the remaining groups still get the lecture.
        try {
            createGroupLecture(lecture, *group);
        } catch (const std::exception& error) {
            LoggingSystem::logError(QStringLiteral("Course %1: Failed to create GroupLecture for %2 in group %3: %4")
                                        .arg(name(), lecture.name(), group->name(), errorText(error)));
        }
    }
}

QSet<QString> Course::removeGroupLecturesOf(CourseLecture& lecture)
{
    const QString lectureId = idText(lecture.id);
    QSet<QString> removedIds;
    for (StudentGroup* group : studentGroups()) {
        int removed = 0;
        for (GroupLecture* groupLecture : group->getLectures()) {
            if (groupLecture->getCourseLectureID() != lectureId)
                continue;
            // The id is noted before the group lecture is discarded. The returned set tells
            // removeStrayGroupLectures() which ids are already dealt with.
            removedIds.insert(idText(groupLecture->id));
            // With a School the removal goes through it; a course standing alone can only take the
            // lecture out of the group.
            if (m_school)
                m_school->discardGroupLecture(*groupLecture);
            else
                group->deleteLecture(*groupLecture);
            ++removed;
        }
        if (removed > 0) {
            LoggingSystem::logInfo(QStringLiteral("Course %1: Deleted %2 GroupLecture(s) from group %3")
                                       .arg(name(), QString::number(removed), group->name()));
        }
    }
    return removedIds;
}

void Course::removeStrayGroupLectures(const QStringList& groupLectureIds, const QSet<QString>& removedIds)
{
    for (const QString& groupLectureId : groupLectureIds) {
        // With listed ids 10, 11 and 12, of which the groups gave up 10 and 11, only 12 is looked
        // up in the School. An id unknown there is logged and passed over.
        if (removedIds.contains(groupLectureId))
            continue;
        GroupLecture* stray = m_school->findGroupLectureById(groupLectureId);
        if (!stray) {
            LoggingSystem::logWarning(
                QStringLiteral("Course %1: GroupLecture %2 not found in School (already deleted or orphaned)")
                    .arg(name(), groupLectureId));
            continue;
        }
        // Copied first, because the log line below needs the name after the group lecture has been
        // discarded.
        const QString strayName = stray->name();
        m_school->discardGroupLecture(*stray);
        LoggingSystem::logInfo(QStringLiteral("Course %1: Removed GroupLecture %2 (ID: %3) from School")
                                   .arg(name(), strayName, groupLectureId));
    }
}

bool Course::deleteLecture(CourseLecture& lecture)
{
    // Lunch and Break cannot be deleted this way.
    if (!lecture.isLective()) {
        LoggingSystem::logWarning(QStringLiteral("Cannot delete special lecture: ") + lecture.name());
        return false;
    }
    // Compares addresses, not ids, so a lecture of another course is refused even if its id is the
    // same.
    if (!std::any_of(
            m_courseLectures.begin(), m_courseLectures.end(), [&](const auto& held) { return held.get() == &lecture; }))
        return false;
    // Declared outside the try block so that it spans the removals, the events and the error path,
    // and ends when the method returns. Without a School it stays empty.
    std::optional<School::Cascade> cascade;
    if (m_school)
        cascade.emplace(*m_school);
    try {
        LoggingSystem::logInfo(QStringLiteral("Course %1: Deleting lecture %2 (ID: %3)")
                                   .arg(name(), lecture.name(), QString::number(lecture.id)));
        // A copy taken before the removals, so the ids to check afterwards do not depend on what
        // the removals do to the lecture's own list.
        const QStringList groupLectureIds = lecture.groupLectureIDs();
        lecture.setDeleted();
        const QSet<QString> removedIds = removeGroupLecturesOf(lecture);
        // Ids of group lectures that sit in no group of this course (a stale list).
        if (m_school)
            removeStrayGroupLectures(groupLectureIds, removedIds);
        LoggingSystem::logInfo(
            QStringLiteral("Course %1: Deleted lecture %2 - removed %3 GroupLecture(s) from %4 group(s)")
                .arg(name(), lecture.name(), QString::number(removedIds.size()),
                    QString::number(m_studentGroups.size())));
        lecture.releaseResources();
        // Ownership passes from the list to retire(), since the delete event below still carries a
        // pointer to the lecture.
        retire(takeOut(m_courseLectures, &lecture));
        if (isLoading())
            return true;
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::del, &lecture});
        notifyListeners();
        if (m_school)
            m_school->notifyListeners();
        return true;
    } catch (const std::exception& error) {
        // False after an exception does not mean that nothing changed: steps completed before it
        // are not rolled back.
        LoggingSystem::logError(
            QStringLiteral("Course %1: Error deleting lecture %2: %3").arg(name(), lecture.name(), errorText(error)));
        return false;
    }
}

bool Course::deleteGroup(StudentGroup& group)
{
    // Tests for the very object, not its id; removeStudentGroup() is the way in for a caller that
    // has only a matching id.
    if (!std::any_of(
            m_studentGroups.begin(), m_studentGroups.end(), [&](const auto& held) { return held.get() == &group; }))
        return false;
    // The group's sessions leave the school with their lectures; freed ones would stay behind.
    std::optional<School::Cascade> cascade;
    if (m_school) {
        cascade.emplace(*m_school);
        for (GroupLecture* lecture : group.getLectures())
            m_school->discardGroupLecture(*lecture);
    }
    group.setDeleted();
    group.releaseResources();
    std::unique_ptr<StudentGroup> removed = takeOut(m_studentGroups, &group);
    // Other groups may name the deleted one as a feeder: with feeder ids {4, 7}, deleting group 7
    // leaves {4}.
    for (const auto& other : m_studentGroups) {
        const auto it = std::find(other->feederGroupIds.begin(), other->feederGroupIds.end(), group.id);
        if (it != other->feederGroupIds.end())
            other->feederGroupIds.erase(it);
    }
    retire(std::move(removed));
    if (isLoading())
        return true;
    processKTObjectEvent(KTObjectEvent{KTObjectEventType::del, &group});
    notifyListeners();
    return true;
}

bool Course::removeStudentGroup(StudentGroup& group)
{
    // Matches by id and then deletes the course's own object, so the argument may be a different
    // object with the same id.
    const auto it = std::find_if(
        m_studentGroups.begin(), m_studentGroups.end(), [&](const auto& held) { return held->id == group.id; });
    if (it == m_studentGroups.end())
        return false;
    return deleteGroup(**it);
}

void Course::retire(std::unique_ptr<KTObject> object)
{
    // The School keeps retired objects when there is one; otherwise the course holds them in its
    // own store.
    if (m_school)
        m_school->retire(std::move(object));
    else
        m_retired.retire(std::move(object));
}

// ---- Setters ----

void Course::setCycle(const std::optional<QString>& cycle)
{
    m_cycle = cycle;
    // The change event is held back while loading, but listeners are told in both cases.
    // setColor() sends no event at all.
    if (!isLoading())
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, this});
    notifyListeners();
}

void Course::setColor(const QString& color)
{
    m_color = color;
    notifyListeners();
}

// ---- Life cycle and events ----

void Course::setLoading(bool loading)
{
    // The course takes the flag first, then its lectures and groups, and listeners are told both
    // when loading starts and when it ends.
    KTObject::setLoading(loading);
    for (const auto& lecture : m_courseLectures)
        lecture->setLoading(loading);
    for (const auto& group : m_studentGroups)
        group->setLoading(loading);
    notifyListeners();
}

void Course::releaseResources()
{
    KTObject::releaseResources();
    for (const auto& lecture : m_courseLectures) {
        // Lunch and Break are passed over here, while every group releases its resources.
        if (lecture->isLective())
            lecture->releaseResources();
    }
    for (const auto& group : m_studentGroups)
        group->releaseResources();
}

void Course::processKTObjectEvent(const KTObjectEvent& event)
{
    KTObject::processKTObjectEvent(event);
    // Taking an entry out leaves the rest in order, so a delete needs no sorting. Other events,
    // such as a rename, can change the order by name, and only the list of the source's kind is
    // sorted again.
    if (event.type == KTObjectEventType::del)
        return;
    if (dynamic_cast<const CourseLecture*>(event.source))
        sortLectures();
    else if (dynamic_cast<const StudentGroup*>(event.source))
        sortGroups();
}

// ---- Summary ----

namespace {

int averageSlotMinutes(const TimeCollection* collection)
{
    // A missing grid counts as 0 minutes, so the totals become 0.
    return collection ? collection->getAverageSlotDuration() : 0;
}

}  // namespace

int Course::getNumNonLectiveSessions() const
{
    int sessions = 0;
    for (const auto& lecture : m_courseLectures) {
        if (!lecture->isLective())
            sessions += lecture->sessionsPerWeek();
    }
    return sessions;
}

int Course::getMinutesAssigned() const
{
    // An estimate from the average slot, not from the slots really used: 20 sessions at an average
    // of 50 minutes give 1000.
    return getNumSessions() * averageSlotMinutes(getTimeCollection());
}

int Course::getNumNonLectiveMinutesAssigned() const
{
    int minutes = 0;
    for (const auto& lecture : m_courseLectures) {
        // Uses each lecture's own grid, where getMinutesAssigned() uses the course's;
        // setTimeCollection() hands the same one to all lectures.
        if (!lecture->isLective())
            minutes += lecture->sessionsPerWeek() * averageSlotMinutes(lecture->getTimeCollection());
    }
    return minutes;
}

QStringList Course::summaryHeaders() const
{
    const auto strings = appStrings();
    // The five headers stand in the order of the five values in each row of getSummaryContent();
    // the two must change together.
    return {strings->name(), strings->courseLecturePanelColor(), strings->sessions(),
        strings->courseLectureDialogOptional(), strings->standByDialogTypeLabel()};
}

QList<QVariantList> Course::getSummaryContent()
{
    QList<QVariantList> rows;
    for (const auto& lecture : m_courseLectures) {
        // Left out by id, not by isLective(), so any other non-lective lecture would still get a
        // row.
        if (lecture->id == CourseLecture::kLunchId || lecture->id == CourseLecture::kBreakId)
            continue;
        const bool multi = dynamic_cast<const CourseMultiLecture*>(lecture.get()) != nullptr;
        rows.append(QVariantList{lecture->name(), QVariant::fromValue(lecture->color().displayColor()),
            lecture->sessionsPerWeek(), lecture->optional,
            multi ? QStringLiteral("Multiple") : QStringLiteral("Simple")});
    }
    return rows;
}

std::optional<QVariantMap> Course::getSummaryData() const
{
    const int nonLectiveSessions = getNumNonLectiveSessions();
    const int nonLectiveMinutes = getNumNonLectiveMinutesAssigned();
    QVariantMap data;
    // The totals include Lunch and Break, so the non-lective part is subtracted: 55 sessions with
    // 5 for Lunch and 30 for Break leave 20 lective ones.
    data.insert(QStringLiteral("Lective sessions"), getNumSessions() - nonLectiveSessions);
    data.insert(QStringLiteral("Lective minutes"), formatMinutes(getMinutesAssigned() - nonLectiveMinutes));
    data.insert(QStringLiteral("Non-lective sessions"), nonLectiveSessions);
    data.insert(QStringLiteral("Non-lective minutes"), formatMinutes(nonLectiveMinutes));
    return data;
}

}  // namespace kt
