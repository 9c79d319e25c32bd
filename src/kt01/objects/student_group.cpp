/*
 * Keeps one student group in step with what it is linked to: the group lectures it owns, the
 * teachers, tutor and rooms it names by id text, and the course and school it points to. Ids are
 * resolved against the school's lists at each call, so without a school they yield nothing.
 * Joining a course adds the missing Lunch and Break lectures. Sessions are gathered from the
 * lectures, cached, and counted in slots; a change to the set of lectures must drop that cache.
 * Reading a document leaves course and school to be linked later.
 */
#include "kt01/objects/student_group.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idText;

StudentGroup::StudentGroup(QString name)
    : KTObject(std::move(name))
{
}

StudentGroup::~StudentGroup() = default;

// ---- Links ----

KTObject* StudentGroup::getParentKTObject() const
{
    return m_course;
}

School* StudentGroup::getSchool() const
{
    if (m_school)
        return m_school;
    return m_course ? m_course->getSchool() : nullptr;
}

TimeCollection* StudentGroup::getTimeCollection() const
{
    return m_course ? m_course->getTimeCollection() : nullptr;
}

QString StudentGroup::getDescription() const
{
    const bool named = m_course && !m_course->name().isEmpty();
    return (named ? m_course->name() : QStringLiteral("No Course")) + QStringLiteral(": ") + name();
}

void StudentGroup::setWisher(std::unique_ptr<Wisher> wisher)
{
    m_wisher = std::move(wisher);
    // Without a course the wisher stays as it came; setCourse hands it the course's collection
    // later.
    if (m_wisher && getTimeCollection())
        m_wisher->setTimeCollection(getTimeCollection());
    notifyListeners();
}

void StudentGroup::setCourse(Course* course)
{
    // A null course only cuts the link and notifies: the group lectures, the wisher and the
    // collection stored in the base class stay as they are.
    m_course = course;
    if (course) {
        if (TimeCollection* collection = course->getTimeCollection())
            KTObject::setTimeCollection(collection);
        if (m_wisher)
            m_wisher->setTimeCollection(course->getTimeCollection());
        addSpecialGroupLectures(*course);
    }
    notifyListeners();
}

void StudentGroup::registerSpecialLecture(GroupLecture& lecture, CourseLecture& special)
{
    // The school comes first because it gives the lecture its id, which the course lecture's list
    // must then hold in place of the entry "0". Callers check m_school beforehand; it is used here
    // without a test.
    m_school->addGroupLecture(lecture);
    special.removeGroupLectureID(QStringLiteral("0"));
    special.addGroupLectureID(idText(lecture.id));
    // A document read with Lunch and Break sessions on gets them from the reading pass, one per
    // lunch or break run, which removes every free one: sessions made here would only be retired
    // (a year of 20,000 groups spent 18 s and 830 MB of reading on them).
    const bool placedByReading =
        m_school->isLoading() && (m_school->generateLunchSessions || m_school->generateBreakSessions);
    if (!placedByReading)
        m_school->generateSessionsForGroupLecture(lecture);
}

void StudentGroup::addSpecialGroupLectures(Course& course)
{
    // Running this again makes no second lecture: a course lecture with id -1 is matched by the
    // text "-1" against the group's lectures, and a match that already has a non-zero id is left
    // alone.
    for (CourseLecture* special : course.courseLectures()) {
        if (special->id >= 0)
            continue;
        const QString specialId = idText(special->id);
        const std::vector<GroupLecture*> lectures = getLectures();
        const auto present = std::find_if(lectures.begin(), lectures.end(),
            [&](const GroupLecture* lecture) { return lecture->getCourseLectureID() == specialId; });
        if (present != lectures.end()) {
            // Made while the group had no school: it gets its id and sessions now.
            if (m_school && (*present)->id == 0)
                registerSpecialLecture(**present, *special);
            continue;
        }
        GroupLecture* lecture = special->getNewGroupLecture(*this);
        if (!lecture)
            continue;
        if (m_school)
            registerSpecialLecture(*lecture, *special);
        // Without a school the lecture keeps id 0 until the group joins one.
    }
}

// ---- Group lectures ----

