/*
 * Turns roster groups into one school document in two passes. gather() first merges them into a
 * tree of grades, sections and subjects; course() and courseLecture() then walk that tree and
 * write JSON. Courses are built after checkDocumentSize() has accepted the complete tree. Teachers
 * and sessions do not belong to a course record: they collect in member arrays that buildAll()
 * moves into the school at the end. The counters grow during the second pass, so the warnings and
 * counts based on them are read after it.
 */
#include "kt01/import_export/additio/additio_importer.h"

#include <algorithm>
#include <vector>

#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/sessions/session_status.h"

namespace kt {

namespace {

using model_json::idText;
using text_import::trimmedText;

// A roster group carries no times, so the week is a fixed grid: minutes since midnight, eight
// one-hour slots from 480 (8:00) to 960 (16:00).
constexpr int kDays = 5;
constexpr int kSlotsPerDay = 8;
constexpr int kDayStart = 8 * 60;
constexpr int kSlotMinutes = 60;

// Class names longer than this are taken whole.
constexpr qsizetype kMaxSplitLength = 256;

bool isTrailingSeparator(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u':';
}

}  // namespace

ImporterResult AdditioImporter::buildAll(const QList<AdditioGroup>& groups, const QString& schoolName)
{
    // The id text of the time collection doubles as the "already used" mark. A second run would
    // add its groups to the tree and counters of the first.
    if (!m_tcId.isEmpty())
        throw StateError(QStringLiteral("An AdditioImporter builds one school only."));
    // Set before checkDocumentSize() and _makeSessions(), which both depend on it; with the
    // initial 0 no lecture would get a session.
    m_perWeek = 1;
    const qint64 timeCollectionId = nextId();
    m_tcId = idText(timeCollectionId);
    Json timeCollection = xml_import::periodTimeCollection(
        timeCollectionId, QStringLiteral("Additio"), kDays, kSlotsPerDay, kDayStart, kSlotMinutes);
    for (const AdditioGroup& group : groups) {
        _throwIfCancelled();
        gather(group);
    }
    // Needs the merged tree, since repeated rosters of one class and subject add nothing to the
    // totals, and comes before the first course so that an oversized roster is refused early.
    checkDocumentSize();

    Json courses = Json::array();
    for (const auto& [key, grade] : m_grades) {
        _throwIfCancelled();
        courses.push_back(course(grade));
    }

    if (m_lectures > 0) {
        _warnOnce(QStringLiteral("no_hours"),
            QStringLiteral("Additio does not export weekly hours; each subject was created with %1 session(s) per "
                           "week \u2014 adjust them after import.")
                .arg(m_perWeek));
    }
    if (m_optional > 0) {
        _warnOnce(QStringLiteral("optional"),
            QStringLiteral("%1 subject(s) are taught to only some sections of their grade; imported as optional "
                           "lectures (performed only by the right group). Review them in each group's Options tab.")
                .arg(m_optional));
    }
    if (m_sectionWithoutHeader) {
        _warnOnce(QStringLiteral("roster"),
            QStringLiteral("No Additio metadata/header was recognized in one or more sections; rows were counted as "
                           "students."));
    }
    _warnOnce(QStringLiteral("privacy"),
        QStringLiteral("Imported classes, subjects and sizes; student names and grades were not imported (Kestrune "
                       "does not store student-level data)."));

    ImporterResult result;
    // Read the sizes of the teacher and session arrays here, because the school record below takes
    // both arrays away.
    result.counts = {{QStringLiteral("grades"), qint64(m_grades.size())}, {QStringLiteral("sections"), m_sections},
        {QStringLiteral("lectures"), m_lectures}, {QStringLiteral("optional"), m_optional},
        {QStringLiteral("teachers"), qint64(m_professors.size())},
        {QStringLiteral("sessions"), qint64(m_sessions.size())}, {QStringLiteral("students"), m_students}};
    result.warnings = warnings();
    result.school = xml_import::schoolRecord(schoolName.isEmpty() ? QStringLiteral("Imported (Additio)") : schoolName,
        kDays, std::move(timeCollection), std::move(courses), Json::array(), std::move(m_professors),
        std::move(m_sessions));
    // A moved-from value has no content to rely on, so both members become empty arrays again.
    m_professors = Json::array();
    m_sessions = Json::array();
    return result;
}

// Merges one roster into the tree. "4B - Maths" with subject "Maths" is reduced to "4B", then
// split into grade "4" and section "B"; a roster "4B - Latin" lands in the same section and adds a
// second subject.
void AdditioImporter::gather(const AdditioGroup& group)
{
    if (group.headerMissing)
        m_sectionWithoutHeader = true;
    const QString subject = trimmedText(group.subject);
    const QString base = _stripSubject(group.name, subject);
    // A name that does not split serves as both: "Robotics" becomes grade "Robotics" with one
    // section "Robotics".
    auto [gradeName, sectionName] = _splitGradeSection(base);
    if (sectionName.isEmpty())
        sectionName = base;

    Grade& grade = entryNamed(m_grades, gradeName);
    Section& section = entryNamed(grade.sections, sectionName);

    // Two rosters of one class count the same students twice, not more of them.
    section.students = std::max(section.students, group.students);
    const QString trimmedTeacher = trimmedText(group.teacher);
    const std::optional<QString> teacher =
        trimmedTeacher.isEmpty() ? std::nullopt : std::optional<QString>(trimmedTeacher);
    // The first roster that names a teacher settles the teacher of the section itself; the teacher
    // of a subject is kept separately below.
    if (!section.teacher)
        section.teacher = teacher;
    // Without a subject the class still exists with its size and teacher, but this roster adds no
    // lecture.
    if (subject.isEmpty())
        return;
    const QString subjectKey = subject.toLower();
    if (!grade.subjects.contains(subjectKey))
        grade.subjects[subjectKey] = subject;
    // Both containers are filled together, so a key in subjectKeys also has an entry in
    // subjectTeachers, which is empty when the roster names no teacher.
    section.subjectKeys.insert(subjectKey);
    section.subjectTeachers.insert(subjectKey, teacher);
}

// Predicts from the tree what course() will create. A grade with 2 sections and 3 subjects makes 6
// lectures of sections; if each section takes 2 of the subjects, that is 4 sessions at one a week.
void AdditioImporter::checkDocumentSize() const
{
    qint64 sessions = 0;
    qint64 groupLectures = 0;
    for (const auto& [gradeKey, grade] : m_grades) {
        groupLectures += qint64(grade.sections.size()) * qint64(grade.subjects.size());
        for (const auto& [sectionKey, section] : grade.sections)
            sessions += qint64(section.subjectKeys.size()) * m_perWeek;
    }
    const QString roster = QStringLiteral("The roster");
    xml_import::refuseAbove(roster, sessions, xml_import::kMaxImportedSessions, QStringLiteral("sessions"));
    // Every section of a grade gets a lecture of every subject of the grade, taken or not.
    xml_import::refuseAbove(
        roster, groupLectures, xml_import::kMaxImportedGroupLectures, QStringLiteral("lectures of sections"));
}

// The groups are created first and stay in a local array while courseLecture() appends to them.
// They move into the course after the last subject; moved earlier, the lectures would be written
// into an emptied value.
Json AdditioImporter::course(const Grade& grade)
{
    Json courseJson = xml_import::courseRecord(nextId(), grade.name, QString(), m_tcId);
    Json groups = Json::array();
    for (const auto& [key, section] : grade.sections) {
        _throwIfCancelled();
        // Adds the merged size of the section, so a class with rosters for several subjects is
        // counted once.
        m_students += section.students;
        const QString teacherId = section.teacher ? _professorFor(*section.teacher) : QString();
        Json group = xml_import::studentGroupRecord(nextId(), section.name, teacherId, m_tcId);
        group["additional"] = QStringLiteral("Additio import: %1 students").arg(section.students);
        groups.push_back(std::move(group));
        ++m_sections;
    }
    for (const auto& [subjectKey, subject] : grade.subjects)
        courseJson["courseLectures"].push_back(courseLecture(grade, subjectKey, subject, groups));
    courseJson["studentGroups"] = std::move(groups);
    return courseJson;
}

// Makes one course lecture and a group lecture for every section of the grade. If "A" takes Latin
// and "B" does not, the lecture is optional and B's entry is marked as not performed, without
// teachers or sessions.
Json AdditioImporter::courseLecture(const Grade& grade, const QString& subjectKey, const QString& subject, Json& groups)
{
    const bool optional = std::any_of(grade.sections.begin(), grade.sections.end(),
        [&](const auto& entry) { return !entry.second.subjectKeys.contains(subjectKey); });
    const qint64 lectureId = nextId();
    Json lecture = xml_import::simpleCourseLectureJson(lectureId, subject, optional, m_perWeek);
    ++m_lectures;
    if (optional)
        ++m_optional;

    // Runs in step with the sections: course() pushed the groups while iterating the same map, so
    // position i in both is the same class.
    std::size_t groupIndex = 0;
    for (const auto& [key, section] : grade.sections) {
        _throwIfCancelled();
        const qint64 groupLectureId = nextId();
        const bool takes = section.subjectKeys.contains(subjectKey);
        QStringList professorIds;
        QStringList sessionIds;
        if (takes) {
            if (const std::optional<QString> teacher = section.subjectTeachers.value(subjectKey))
                professorIds.append(_professorFor(*teacher));
            sessionIds = _makeSessions(groupLectureId);
        }
        Json& group = groups[groupIndex++];
        group["groupLectures"].push_back(xml_import::groupLectureJson({.id = groupLectureId,
            .name = subject,
            .courseLectureId = lectureId,
            .studentGroupId = group["id"].get<qint64>(),
            .performed = takes,
            .professorIds = professorIds,
            .sessionIds = sessionIds}));
        lecture["groupLectureIDs"].push_back(idText(groupLectureId));
    }
    return lecture;
}

// Returns the id text of a teacher and creates the record on first use. Names differing only in
// case share one record, which keeps the spelling met first.
QString AdditioImporter::_professorFor(const QString& name)
{
    const QString key = name.toLower();
    if (const auto it = m_teacherIds.constFind(key); it != m_teacherIds.constEnd())
        return *it;
    const qint64 id = nextId();
    m_teacherIds.insert(key, idText(id));
    Json professor = Json::object();
    professor["id"] = id;
    professor["name"] = name;
    professor["wisher"] = xml_import::freeWisher(kDays, kSlotsPerDay);
    m_professors.push_back(std::move(professor));
    return idText(id);
}

// Appends the week's sessions of one lecture to m_sessions and returns their ids for the lecture
// to refer to. No day or hour is set, as the roster has none.
QStringList AdditioImporter::_makeSessions(qint64 groupLectureId)
{
    QStringList ids;
    for (int i = 0; i < m_perWeek; ++i) {
        const qint64 id = nextId();
        m_sessions.push_back(xml_import::lectureSessionJson(
            {.id = id, .status = sessionStatusIndex(SessionStatus::free), .groupLectureId = groupLectureId}));
        ids.append(idText(id));
    }
    return ids;
}

// Compares in lower case but cuts the original spelling: "4B - Maths" ends with " - maths", so 3 +
// 5 of its 10 characters go and "4B" stays. A name that is just the subject has no separator
// before it and is kept.
QString AdditioImporter::_stripSubject(const QString& name, const QString& subject)
{
    QString stripped = trimmedText(name);
    if (!subject.isEmpty()) {
        const QString tail = subject.toLower();
        const QString lower = stripped.toLower();
        for (const QString& separator : {QStringLiteral(" - "), QStringLiteral(" \u2013 "), QStringLiteral(": "),
                 QStringLiteral(" \u2014 "), QStringLiteral(" ")}) {
            if (lower.endsWith(separator + tail)) {
                // Lower-casing may change a text's length; never cut more than there is.
                stripped = trimmedText(stripped.chopped(std::min(separator.size() + tail.size(), stripped.size())));
                break;
            }
        }
    }
    // Dashes and colons left between the class and the removed subject ("4B -").
    qsizetype end = stripped.size();
    while (end > 0 && isTrailingSeparator(stripped[end - 1]))
        --end;
    stripped.truncate(end);
    return trimmedText(stripped);
}

std::pair<QString, QString> AdditioImporter::_splitGradeSection(const QString& text)
{
    const QString trimmed = trimmedText(text);
    // The patterns backtrack over the whole text; no class name is anywhere near this long.
    if (trimmed.size() > kMaxSplitLength)
        return {trimmed, QString()};
    // Unicode white space, but only ASCII digits.
    constexpr auto kOptions = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression spacedLetter(QStringLiteral("^(.*\\S)\\s+([A-Za-z])$"), kOptions);
    static const QRegularExpression yearLetter(QStringLiteral("^([0-9]+)\\s*([A-Za-z])$"), kOptions);
    static const QRegularExpression separated(
        QStringLiteral("^(.+?)[\\s\\-_/\u00b7]+([A-Za-z]{1,2}[0-9]?|[0-9]{1,2})$"), kOptions);
    // The first matching pattern decides: "1 ESO A" splits at its last space, "4B" between digits
    // and letter, and "ESO-B2" at the dash into "ESO" and "B2".
    for (const QRegularExpression* pattern : {&spacedLetter, &yearLetter, &separated}) {
        const QRegularExpressionMatch match = pattern->match(trimmed);
        if (match.hasMatch())
            return {trimmedText(match.captured(1)), match.captured(2)};
    }
    return {trimmed, QString()};
}

}  // namespace kt
