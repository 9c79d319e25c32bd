// The document form of group lectures and their display texts that need more than the record.
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

void GroupLecture::setChecking(bool value)
{
    // This setter and the three after it notify even when the value is unchanged. The fields are
    // public, and writing one directly leaves the listeners uninformed.
    checking = value;
    notifyListeners();
}

void GroupLecture::setColorOverride(const std::optional<QString>& color)
{
    colorOverride = color;
    notifyListeners();
}

void GroupLecture::setActive(bool value)
{
    active = value;
    notifyListeners();
}

void GroupLecture::setNotes(const QString& text)
{
    notes = text;
    notifyListeners();
}

void GroupLecture::setLectureProfile(const LectureProfile* profile)
{
    // Only the id is kept, as text, so the lecture never holds a pointer to the profile. The id is
    // wrapped in an optional because a plain text and nullopt have no common type in a
    // conditional.
    lectureProfileID = profile ? std::optional(model_json::idText(profile->id)) : std::nullopt;
    notifyListeners();
}

KTColor GroupLecture::color() const
{
    // Unlike getColor(), this ignores colorOverride, so the two can differ for the same lecture.
    if (const CourseLecture* lecture = courseLecture())
        return lecture->color();
    LoggingSystem::logWarning(
        QStringLiteral("GroupLecture %1 has no parent CourseLecture - using grey fallback color").arg(id));
    return KTColor::fromHex(QStringLiteral("#9E9E9E"));
}

QString GroupLecture::getFormattedTitle() const
{
    const Course* course = getCourse();
    const QString courseName = course && !course->name().isEmpty() ? course->name() : QStringLiteral("Unknown Course");
    const QString groupName = m_group && !m_group->name().isEmpty() ? m_group->name() : QStringLiteral("Unknown Group");
    QString lectureName;
    // The course lecture's name wins over the lecture's own here, the reverse of getDescription().
    // With own name "Extra" and course lecture "Lab", the title in course "Maths" and group "10b"
    // is "Maths-10b: Lab".
    if (const CourseLecture* lecture = courseLecture())
        lectureName = lecture->name();
    else
        lectureName = name().isEmpty() ? QStringLiteral("Unnamed Lecture") : name();
    return courseName + QLatin1Char('-') + groupName + QStringLiteral(": ") + lectureName;
}

Wisher* GroupLecture::getWisher() const
{
    if (const CourseLecture* lecture = courseLecture()) {
        // The course lecture's grid is tried at each call, so it takes over from the fallback as
        // soon as it can be found.
        if (Wisher* wisher = lecture->getWisher())
            return wisher;
    }
    // Built on first need and then kept, so repeated calls return the same grid. The lecture owns
    // it, the pointer is good only as long as the lecture lives, and toJson() does not write it.
    if (!m_fallbackWisher) {
        m_fallbackWisher = std::make_unique<Wisher>();
        if (TimeCollection* collection = getTimeCollection())
            m_fallbackWisher->setTimeCollection(collection);
    }
    return m_fallbackWisher.get();
}

QString GroupLecture::descriptionBase() const
{
    const CourseLecture* lecture = courseLecture();
    if (!lecture)
        return {};
    const QString courseName = lecture->getCourse() ? lecture->getCourse()->name() : QString();
    const QString groupName = m_group ? m_group->name() : QString();
    // Without a course name the base stays empty even if the group has one, the same rule as in
    // getDescription().
    if (courseName.isEmpty())
        return {};
    return groupName.isEmpty() ? courseName : courseName + QLatin1Char('-') + groupName;
}

Json GroupLecture::toJson() const
{
    // Teachers, rooms and sessions are written as ids only. A key added here also needs a matching
    // read in fromJson() or one of the three reading steps, or its value is lost on loading.
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["courseLectureID"] = json::optionalText(m_courseLectureID);
    json["lectureProfileID"] = json::optionalText(lectureProfileID);
    json["numStudents"] = m_numStudents;
    json["doOptional"] = m_doOptional;
    json["sessionIDs"] = json::textArray(m_sessionIDs);
    json["professorIDs"] = json::textArray(m_professorIDs);
    json["roomIDs"] = json::textArray(m_roomIDs);
    json["checking"] = checking;
    json["numSynchronisations"] = m_numSynchronisations;
    json["colorOverride"] = json::optionalText(colorOverride);
    json["active"] = active;
    json["notes"] = notes;
    json["imported"] = isImported();
    json["additional"] = additional();
    json["importParameters"] = importParametersJson();
    return json;
}

void GroupLecture::readCommonFields(const Json& json)
{
    setCourseLectureID(json::readOptionalString(json, "courseLectureID"));
    // Written straight to the field, whereas the course lecture id and the student count go
    // through setters that notify.
    lectureProfileID = json::readOptionalString(json, "lectureProfileID");
    const qint64 students = json::readInt(json, "numStudents", 0);
    // Clamped while still 64 bits wide: 4294967396 becomes 500, whereas narrowing it first would
    // give 100.
    setNumStudents(static_cast<int>(std::clamp<qint64>(students, 0, kMaxStudents)));
}

void GroupLecture::readTailFields(const Json& json)
{
    // Missing keys fall back to the values of a new lecture: not checking, no colour override,
    // active.
    setChecking(json::readBool(json, "checking", false));
    setColorOverride(json::readOptionalString(json, "colorOverride"));
    setActive(json::readBool(json, "active", true));
    setNotes(json::readString(json, "notes"));
    const qint64 synchronisations = json::readInt(json, "numSynchronisations", 0);
    // Limited before narrowing to int: -1 becomes 0 and 3000000000 becomes 2147483647.
    m_numSynchronisations = static_cast<int>(std::clamp<qint64>(synchronisations, 0, std::numeric_limits<int>::max()));
    model_json::readRecordTail(*this, json, model_json::ImportParameters::strict);
}

void GroupLecture::readIdLists(const Json& json, bool anyKind)
{
    const auto read = [&](std::string_view key) {
        // Repeats in the document are dropped here, which upholds the rule that appendOnce() keeps
        // at run time and lets removal stop at the first match.
        return id_lists::distinct(
            anyKind ? model_json::readAnyTextList(json, key) : model_json::readTextList(json, key));
    };
    // The lecture is read detached: no school, teacher or session is there to hear of the ids
    // one by one, so each list is stored whole.
    m_sessionIDs = read("sessionIDs");
    m_professorIDs = read("professorIDs");
    m_roomIDs = read("roomIDs");
}

Json GroupSimpleLecture::toJson() const
{
    // The shared keys are written first, so a key added to the base form reaches this kind without
    // a change here.
    Json json = GroupLecture::toJson();
    json["type"] = "simple";
    return json;
}

std::unique_ptr<GroupSimpleLecture> GroupSimpleLecture::fromJson(const Json& json)
{
    auto lecture = std::make_unique<GroupSimpleLecture>(json::readString(json, "name"));
    // Read before the other fields so that a warning logged by setDoOptional() carries the
    // lecture's id.
    lecture->id = json::readId(json, "id");
    lecture->readCommonFields(json);
    // Detached: a false flag only logs the clean-up warning and keeps the ids read below.
    lecture->setDoOptional(json::readBool(json, "doOptional", true));
    // This kind accepts only texts as list elements. The lists go in after the performed flag has
    // been handled.
    lecture->readIdLists(json, false);
    lecture->readTailFields(json);
    return lecture;
}

}  // namespace kt
