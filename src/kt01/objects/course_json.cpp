// The document form of a course: its record, the reading of its lectures, groups and topics,
// and the second reading pass that links them once the school is known.
#include <QHash>
#include <QSet>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idText;

namespace {

// The "type" text picks the class to build; a record without one is read as a simple lecture.
std::unique_ptr<CourseLecture> readCourseLecture(const Json& json)
{
    const QString type = json::readString(json, "type", QStringLiteral("simple"));
    if (type == QLatin1String("multi"))
        return CourseMultiLecture::fromJson(json);
    if (type == QLatin1String("sub"))
        LoggingSystem::logWarning(QStringLiteral("Unexpected CourseSubLecture at top level, skipping"));
    return CourseSimpleLecture::fromJson(json);
}

// Picks the multi lectures by their runtime type, in the group's order. The pointers are borrowed
// from the group.
std::vector<GroupMultiLecture*> multiLecturesOf(const StudentGroup& group)
{
    std::vector<GroupMultiLecture*> found;
    for (GroupLecture* lecture : group.getLectures()) {
        if (auto* multi = dynamic_cast<GroupMultiLecture*>(lecture))
            found.push_back(multi);
    }
    return found;
}

// Drops feeder ids that name no normal group of the course.
void repairFeeders(const std::vector<StudentGroup*>& groups)
{
    // All ids are collected before any list is filtered, because a group may name a feeder that
    // stands later in the course. With normal groups 1 and 2, the feeders 2 and 5 become just 2;
    // the id of a diversification group is dropped too.
    QSet<qint64> normalIds;
    for (const StudentGroup* group : groups) {
        if (!group->isDiversification())
            normalIds.insert(group->id);
    }
    for (StudentGroup* group : groups)
        std::erase_if(group->feederGroupIds, [&](qint64 feeder) { return !normalIds.contains(feeder); });
}

}  // namespace

Json Course::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["cycle"] = json::optionalText(m_cycle);
    json["tutorTime"] = tutorTime;
    json["color"] = m_color;
    json["courseLectures"] = model_json::writeRecords(courseLectures());
    json["studentGroups"] = model_json::writeRecords(studentGroups());
    // The key is left out when there are no topics, unlike the lecture and group lists, which are
    // written even when empty.
    if (!m_diversificationTopics.empty())
        json["diversificationTopics"] = model_json::writeRecords(m_diversificationTopics);
    json["comments"] = model_json::writeRecords(comments);
    json["schoolID"] = json::optionalText(schoolID);
    json["loading"] = isLoading();
    json["schoolTime"] = schoolTime;
    json["timeCollectionID"] = json::optionalText(timeCollectionID);
    json["description"] = description;
    json["courseCode"] = courseCode;
    json["active"] = active;
    model_json::writeRecordTail(json, *this);
    return json;
}

// Fills the members directly instead of going through setters such as setCycle, addLecture and
// addGroup. Those notify, need a school or create group lectures, while the document already
// brings its own. The links between the objects wait for restoreChildReferences.
std::unique_ptr<Course> Course::fromJson(const Json& json)
{
    auto course = std::make_unique<Course>(json::readString(json, "name"));
    course->id = json::readId(json, "id");
    course->m_cycle = json::readOptionalString(json, "cycle");
    course->tutorTime = json::readInt(json, "tutorTime", 0);
    course->m_color = json::readString(json, "color", QStringLiteral("#0000FF"));
    course->m_courseLectures =
        model_json::readRecords<std::unique_ptr<CourseLecture>>(json, "courseLectures", readCourseLecture);
    course->m_studentGroups = model_json::readRecords<std::unique_ptr<StudentGroup>>(
        json, "studentGroups", [](const Json& element) { return StudentGroup::fromJson(element); });
    course->m_diversificationTopics = model_json::readRecords<DiversificationTopic>(
        json, "diversificationTopics", [](const Json& element) { return DiversificationTopic::fromJson(element); });
    // Needs the complete group list, so it comes after the groups are read.
    repairFeeders(course->studentGroups());
    course->comments = model_json::readRecords<Comment>(
        json, "comments", [](const Json& element) { return Comment::fromJson(element); });
    course->schoolID = json::readOptionalString(json, "schoolID");
    // Comes after the lectures and groups are stored, because setLoading hands the flag on to
    // them; called earlier it would reach empty lists.
    course->setLoading(json::readBool(json, "loading", false));
    course->schoolTime = json::readBool(json, "schoolTime", true);
    course->timeCollectionID = json::readOptionalString(json, "timeCollectionID");
    course->description = json::readString(json, "description");
    course->courseCode = json::readString(json, "courseCode");
    course->active = json::readBool(json, "active", true);
    model_json::readRecordTail(*course, json, model_json::ImportParameters::strict);
    return course;
}

