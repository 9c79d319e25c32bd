#include "kt01/objects/professor.h"

#include <algorithm>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/resource_wishes.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

// The objects the ids name through a numeric lookup, in list order; ids it does not find are
// left out.
template <typename T, typename Find>
std::vector<T*> resolveIds(const QStringList& ids, Find find)
{
    return id_lists::resolve<T>(ids, [&](const QString& text) { return find(idFromText(text)); });
}

// The ids of the objects, sorted by name in plain code order; ids that `find` does not resolve
// are dropped.
template <typename T, typename Find>
QStringList idsSortedByName(const QStringList& ids, Find find)
{
    std::vector<T*> found = id_lists::resolve<T>(ids, find);
    std::stable_sort(found.begin(), found.end(), [](const T* a, const T* b) { return a->getName() < b->getName(); });
    QStringList sorted;
    for (const T* object : found)
        sorted.append(idText(object->id));
    return sorted;
}

// Appends each session's id text once, keeping the first position.
void appendSessionIds(QStringList& ids, const std::vector<Session*>& sessions)
{
    for (const Session* session : sessions)
        id_lists::appendOnce(ids, idText(session->id));
}

void append(std::vector<Session*>& sessions, const std::vector<Session*>& more)
{
    sessions.insert(sessions.end(), more.begin(), more.end());
}

template <typename T>
std::vector<T> readRecordList(const Json& json, std::string_view key)
{
    return model_json::readRecords<T>(json, key, [&](const Json& element) {
        return T::fromJson(json::asObject(element, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
    });
}

template <typename T>
Json recordArray(const std::vector<T>& records)
{
    Json array = Json::array();
    for (const T& record : records)
        array.push_back(record.toJson());
    return array;
}

}  // namespace

Professor::Professor(QString name)
    : KTObject(std::move(name))
{
}

Professor::~Professor() = default;

QString Professor::logPrefix() const
{
    return QStringLiteral("Professor %1: ").arg(id);
}

void Professor::warnNoSchool(const QString& what) const
{
    LoggingSystem::logWarning(logPrefix() + QStringLiteral("Cannot access %1 - school reference is null").arg(what));
}

ProfessorProfile* Professor::getProfile() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("profile"));
        return nullptr;
    }
    bool ok = false;
    const qint64 profileId = m_profileID ? m_profileID->toLongLong(&ok) : 0;
    return ok ? m_school->findProfessorProfileById(profileId) : nullptr;
}

TimeCollection* Professor::getTimeCollection() const
{
    return m_school ? m_school->getTimeCollection() : nullptr;
}

// ---- Setters ----

void Professor::setSeminar(const std::optional<QString>& seminar)
{
    m_seminar = seminar;
    notifyListeners();
}

void Professor::setProfileID(const std::optional<QString>& profileID)
{
    m_profileID = profileID;
    notifyListeners();
}

void Professor::setSchool(School* school)
{
    m_school = school;
    notifyListeners();
    resource_wishes::bindToSchool(m_wisher.get(), school);
    notifyListeners();
}

void Professor::setWisher(std::unique_ptr<Wisher> wisher)
{
    m_wisher = std::move(wisher);
    resource_wishes::bindNewGrid(m_wisher.get(), m_school);
    notifyListeners();
}

// ---- Resolution ----

std::vector<GroupLecture*> Professor::lectures() const
{
    if (m_lectureCache)
        return *m_lectureCache;
    if (!m_school) {
        warnNoSchool(QStringLiteral("lectures"));
        m_lectureCache.emplace();
        return *m_lectureCache;
    }
    std::vector<GroupLecture*> found;
    QStringList kept;
    for (const QString& lectureId : std::as_const(m_lectureIDs)) {
        auto* lecture = dynamic_cast<GroupLecture*>(m_school->findLectureById(lectureId));
        if (lecture && lecture->hasProfessor(this)) {
            kept.append(lectureId);
            found.push_back(lecture);
        }
    }
    if (kept.size() != m_lectureIDs.size()) {
        m_lectureIDs = kept;
        LoggingSystem::logInfo(logPrefix() + QStringLiteral("Self-healed _lectureIDs resolving stale JSON state."));
    }
    m_lectureCache = found;
    return found;
}

std::vector<Meeting*> Professor::meetings() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("meetings"));
        return {};
    }
    return resolveIds<Meeting>(meetingIDs, [&](qint64 id) { return m_school->findMeetingById(id); });
}

std::vector<StandBy*> Professor::getStandBys() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("stand-bys"));
        return {};
    }
    return resolveIds<StandBy>(standByIDs, [&](qint64 id) { return m_school->findStandByById(id); });
}

std::vector<StudentGroup*> Professor::getTutors() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("tutors"));
        return {};
    }
    return resolveIds<StudentGroup>(tutorGroupIDs, [&](qint64 id) { return m_school->findStudentGroupById(id); });
}