std::vector<GroupLecture*> StudentGroup::getLectures() const
{
    return pointersOf(m_lectures);
}

GroupLecture* StudentGroup::getLecture(qint64 lectureId) const
{
    return findOwnedById(m_lectures, lectureId);
}

GroupLecture* StudentGroup::addLecture(std::unique_ptr<GroupLecture> lecture)
{
    // Both checks come before anything is stored. A refused lecture is destroyed with the argument
    // that owned it, so a raw pointer the caller kept to it is no longer valid.
    if (lecture->id != 0 && getLecture(lecture->id)) {
        LoggingSystem::logWarning(
            QStringLiteral("StudentGroup %1: Duplicate GroupLecture ID %2 - already exists in group")
                .arg(name(), QString::number(lecture->id)));
        return nullptr;
    }
    const std::optional<QString>& courseLectureId = lecture->getCourseLectureID();
    // Lectures with no course lecture id, or with "0", are exempt, so several may stand side by
    // side. With "12" already held, a second "12" is refused even if its own id differs.
    if (courseLectureId && *courseLectureId != QLatin1String("0")) {
        for (const auto& held : m_lectures) {
            if (held->getCourseLectureID() == courseLectureId) {
                LoggingSystem::logWarning(
                    QStringLiteral("StudentGroup %1: Duplicate GroupLecture for CourseLecture %2 - a GroupLecture "
                                   "for this CourseLecture already exists in group")
                        .arg(name(), *courseLectureId));
                return nullptr;
            }
        }
    }
    // Taken before the move empties the parameter; it stays valid when the vector grows, because
    // only the owning pointers move.
    GroupLecture* stored = lecture.get();
    m_lectures.push_back(std::move(lecture));
    stored->setStudentGroup(this);
    invalidateSessionCache();
    notifyListeners();
    return stored;
}

void StudentGroup::deleteLecture(GroupLecture& lecture)
{
    // A lecture the group does not own changes nothing and notifies nobody. An owned one is marked
    // deleted and handed on, not destroyed here.
    std::unique_ptr<GroupLecture> removed = takeOut(m_lectures, &lecture);
    if (!removed)
        return;
    removed->setDeleted();
    retire(std::move(removed));
    invalidateSessionCache();
    notifyListeners();
}

void StudentGroup::retire(std::unique_ptr<KTObject> object)
{
    // Asking getSchool and not m_school lets a group that reaches a school only through its course
    // hand the object there as well.
    if (School* school = getSchool())
        school->retire(std::move(object));
    else
        m_retired.retire(std::move(object));
}

// ---- Teachers and tutor ----

std::vector<Professor*> StudentGroup::getProfessors() const
{
    return m_school ? id_lists::selectListed(m_school->professors(), m_professorIDs) : std::vector<Professor*>{};
}

Professor* StudentGroup::getProfessor() const
{
    const std::vector<Professor*> professors = getProfessors();
    return professors.empty() ? nullptr : professors.front();
}

bool StudentGroup::hasProfessor(const Professor* professor) const
{
    return professor && m_professorIDs.contains(idText(professor->id));
}

bool StudentGroup::addProfessor(const Professor& professor)
{
    // A teacher already listed changes nothing and notifies nobody, whereas deleteProfessor
    // notifies even if the teacher was not listed.
    if (!id_lists::appendOnce(m_professorIDs, idText(professor.id)))
        return false;
    notifyListeners();
    return true;
}

void StudentGroup::deleteProfessor(const Professor& professor)
{
    m_professorIDs.removeOne(idText(professor.id));
    notifyListeners();
}

Professor* StudentGroup::getTutor() const
{
    // Unlike getProfessors, this also works through the course's school. An id that matches no
    // teacher there gives nullptr, the same answer as no tutor.
    const School* school = getSchool();
    if (!m_tutorProfessorID || !school)
        return nullptr;
    for (Professor* professor : school->professors()) {
        if (idText(professor->id) == *m_tutorProfessorID)
            return professor;
    }
    return nullptr;
}