namespace {

// Teachers that older documents kept on course lectures move to the group lectures without any.
void migrateLectureTeachers(const Json& json, const std::vector<StudentGroup*>& groups)
{
    // Keyed by the lecture id as text, the form in which group lectures name their course lecture.
    // The teachers are taken from the raw document, not from the lecture objects already built.
    QHash<QString, QStringList> teachersByLecture;
    if (const Json* lectures = json::member(json, "courseLectures"); lectures && lectures->is_array()) {
        for (const Json& element : *lectures) {
            if (!element.is_object())
                continue;
            const QStringList teachers = model_json::readAnyTextList(element, "professorIDs");
            if (!teachers.isEmpty())
                teachersByLecture.insert(QString::number(json::readInt(element, "id", 0)), teachers);
        }
    }
    if (teachersByLecture.isEmpty())
        return;
    for (const StudentGroup* group : groups) {
        for (GroupLecture* lecture : group->getLectures()) {
            const auto it = teachersByLecture.constFind(lecture->getCourseLectureID().value_or(QString()));
            // A group lecture with teachers of its own keeps them unchanged. If course lecture 12
            // lists teacher 3, only those group lectures of 12 that have no teacher receive 3.
            if (it == teachersByLecture.constEnd() || !lecture->professorIDs().isEmpty())
                continue;
            for (const QString& teacher : *it)
                lecture->addProfessorID(teacher);
        }
    }
}

// Tries the id first and the name second, because names can repeat or change while an id is exact.
// When neither fits, the sub-lecture is left unlinked, the candidates are logged and reading goes
// on.
void linkSubLecture(GroupSubLecture& sub, const CourseMultiLecture& lecture)
{
    if (sub.courseSubLectureID) {
        for (CourseSubLecture* candidate : lecture.subLectures()) {
            if (idText(candidate->id) == *sub.courseSubLectureID) {
                sub.setCourseSubLecture(candidate);
                return;
            }
        }
    }
    // Read before the link is set, so the warning shows the id that came from the document; "null"
    // stands for none.
    const QString oldId = sub.courseSubLectureID.value_or(QStringLiteral("null"));
    for (CourseSubLecture* candidate : lecture.subLectures()) {
        // The first sub-lecture with the same name wins. This also catches references to "0" that
        // numberCourseSubLectures could not redirect.
        if (candidate->name() == sub.name()) {
            sub.setCourseSubLecture(candidate);
            LoggingSystem::logWarning(QStringLiteral("GroupSubLecture \"%1\" matched by name (ID mismatch) - "
                                                     "courseSubLectureID: %2, CourseSubLecture ID: %3")
                                          .arg(sub.name(), oldId, idText(candidate->id)));
            return;
        }
    }
    QStringList available;
    for (const CourseSubLecture* candidate : lecture.subLectures())
        available.append(candidate->name() + QLatin1Char(':') + idText(candidate->id));
    LoggingSystem::logError(
        QStringLiteral("GroupSubLecture \"%1\" (courseSubLectureID: %2) could not be matched to any "
                       "CourseSubLecture in CourseMultiLecture \"%3\" (available: %4)")
            .arg(sub.name(), oldId, lecture.name(), available.join(QStringLiteral(", "))));
}

// Course sub-lectures read with id 0 get lecture ids; a group sub-lecture that named "0" is
// pointed at the new id when only one sub-lecture of its multi lecture had 0.
void numberCourseSubLectures(CourseMultiLecture& lecture, School& school, const std::vector<StudentGroup*>& groups)
{
    std::vector<CourseSubLecture*> unnumbered;
    for (CourseSubLecture* sub : lecture.subLectures()) {
        if (sub->id == 0)
            unnumbered.push_back(sub);
    }
    for (CourseSubLecture* sub : unnumbered)
        sub->id = school.generateLectureId();
    // With two sub-lectures at 0, "0" does not tell which one is meant, so those references stay
    // and linkSubLecture falls back on the name. With one, say renumbered to 41, every "0" below
    // becomes "41".
    if (unnumbered.size() != 1)
        return;
    const QString newId = idText(unnumbered.front()->id);
    for (const StudentGroup* group : groups) {
        for (GroupMultiLecture* multi : multiLecturesOf(*group)) {
            // A "0" under another course lecture means a different sub-lecture and must not be
            // redirected here.
            if (multi->getCourseLectureID() != idText(lecture.id))
                continue;
            for (GroupSubLecture* sub : multi->subLectures()) {
                if (sub->courseSubLectureID == QLatin1String("0"))
                    sub->courseSubLectureID = newId;
            }
        }
    }
}

// Group sub-lectures read with id 0 get sub-lecture ids. Their teachers name them anew; the
// sessions' choices under "0" move to the new id when only one option of the multi-lecture had 0.
void numberGroupSubLectures(GroupMultiLecture& multi, School& school)
{
    std::vector<GroupSubLecture*> unnumbered;
    for (GroupSubLecture* sub : multi.subLectures()) {
        if (sub->id != 0)
            continue;
        unnumbered.push_back(sub);
        // Done while the id is still 0, so the teacher gives up the entry made under the old id;
        // the next loop adds the sub-lecture again under the new one.
        for (Professor* professor : sub->professors())
            professor->removeLectureDirectly(*sub);
    }
    for (GroupSubLecture* sub : unnumbered) {
        // Group sub-lectures draw from the school's sub-lecture ids, whereas course sub-lectures
        // draw from its lecture ids.
        sub->id = school.generateSubLectureId();
        for (Professor* professor : sub->professors())
            professor->addLecture(*sub);
    }
    if (unnumbered.size() != 1)
        return;
    for (Session* session : multi.sessions()) {
        // Only multi-lecture sessions hold choices by sub-lecture; other kinds are passed over. If
        // the single unnumbered option got id 57, a choice stored under "0" is now found under
        // "57".
        if (auto* multiSession = dynamic_cast<MultiLectureSession*>(session))
            multiSession->renameSubLectureKey(QStringLiteral("0"), idText(unnumbered.front()->id));
    }
}

}  // namespace