StudentGroup* Professor::getTutor() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("tutor"));
        return nullptr;
    }
    return tutorGroupIDs.isEmpty() ? nullptr : m_school->findStudentGroupById(idFromText(tutorGroupIDs.first()));
}

std::vector<GroupLecture*> Professor::groupLectures() const
{
    if (!m_school)
        return {};
    std::vector<GroupLecture*> held;
    for (GroupLecture* lecture : m_school->getGroupLectures()) {
        if (lecture->hasProfessor(id))
            held.push_back(lecture);
    }
    return held;
}

std::vector<KTObject*> Professor::getAssignments() const
{
    std::vector<KTObject*> assignments;
    for (GroupLecture* lecture : lectures())
        assignments.push_back(lecture);
    for (Meeting* meeting : meetings())
        assignments.push_back(meeting);
    for (GroupLecture* lecture : groupLectures())
        assignments.push_back(lecture);
    return assignments;
}

// ---- Tutor links ----

void Professor::setTutor(const StudentGroup& group)
{
    if (!id_lists::appendOnce(tutorGroupIDs, idText(group.id)))
        return;
    processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, this});
}

void Professor::deleteTutor(const StudentGroup& group)
{
    tutorGroupIDs.removeAll(idText(group.id));
    processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, this});
}

// ---- Lectures ----

qsizetype Professor::insertionIndexFor(const QString& lectureName) const
{
    const qsizetype lengthBefore = m_lectureIDs.size();
    const std::vector<GroupLecture*> current = lectures();
    const auto after = std::find_if(
        current.begin(), current.end(), [&](const GroupLecture* lecture) { return lecture->getName() > lectureName; });
    return after == current.end() ? lengthBefore : static_cast<qsizetype>(after - current.begin());
}

bool Professor::addLecture(GroupLecture& lecture)
{
    numSessionsCache = -1;
    const QString lectureId = idText(lecture.id);
    if (m_lectureIDs.contains(lectureId))
        return false;
    const qsizetype position = insertionIndexFor(lecture.getName());
    if (position < m_lectureIDs.size())
        m_lectureIDs.insert(position, lectureId);
    else
        m_lectureIDs.append(lectureId);
    clearLectureCache();
    notifyListeners();
    return true;
}

void Professor::deleteLecture(GroupLecture& lecture)
{
    numSessionsCache = -1;
    m_lectureIDs.removeAll(idText(lecture.id));
    clearLectureCache();
    if (lecture.hasProfessor(this))
        lecture.deleteProfessor(*this);
    refreshSessions();
    notifyListeners();
}

void Professor::removeLectureDirectly(const GroupLecture& lecture)
{
    numSessionsCache = -1;
    clearLectureCache();
    m_lectureIDs.removeAll(idText(lecture.id));
    refreshSessions();
    notifyListeners();
}

// ---- Sessions ----

void Professor::reshapeWishGrid() const
{
    if (const TimeCollection* collection = getTimeCollection(); collection && m_wisher)
        resource_wishes::reshapeIfMisfit(*m_wisher, *collection);
}

void Professor::refreshSessions() const
{
    sessionIDs.clear();
    reshapeWishGrid();
    for (const GroupLecture* lecture : lectures())
        appendSessionIds(sessionIDs, lecture->getSessions());
    for (const Meeting* meeting : meetings())
        appendSessionIds(sessionIDs, meeting->getSessions());
    numSessionsCache = -1;
}

std::vector<Session*> Professor::getSessions() const
{
    refreshSessions();
    if (!m_school)
        warnNoSchool(QStringLiteral("sessions"));
    std::vector<Session*> found;
    if (m_school)
        found = id_lists::resolve<Session>(
            sessionIDs, [this](const QString& sessionId) { return m_school->findSessionById(sessionId); });
    for (const GroupLecture* lecture : groupLectures())
        append(found, lecture->getSessions());
    for (const Meeting* meeting : meetings())
        append(found, meeting->getSessions());
    return id_lists::uniqueById(found);
}

void Professor::free()
{
    sessionIDs.clear();
    numSessionsCache = -1;
}

int Professor::retainSessionIDs(const QSet<QString>& validIDs)
{
    const auto removed = sessionIDs.removeIf([&](const QString& sessionId) { return !validIDs.contains(sessionId); });
    if (removed > 0)
        numSessionsCache = -1;
    return static_cast<int>(removed);
}

// ---- Release ----