void StudentGroup::setTutor(Professor* professor)
{
    const std::optional<QString> newId = professor ? std::optional(idText(professor->id)) : std::nullopt;
    // The old tutor must be released before m_tutorProfessorID changes, because getTutor finds
    // that teacher through it. Going from teacher 4 to 7, teacher 4 drops the group, the stored id
    // becomes "7", then teacher 7 takes the group. Setting the same teacher again skips the
    // release but still calls the teacher's setTutor.
    if (m_tutorProfessorID && m_tutorProfessorID != newId) {
        if (Professor* previous = getTutor())
            previous->deleteTutor(*this);
    }
    m_tutorProfessorID = newId;
    if (professor)
        professor->setTutor(*this);
    notifyListeners();
}

// ---- Rooms ----

std::vector<Room*> StudentGroup::getRooms() const
{
    const School* school = getSchool();
    // Most groups name no room; their answer needs no list of the school's rooms.
    if (!school || m_roomIDs.isEmpty())
        return {};
    return id_lists::selectListed(school->rooms(), m_roomIDs);
}

bool StudentGroup::setRoom(Room& room)
{
    const QString roomId = idText(room.id);
    // The first test alone limits the group to one room: with "5" stored, every room is refused
    // until "5" is removed. A refusal sends no notification.
    if (!m_roomIDs.isEmpty() || room.id == Room::kAnyRoomId || m_roomIDs.contains(roomId))
        return false;
    m_roomIDs.append(roomId);
    if (auto* instance = dynamic_cast<RoomInstance*>(&room))
        instance->setGroup(*this);
    notifyListeners();
    return true;
}

void StudentGroup::removeRoom(Room& room)
{
    if (m_roomIDs.removeOne(idText(room.id)))
        notifyListeners();
}

void StudentGroup::deleteRoom(const Room& room)
{
    m_roomIDs.removeOne(idText(room.id));
    notifyListeners();
}

std::vector<RoomAssignment> StudentGroup::getEnhancedRoomAssignments() const
{
    return ownRoomAssignments(getRooms(), RoomAssignmentSource::studentGroup);
}

// ---- Sessions ----

std::vector<Session*> StudentGroup::getSessions() const
{
    // The cached list is returned until invalidateSessionCache runs. After a change to a lecture's
    // sessions or active flag, the old list keeps coming back until then.
    if (m_sessionCache)
        return *m_sessionCache;
    try {
        std::vector<Session*> sessions;
        for (const auto& lecture : m_lectures) {
            if (!lecture->active)
                continue;
            const std::vector<Session*> own = lecture->getSessions();
            sessions.insert(sessions.end(), own.begin(), own.end());
        }
        m_sessionCache = id_lists::uniqueById(sessions);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting group sessions: ") + errorText(error));
        // A failure is cached too, as an empty list, so later calls do not try again until the
        // cache is dropped.
        m_sessionCache.emplace();
    }
    return *m_sessionCache;
}

namespace {

// Lunch and Break (negative ids) are special: their sessions fill the grid only where fixed.
bool isSpecialLecture(const KTObject* lecture)
{
    // The course lecture's id decides when there is one: "-2" is special whatever the lecture's
    // own id is, and "15" is not. Only without it does the lecture's own id count.
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture)) {
        const std::optional<QString>& courseLectureId = groupLecture->getCourseLectureID();
        return courseLectureId ? model_json::idFromText(*courseLectureId) < 0 : groupLecture->id < 0;
    }
    return !lecture || lecture->id < 0;
}

qint64 slotsUsedBy(const Session& session)
{
    // The kind of session is tested first, then its status. A free session of an ordinary lecture
    // with length 2 takes 2 slots; a Lunch session of length 2 takes 0 while free or autolocated
    // and 2 once locked. A multi-session takes its length whatever its status.
    if (dynamic_cast<const MultiSession*>(&session))
        return session.getLength();
    if (dynamic_cast<const SimpleLectureSession*>(&session)) {
        const bool counts = !isSpecialLecture(session.getLecture()) || session.status == SessionStatus::fixed
            || session.status == SessionStatus::locked;
        return counts ? session.getLength() : 0;
    }
    return isPlacedStatus(session.status) ? session.getLength() : 0;
}

}  // namespace

