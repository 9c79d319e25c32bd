/*
 * Builds the school in two phases. The first gives teachers and rooms their JSON and ids, then
 * merges the lecture rows into a tree of courses, groups and subjects. The second walks that tree
 * and writes courses, group lectures and sessions. Teachers and rooms must be collected before the
 * lectures, because a row's names are resolved against their id tables. The size limits are
 * checked in the first phase, before the bulk of the output exists. Results gather in members that
 * build() finally moves out, so one instance serves one call.
 */
#include "kt01/import_export/xlsx/excel_template_importer.h"

#include <algorithm>

#include <QSet>

#include "kt01/import_export/xml_import.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/model_json.h"

namespace kt {

namespace {

using model_json::idText;

constexpr int kDays = 5;
constexpr int kSlotsPerDay = 8;
// Slot n starts at 480 + 45 * n minutes, so the eight slots follow each other without a gap: the
// first starts at 480 (08:00), the last at 795 (13:15) and ends at 840 (14:00).
constexpr int kFirstSlotStart = 8 * 60;
constexpr int kSlotMinutes = 45;
constexpr int kFreeStatus = 4;

// Builds the weekly grid that the courses and student groups refer to by id. The two lists run in
// parallel, one inner list of eight entries per day, so they must keep the same shape.
Json timeCollection(qint64 id)
{
    Json intervals = Json::array();
    Json slotTypes = Json::array();
    for (int day = 0; day < kDays; ++day) {
        Json slots = Json::array();
        for (int slot = 0; slot < kSlotsPerDay; ++slot)
            slots.push_back(Json{{"day", day}, {"startMinutes", kFirstSlotStart + kSlotMinutes * slot},
                {"durationMinutes", kSlotMinutes}});
        intervals.push_back(std::move(slots));
        slotTypes.push_back(Json(std::vector<int>(kSlotsPerDay, 0)));
    }
    return Json{{"id", id}, {"name", "Template"}, {"days", kDays}, {"intervals", std::move(intervals)},
        {"slotTypes", std::move(slotTypes)}};
}

}  // namespace

ImporterResult ExcelTemplateImporter::build(const ExcelTemplateData& data, const QString& schoolName)
{
    const qint64 timeCollectionId = nextId();
    Json collection = timeCollection(timeCollectionId);
    collectTeachers(data.teachers);
    collectRooms(data.rooms);
    // Adding the listed courses before any lesson fixes their order and spelling, and keeps a
    // course that no lesson uses. A name listed twice gives one course.
    for (const QString& name : data.courses)
        course(name);
    for (const TplLecture& lecture : data.lectures) {
        _throwIfCancelled();
        collectLesson(lecture);
    }
    checkGroupLectureCount();

    Json courses = Json::array();
    for (const Course& c : m_courses) {
        _throwIfCancelled();
        courses.push_back(courseJson(c, timeCollectionId));
    }
    if (m_optional > 0) {
        _warnOnce(QStringLiteral("optional"),
            QString::number(m_optional)
                + QStringLiteral(" subject(s) are taught to only some groups of their course; imported as optional "
                                 "lectures."));
    }
    _warnOnce(QStringLiteral("unplaced"),
        QStringLiteral(
            "Lessons were imported unscheduled — run the solver in Kestrune to place them on the timetable."));

    // The counts are read before the arrays are moved into the school record; afterwards their
    // sizes would no longer be the real ones.
    ImporterResult result;
    result.counts = {{QStringLiteral("teachers"), qint64(m_professors.size())},
        {QStringLiteral("rooms"), qint64(m_rooms.size())}, {QStringLiteral("courses"), m_courses.size()},
        {QStringLiteral("groups"), m_groups}, {QStringLiteral("lectures"), m_lectures},
        {QStringLiteral("optional"), m_optional}, {QStringLiteral("sessions"), qint64(m_sessions.size())}};
    result.warnings = data.notes + warnings();
    result.school = xml_import::schoolRecord(schoolName, kDays, std::move(collection), std::move(courses),
        std::move(m_rooms), std::move(m_professors), std::move(m_sessions));
    return result;
}

// Names and codes share one lookup table, so a lesson may use either. A row whose name is already
// taken still gets its own teacher record; it just cannot be reached by that name.
void ExcelTemplateImporter::collectTeachers(const QList<TplTeacher>& teachers)
{
    // Has the same five by eight shape as the time collection, all zeros, and serves for all the
    // teachers.
    const Json noWishes(std::vector<std::vector<int>>(kDays, std::vector<int>(kSlotsPerDay, 0)));
    for (const TplTeacher& teacher : teachers) {
        _throwIfCancelled();
        const qint64 id = nextId();
        Json professor = xml_import::objectWithRoom(4);
        professor["id"] = id;
        professor["name"] = teacher.name;
        if (!teacher.email.isEmpty())
            professor["email"] = teacher.email;
        professor["wisher"] = xml_import::wisherJson(noWishes);
        m_professors.push_back(std::move(professor));
        // A name or code listed twice names the first teacher listed with it.
        for (const QString& name : {teacher.name, teacher.code}) {
            const int key = m_caseBlind.keyOf(name);
            if (!name.isEmpty() && !m_teacherIds.contains(key))
                m_teacherIds.insert(key, idText(id));
        }
    }
}

void ExcelTemplateImporter::collectRooms(const QList<TplRoom>& rooms)
{
    for (const TplRoom& room : rooms) {
        _throwIfCancelled();
        const qint64 id = nextId();
        Json roomJson = xml_import::objectWithRoom(3);
        roomJson["id"] = id;
        roomJson["name"] = room.name;
        // A capacity that was empty or could not be read is written as 0.
        roomJson["numStudents"] = room.capacity.value_or(0);
        m_rooms.push_back(std::move(roomJson));
        const int key = m_caseBlind.keyOf(room.name);
        if (!m_roomIds.contains(key))
            m_roomIds.insert(key, idText(id));
    }
}

// Finds or adds a course. The returned reference points into m_courses, and a later call that adds
// a course may move the list's storage, so it must not be kept across calls.
ExcelTemplateImporter::Course& ExcelTemplateImporter::course(const QString& name)
{
    // Validation matched lessons to the courses tab regardless of case; they group the same way,
    // under the spelling first seen (the courses tab's).
    const int key = m_caseBlind.keyOf(name);
    const auto found = m_courseIndexes.constFind(key);
    if (found != m_courseIndexes.constEnd())
        return m_courses[*found];
    // The size before the append is the index the new course will get, so this line has to stay
    // ahead of the append.
    m_courseIndexes.insert(key, m_courses.size());
    m_courses.append(Course{name, {}});
    return m_courses.last();
}

// Merges one row into its course, group and subject. Two rows for the same three, asking for 3 and
// 2 hours with different teachers, become one requirement of 5 hours with both teachers.
void ExcelTemplateImporter::collectLesson(const TplLecture& lecture)
{
    const QString courseName = lecture.course.isEmpty() ? QStringLiteral("Imported") : lecture.course;
    const QString subject = lecture.subject.isEmpty() ? QStringLiteral("Subject") : lecture.subject;
    if (lecture.hoursPerWeek > kMaxHoursPerRow) {
        throw FormatException(QStringLiteral("The Lectures tab asks for %1 hours per week of %2 in %3; a row may ask "
                                             "for at most %4.")
                                  .arg(lecture.hoursPerWeek)
                                  .arg(subject, courseName)
                                  .arg(kMaxHoursPerRow));
    }
    const qint64 hours = std::max<qint64>(1, lecture.hoursPerWeek);
    // This sum equals the number of sessions groupLecture() will create, so the limit is enforced
    // before any session is built.
    m_sessionCount += hours;
    if (m_sessionCount > DocumentValidator::kMaxListEntries) {
        throw FormatException(QStringLiteral("The Lectures tab asks for more than %1 lessons in all, more than a "
                                             "document can hold.")
                                  .arg(DocumentValidator::kMaxListEntries));
    }
    Course& c = course(courseName);
    // The fallback is the course's stored spelling, not the row's. Group names are matched
    // exactly, so rows for "Year 7" and "year 7" with no group would otherwise end up in two
    // groups of one course.
    const QString groupName = lecture.group.isEmpty() ? c.name : lecture.group;
    const int groupKey = m_exact.keyOf(groupName);
    auto groupIndex = c.groupIndexes.constFind(groupKey);
    if (groupIndex == c.groupIndexes.constEnd()) {
        groupIndex = c.groupIndexes.insert(groupKey, c.groups.size());
        c.groups.append(Group{groupName, {}});
    }
    Group& group = c.groups[*groupIndex];
    const int subjectKey = m_exact.keyOf(subject);
    // Has to be asked before the subscript below, which creates the entry.
    const bool newSubject = !group.subjects.contains(subjectKey);
    Requirement& requirement = group.subjects[subjectKey];
    if (newSubject)
        requirement.subject = subject;
    // An empty name has no entry in the table, so the lookup gives an empty id and no teacher is
    // added. The room below works the same way.
    if (const QString id = m_teacherIds.value(m_caseBlind.keyOf(lecture.teacher)); !id.isEmpty())
        requirement.teacherIds.insert(id);
    if (const QString id = m_roomIds.value(m_caseBlind.keyOf(lecture.room)); !id.isEmpty())
        requirement.roomIds.insert(id);
    requirement.hours += hours;
}

// The keys can be compared across groups because they all come from m_exact. Subjects keep the
// order in which they first appear.
QList<std::pair<int, QString>> ExcelTemplateImporter::subjectsOf(const Course& course)
{
    QList<std::pair<int, QString>> subjects;
    QSet<int> seen;
    for (const Group& group : course.groups) {
        for (const auto& [key, requirement] : group.subjects) {
            if (!seen.contains(key)) {
                seen.insert(key);
                subjects.append({key, requirement.subject});
            }
        }
    }
    return subjects;
}

void ExcelTemplateImporter::checkGroupLectureCount() const
{
    // Every group of a course gets a lecture of each of the course's subjects, taken or not, so a
    // few rows can ask for very many.
    qint64 groupLectures = 0;
    // If the rows of a course name 30 groups and 40 subjects, it counts 30 * 40 = 1200, even if 40
    // rows were enough to name them. A course without lessons counts 0.
    for (const Course& c : m_courses)
        groupLectures += qint64(c.groups.size()) * subjectsOf(c).size();
    if (groupLectures > DocumentValidator::kMaxListEntries) {
        throw FormatException(QStringLiteral("The template would make %1 group lectures (every group of a course "
                                             "gets each of its subjects); a document holds at most %2.")
                                  .arg(groupLectures)
                                  .arg(DocumentValidator::kMaxListEntries));
    }
}

Json ExcelTemplateImporter::courseJson(const Course& c, qint64 timeCollectionId)
{
    const QString collectionId = idText(timeCollectionId);
    Json course = xml_import::courseRecord(nextId(), c.name, QString(), collectionId);
    // A course without lessons still gets one group, named after it, and no lectures.
    const QList<Group> groups = c.groups.isEmpty() ? QList<Group>{Group{c.name, {}}} : c.groups;
    Json& studentGroups = course["studentGroups"];
    // Entry i of studentGroups is the record of groups[i]. The loop over the subjects relies on
    // this to find a group's id and to attach its lectures.
    for (const Group& group : groups) {
        _throwIfCancelled();
        studentGroups.push_back(xml_import::studentGroupRecord(nextId(), group.name, QString(), collectionId));
    }
    m_groups += groups.size();
    for (const auto& [subjectKey, subject] : subjectsOf(c)) {
        _throwIfCancelled();
        qsizetype taking = 0;
        // The course lecture carries the largest demand among its groups: with 4 hours for one
        // group and 3 for another it says 4, while the groups still get 4 and 3 sessions.
        qint64 sessionsPerWeek = 1;
        for (const Group& group : groups) {
            if (const Requirement* requirement = group.subjects.find(subjectKey)) {
                ++taking;
                sessionsPerWeek = std::max(sessionsPerWeek, requirement->hours);
            }
        }
        // One group without the subject is enough to make the lecture optional for the course.
        const bool optional = taking < groups.size();
        const qint64 lectureId = nextId();
        Json lecture = xml_import::simpleCourseLectureJson(lectureId, subject, optional, sessionsPerWeek);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            _throwIfCancelled();
            Json groupLectureJson = groupLecture(groups[i].subjects.find(subjectKey), subject, lectureId,
                studentGroups[std::size_t(i)]["id"].get<qint64>());
            // The id must be read before the next statement moves the record away.
            lecture["groupLectureIDs"].push_back(idText(groupLectureJson["id"].get<qint64>()));
            studentGroups[std::size_t(i)]["groupLectures"].push_back(std::move(groupLectureJson));
        }
        course["courseLectures"].push_back(std::move(lecture));
        ++m_lectures;
        m_optional += optional ? 1 : 0;
    }
    return course;
}