void Professor::releaseResources()
{
    // The resolutions below need the school and the id lists, which the base release keeps.
    const std::vector<GroupLecture*> taught = lectures();
    const std::vector<Meeting*> joined = meetings();
    const std::vector<StudentGroup*> tutored = getTutors();
    KTObject::releaseResources();
    numSessionsCache = -1;
    for (GroupLecture* lecture : taught)
        lecture->deleteProfessor(*this);
    m_lectureIDs.clear();
    clearLectureCache();
    for (Meeting* meeting : joined)
        meeting->removeProfessor(*this);
    meetingIDs.clear();
    for (StudentGroup* group : tutored)
        group->deleteProfessor(*this);
    tutorGroupIDs.clear();
}

// ---- Document form ----

Json Professor::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["email"] = email;
    json["phoneNumber"] = phoneNumber;
    json["office"] = office;
    json["department"] = department;
    json["employmentStatus"] = employmentStatus;
    json["seminar"] = json::optionalText(m_seminar);
    json["profileID"] = json::optionalText(m_profileID);
    json["compactSessions"] = compactSessions;
    json["balancedDays"] = balancedDays;
    json["maxTeachingHours"] = maxTeachingHours;
    json["preferredTeachingHours"] = preferredTeachingHours;
    json["active"] = active;
    json["notes"] = notes;
    json["lectureHours"] = lectureHours;
    json["lectureIDs"] = json::textArray(m_lectureIDs);
    json["meetingIDs"] = json::textArray(meetingIDs);
    json["standByIDs"] = json::textArray(standByIDs);
    json["tutorGroupIDs"] = json::textArray(tutorGroupIDs);
    json["assignedLectureIDs"] = json::textArray(m_assignedLectureIDs);
    json["timePreferences"] = recordArray(timePreferences);
    json["comments"] = recordArray(comments);
    json["wisherID"] = json::optionalText(wisherID);
    json["wisher"] = m_wisher ? m_wisher->toJson() : Json(nullptr);
    model_json::writeRecordTail(json, *this);
    return json;
}

void Professor::readIdLists(const Json& json)
{
    m_lectureIDs = model_json::readTextList(json, "lectureIDs");
    clearLectureCache();
    meetingIDs = model_json::readTextList(json, "meetingIDs");
    standByIDs = model_json::readTextList(json, "standByIDs");
    tutorGroupIDs = model_json::readTextList(json, "tutorGroupIDs");
}

std::unique_ptr<Professor> Professor::fromJson(const Json& json)
{
    auto professor = std::make_unique<Professor>(json::readString(json, "name"));
    Professor& p = *professor;
    p.id = json::readInt(json, "id", 0);
    p.email = json::readString(json, "email");
    p.phoneNumber = json::readString(json, "phoneNumber");
    p.office = json::readString(json, "office");
    p.department = json::readString(json, "department");
    p.employmentStatus = json::readString(json, "employmentStatus", QStringLiteral("full-time"));
    p.m_seminar = json::readOptionalString(json, "seminar");
    p.m_profileID = json::readOptionalString(json, "profileID");
    p.compactSessions = json::readBool(json, "compactSessions", false);
    p.balancedDays = json::readBool(json, "balancedDays", false);
    p.maxTeachingHours = model_json::readTruncatedInt(json, "maxTeachingHours", 40);
    p.preferredTeachingHours = model_json::readTruncatedInt(json, "preferredTeachingHours", 20);
    p.active = json::readBool(json, "active", true);
    p.notes = json::readString(json, "notes");
    p.lectureHours = model_json::readTruncatedInt(json, "lectureHours", 0);
    p.readIdLists(json);
    p.m_assignedLectureIDs = model_json::readTextList(json, "assignedLectureIDs");
    p.timePreferences = readRecordList<TimePreference>(json, "timePreferences");
    p.comments = readRecordList<Comment>(json, "comments");
    p.wisherID = json::readOptionalString(json, "wisherID");
    if (const Json* wisher = json::member(json, "wisher"))
        p.m_wisher = Wisher::fromJson(json::asObject(*wisher, QStringLiteral("wisher")));
    model_json::readRecordTail(p, json, model_json::ImportParameters::strict);
    return professor;
}

void Professor::sortLecturesByName(School& school)
{
    if (m_lectureIDs.isEmpty())
        return;
    m_lectureIDs = idsSortedByName<Lecture>(
        m_lectureIDs, [&](const QString& lectureId) { return school.findLectureById(lectureId); });
    clearLectureCache();
}

void Professor::sortMeetingsByName(School& school)
{
    meetingIDs = idsSortedByName<Meeting>(
        meetingIDs, [&](const QString& meetingId) { return school.findMeetingById(idFromText(meetingId)); });
}

void Professor::restoreChildReferences(const Json& json, School& school)
{
    try {
        readIdLists(json);
        sortLecturesByName(school);
        sortMeetingsByName(school);
        refreshSessions();
    } catch (const std::exception& error) {
        LoggingSystem::logError(
            logPrefix() + QStringLiteral("Relationship restoration failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

}  // namespace kt