qint64 StudentGroup::getNumSessions() const
{
    return countSessionSlots(false);
}

qint64 StudentGroup::getNumClassSessions() const
{
    return countSessionSlots(true);
}

qint64 StudentGroup::countSessionSlots(bool classesOnly) const
{
    qint64 used = 0;
    try {
        for (const Session* session : getSessions()) {
            // Only a session of Lunch or Break is left out: one without a lecture still counts.
            const KTObject* lecture = session->getLecture();
            // The null test has to stand before isSpecialLecture, which answers true for a null
            // lecture and would drop the session.
            if (!classesOnly || !lecture || !isSpecialLecture(lecture))
                used += slotsUsedBy(*session);
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error counting sessions: ") + errorText(error));
    }
    return used;
}

std::vector<Session*> StudentGroup::getUsage(const KTInterval& interval) const
{
    try {
        return colliding(attendedSessions(), interval);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting usage for interval: ") + errorText(error));
    }
    return {};
}

std::vector<Session*> StudentGroup::attendedSessions() const
{
    std::vector<Session*> attended;
    for (const auto& lecture : m_lectures) {
        // Unlike getSessions, this ignores the active flag and does not merge sessions by id, so
        // one that two lectures return appears twice.
        if (!lecture->isDoOptional())
            continue;
        const std::vector<Session*> sessions = lecture->getSessions();
        attended.insert(attended.end(), sessions.begin(), sessions.end());
    }
    return attended;
}

std::vector<Session*> StudentGroup::colliding(const std::vector<Session*>& sessions, const KTInterval& interval)
{
    std::vector<Session*> used;
    for (Session* session : sessions) {
        if (session->collidesWith(interval))
            used.push_back(session);
    }
    return used;
}

qint64 StudentGroup::getNumSlotsAvailable() const
{
    const TimeCollection* collection = getTimeCollection();
    if (!collection)
        return 0;
    // Days may differ in length, so they are added one by one: days of 8, 8 and 6 slots give 22.
    qint64 available = 0;
    for (int day = 0; day < collection->getDays(); ++day)
        available += collection->getNumSlots(day);
    return available;
}

// ---- Summary ----

QStringList StudentGroup::summaryHeaders() const
{
    const auto strings = appStrings();
    return {strings->statisticsHeaderTutor(), strings->statisticsHeaderMainRoom(), strings->sessions(),
        strings->statisticsHeaderSlots()};
}

QList<QVariantList> StudentGroup::getSummaryContent()
{
    const QString none = QStringLiteral("\u2014");
    const Professor* tutor = getTutor();
    if (!tutor)
        tutor = getProfessor();
    const std::vector<Room*> rooms = getRooms();
    return {QVariantList{tutor ? tutor->name() : none, rooms.empty() ? none : rooms.front()->name(), getNumSessions(),
        getNumSlotsAvailable()}};
}

void StudentGroup::refreshSessions()
{
    invalidateSessionCache();
    notifyListeners();
}

void StudentGroup::free()
{
    LoggingSystem::logInfo(QStringLiteral("StudentGroup.free() called for group ") + name());
    // Goes through every lecture, active or not; getSessions would leave the inactive ones out.
    for (const auto& lecture : m_lectures)
        lecture->freeAllSessions();
    invalidateSessionCache();
    notifyListeners();
}

// ---- Life cycle ----

void StudentGroup::timeChanged()
{
    if (m_wisher)
        m_wisher->timeChanged();
    notifyListeners();
}

void StudentGroup::setLoading(bool loading)
{
    KTObject::setLoading(loading);
    for (const auto& lecture : m_lectures) {
        // A multi-lecture passes the flag on to its options.
        if (auto* multi = dynamic_cast<GroupMultiLecture*>(lecture.get()))
            multi->setLoading(loading);
        else
            lecture->setLoading(loading);
    }
}

void StudentGroup::releaseResources()
{
    for (const auto& lecture : m_lectures)
        lecture->freeAllSessions();
    // getLectures gives a copy of the pointers, needed because takeOut shortens m_lectures during
    // the loop.
    for (GroupLecture* lecture : getLectures()) {
        lecture->setDeleted();
        retire(takeOut(m_lectures, lecture));
    }
    // getProfessors and getRooms read the id lists, so each list is cleared only after its loop;
    // clearing first would leave nobody to tell. Both return vectors of their own, so a call back
    // into the group that changes an id list does not disturb the loop.
    for (Professor* professor : getProfessors())
        professor->deleteTutor(*this);
    m_professorIDs.clear();
    for (Room* room : getRooms())
        room->liberate(*this);
    m_roomIDs.clear();
    invalidateSessionCache();
}

}  // namespace kt