// A null requirement means that the group does not take the subject. It still gets a record,
// marked as not performed and without teachers, rooms or sessions. Otherwise one session is made
// per hour, all in the same room.
Json ExcelTemplateImporter::groupLecture(
    const Requirement* requirement, const QString& subject, qint64 courseLectureId, qint64 groupId)
{
    // Drawn before the sessions are made, because each of them refers back to this id.
    const qint64 id = nextId();
    const bool takes = requirement != nullptr;
    // A lesson's sessions and lecture take the first room its rows name.
    const QString roomId = takes && !requirement->roomIds.isEmpty() ? requirement->roomIds.items().first() : QString();
    QStringList sessionIds;
    const qint64 sessions = takes ? std::max<qint64>(1, requirement->hours) : 0;
    for (qint64 i = 0; i < sessions; ++i) {
        const qint64 sessionId = nextId();
        m_sessions.push_back(xml_import::lectureSessionJson(
            {.id = sessionId, .status = kFreeStatus, .roomId = roomId, .groupLectureId = id}));
        sessionIds.append(idText(sessionId));
    }
    return xml_import::groupLectureJson({.id = id,
        .name = subject,
        .courseLectureId = courseLectureId,
        .studentGroupId = groupId,
        .performed = takes,
        .professorIds = takes ? requirement->teacherIds.items() : QStringList(),
        .roomIds = roomId.isEmpty() ? QStringList() : QStringList{roomId},
        .sessionIds = std::move(sessionIds)});
}

}  // namespace kt