// The order matters: lectures and groups first learn their course, then teachers move, then course
// sub-lectures get their ids, and only then are group sub-lectures linked. Without a school the
// linking still runs, but nothing is numbered, since new ids come from the school.
void Course::restoreChildReferences(const Json& json)
{
    for (const auto& lecture : m_courseLectures)
        lecture->setCourse(this);
    for (const auto& group : m_studentGroups) {
        group->setSchool(m_school);
        group->setCourse(this);
    }
    migrateLectureTeachers(json, studentGroups());
    // Must finish before the linking below, which compares ids: a group sub-lecture redirected
    // from "0" to the new id then matches by id instead of by name.
    for (const auto& lecture : m_courseLectures) {
        auto* multiLecture = dynamic_cast<CourseMultiLecture*>(lecture.get());
        if (multiLecture && m_school)
            numberCourseSubLectures(*multiLecture, *m_school, studentGroups());
    }
    for (const auto& group : m_studentGroups) {
        for (GroupMultiLecture* multi : multiLecturesOf(*group)) {
            const auto* lecture = dynamic_cast<const CourseMultiLecture*>(multi->courseLecture());
            // A multi lecture whose course lecture is absent or not a multi lecture has no
            // sub-lectures to match, so it is passed over whole.
            if (!lecture)
                continue;
            for (GroupSubLecture* sub : multi->subLectures())
                linkSubLecture(*sub, *lecture);
            if (m_school)
                numberGroupSubLectures(*multi, *m_school);
        }
    }
}

}  // namespace kt