namespace kt {

namespace {

std::vector<qint64> readIdArray(const Json& json, std::string_view key)
{
    std::vector<qint64> ids;
    const Json* list = json::member(json, key);
    if (!list)
        return ids;
    for (const Json& element : json::asList(*list, QStringLiteral("feederGroupIds")))
        ids.push_back(json::asInt(element, QStringLiteral("feederGroupIds")));
    return ids;
}

std::unique_ptr<GroupLecture> readGroupLecture(const Json& json)
{
    const QString type = json::readString(json, "type", QStringLiteral("simple"));
    if (type == QLatin1String("multi"))
        return GroupMultiLecture::fromJson(json);
    if (type == QLatin1String("sub"))
        LoggingSystem::logWarning(QStringLiteral("Unexpected GroupSubLecture at top level, skipping"));
    return GroupSimpleLecture::fromJson(json);
}

}  // namespace

Json StudentGroup::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["groupLectures"] = model_json::writeRecords(m_lectures);
    // Both keys are left out for a normal group; fromJson turns their absence back into
    // GroupKind::normal and an empty feeder list.
    if (kind != GroupKind::normal) {
        json["kind"] = "diversification";
        json["feederGroupIds"] = Json(feederGroupIds);
    }
    json["professorIDs"] = json::textArray(m_professorIDs);
    json["tutorProfessorID"] = json::optionalText(m_tutorProfessorID);
    json["roomIDs"] = json::textArray(m_roomIDs);
    json["complete"] = complete;
    json["autoFillWeekGaps"] = autoFillWeekGaps;
    json["color"] = color;
    json["timeCollectionID"] = json::optionalText(timeCollectionID);
    model_json::writeRecordTail(json, *this);
    return json;
}

std::unique_ptr<StudentGroup> StudentGroup::fromJson(const Json& json)
{
    auto group = std::make_unique<StudentGroup>(json::readString(json, "name"));
    group->id = json::readId(json, "id");
    group->kind = json::readString(json, "kind") == QLatin1String("diversification") ? GroupKind::diversification
                                                                                     : GroupKind::normal;
    group->feederGroupIds = readIdArray(json, "feederGroupIds");
    // The old course id is only reported, not read: the group gets its course through setCourse.
    if (json::member(json, "courseID"))
        LoggingSystem::logWarning(
            QStringLiteral("StudentGroup %1: Migrating from old courseID format. ").arg(group->id));
    if (json.contains("groupLectures")) {
        // Filled directly and not through addLecture, so no duplicate check runs and no listener
        // is called; the link back to the group is therefore set by hand. The group lives on the
        // heap, so that pointer stays good when the unique_ptr is returned.
        group->m_lectures =
            model_json::readRecords<std::unique_ptr<GroupLecture>>(json, "groupLectures", readGroupLecture);
        for (const auto& lecture : group->m_lectures)
            lecture->setStudentGroup(group.get());
    }
    group->m_professorIDs = model_json::readTextList(json, "professorIDs");
    group->m_roomIDs = model_json::readTextList(json, "roomIDs");
    group->complete = json::readBool(json, "complete", true);
    group->autoFillWeekGaps = json::readBool(json, "autoFillWeekGaps", false);
    group->m_tutorProfessorID = json::readOptionalString(json, "tutorProfessorID");
    group->color = json::readString(json, "color", QStringLiteral("#00FF00"));
    group->timeCollectionID = json::readOptionalString(json, "timeCollectionID");
    model_json::readRecordTail(*group, json, model_json::ImportParameters::lenient);
    return group;
}

}  // namespace kt
