/*
 * Merges two views of the same teaching, the lessons with their weekly periods and the timetable
 * rows with their day and period, into one entry per class and subject. build checks the values,
 * sizes the week, registers the known teachers, rooms and classes, then collects both views and
 * writes the lectures from them. Periods that a lesson requires but the timetable does not place
 * become free sessions. The maps hold pointers into the parsed data, which must stay unchanged
 * while build runs, and each step relies on members filled by the one before.
 */
#include "kt01/import_export/untis/untis_gpu_importer.h"

#include <algorithm>
#include <vector>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/utils/kt_color.h"

namespace kt {

namespace {

using model_json::idText;
using text_import::leadingDigits;

// Minute 480 of the day, 08:00. Start and slot length are also spelled out in the refusal text of
// checkTimetable, so they have to change together.
constexpr int kDayStart = 8 * 60;
constexpr int kSlotMinutes = 45;

// Puts the name of the source in front of the shared size check; the last argument is the plural
// noun the message uses for what was counted.
void refuseAbove(qint64 count, qint64 limit, const char* what)
{
    xml_import::refuseAbove(QStringLiteral("The Untis export"), count, limit, QLatin1String(what));
}

}  // namespace

// The order of the steps matters. Values are checked before they size the grid, the grid is final
// before the first wish grid is made, and the document size is checked before the lectures and
// sessions are built.
ImporterResult UntisGpuImporter::build(const UntisGpuData& data, const QString& schoolName)
{
    checkTimetable(data);
    sizeGrid(data);
    const QStringList classCodes = sortedClassCodes(data);
    // Comes before the registrations, since each teacher registered below allocates a wish grid.
    checkRecordCounts(data, classCodes.size());
    const qint64 timeCollectionId = nextId();
    m_timeCollectionId = idText(timeCollectionId);
    Json timeCollection = xml_import::periodTimeCollection(
        timeCollectionId, QStringLiteral("Untis"), m_days, m_periods, kDayStart, kSlotMinutes);
    // A reference names the first record of its short name: filled from the back, the first stays.
    for (auto it = data.classes.rbegin(); it != data.classes.rend(); ++it)
        m_classByShort.insert(it->shortName, &*it);
    for (const UntisSubject& subject : data.subjects)
        m_subjectNames.insert(subject.shortName, subject.displayName());
    // Listed teachers are registered first, so that their full name and email are kept; a later
    // mention by short name finds the existing id.
    for (const UntisTeacher& teacher : data.teachers)
        _registerTeacher(teacher.shortName, teacher.name(), teacher.email);
    for (const UntisRoom& room : data.rooms)
        _registerRoom(room.shortName, room.displayName(), room.capacity);
    // Creates a group for every class code that occurs anywhere, which recordTakers needs to find
    // the course of a class.
    for (const QString& code : classCodes)
        _ensureClassGroup(code);

    collectRequirements(data);
    collectPlacements(data);
    // Needs both collections above, because a subject may occur in only one of them.
    recordTakers();
    checkDocumentSize(data);

    Json courses = Json::array();
    QStringList courseKeys;
    for (const auto& [key, course] : m_courseByKey)
        courseKeys.append(key);
    // Building the lectures also registers teachers and rooms that only lessons or the timetable
    // mention, so the lists of both are complete only after this loop.
    for (const QString& key : courseKeys) {
        Course& course = m_courseByKey[key];
        buildLectures(course);
        // Moves the finished record out; the course is not used again after this.
        courses.push_back(std::move(course.json));
    }
    if (!data.students.isEmpty()) {
        _warnOnce(QStringLiteral("students_dropped"),
            QStringLiteral("%1 students were read but not imported \u2014 Kestrune schedules classes, not individual "
                           "pupils.")
                .arg(data.students.size()));
    }

    // Sizes are read before the lists are moved into the school record.
    ImporterResult result;
    result.counts = {{QStringLiteral("teachers"), qint64(m_professors.size())},
        {QStringLiteral("rooms"), qint64(m_rooms.size())}, {QStringLiteral("courses"), qint64(courses.size())},
        {QStringLiteral("classes"), m_groups}, {QStringLiteral("lectures"), m_lectures},
        {QStringLiteral("placed"), m_placed}, {QStringLiteral("unplaced"), m_unplaced},
        {QStringLiteral("students"), data.students.size()}};
    result.warnings = warnings();
    result.school = xml_import::schoolRecord(schoolName, m_days, std::move(timeCollection), std::move(courses),
        std::move(m_rooms), std::move(m_professors), std::move(m_sessions));
    // The members were moved from; this makes them empty arrays again.
    m_rooms = Json::array();
    m_professors = Json::array();
    m_sessions = Json::array();
    return result;
}

// Only upper limits are checked. A day or period of 0 or below passes and later becomes an
// unplaced session.
void UntisGpuImporter::checkTimetable(const UntisGpuData& data) const
{
    for (const UntisLessonTime& time : data.lessonTimes) {
        if (time.day > xml_import::kMaxImportedDays) {
            throw FormatException(QStringLiteral("GPU001.TXT: day %1 lies beyond a week of at most %2 days.")
                                      .arg(time.day)
                                      .arg(xml_import::kMaxImportedDays));
        }
        if (time.period > xml_import::kMaxImportedPeriods) {
            throw FormatException(QStringLiteral(
                "GPU001.TXT: period %1 lies beyond a day of at most %2 periods of 45 minutes from 08:00.")
                                      .arg(time.period)
                                      .arg(xml_import::kMaxImportedPeriods));
        }
    }
    // The weekly periods of a lesson later decide how many sessions are created for each of its
    // classes, hence the limit before anything is built.
    for (const UntisLesson& lesson : data.lessons) {
        if (lesson.weeklyPeriods > xml_import::kMaxLessonPeriods) {
            throw FormatException(
                QStringLiteral("GPU002.TXT: lesson %1 has %2 weekly periods; a lesson has at most %3.")
                    .arg(lesson.number)
                    .arg(lesson.weeklyPeriods)
                    .arg(xml_import::kMaxLessonPeriods));
        }
    }
}

// Gathers codes from the class list, the lessons and the timetable, so a class missing from the
// class list still gets its group.
QStringList UntisGpuImporter::sortedClassCodes(const UntisGpuData& data)
{
    QSet<QString> codes;
    for (const UntisClass& untisClass : data.classes)
        codes.insert(untisClass.shortName);
    for (const UntisLesson& lesson : data.lessons)
        codes.unite(QSet<QString>(lesson.classes.begin(), lesson.classes.end()));
    for (const UntisLessonTime& time : data.lessonTimes)
        codes.insert(time.className);
    // Rows without a class add an empty code, which must not become a group.
    codes.remove(QString());
    QStringList sorted(codes.begin(), codes.end());
    // Gives groups and ids a fixed order, which the set lacks. It is text order: "10A" comes
    // before "5A".
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Uses the day and period counts, so sizeGrid must have run. 100 teachers on 5 days of 8 periods
// make 4000 cells.
void UntisGpuImporter::checkRecordCounts(const UntisGpuData& data, qsizetype classCount) const
{
    refuseAbove(classCount, xml_import::kMaxImportedRecords, "classes");
    refuseAbove(data.rooms.size(), xml_import::kMaxImportedRecords, "rooms");
    refuseAbove(data.teachers.size() * m_days * m_periods, xml_import::kMaxImportedWishCells, "cells of wishes");
}

// The week reaches to the highest day and period in use: rows up to day 4 and period 6 give a grid
// of 4 by 6.
void UntisGpuImporter::sizeGrid(const UntisGpuData& data)
{
    qint64 days = 0;
    qint64 periods = 0;
    for (const UntisLessonTime& time : data.lessonTimes) {
        days = std::max(days, time.day);
        periods = std::max(periods, time.period);
    }
    // Without a timetable, a day as long as the largest lesson's week, so that it fits a day.
    if (periods == 0) {
        for (const UntisLesson& lesson : data.lessons)
            periods = std::max(periods, std::min(lesson.weeklyPeriods, xml_import::kMaxImportedPeriods));
    }
    // Both fall back on their own, to 5 days and to 8 periods, when neither the timetable nor the
    // lessons give a number above 0.
    m_days = days > 0 ? days : 5;
    m_periods = periods > 0 ? periods : 8;
}

// Returns the id of a short name and creates the teacher on first sight. The first call settles
// name and email; later calls return the same id and ignore both. An empty short name gives an
// empty id and no record.
QString UntisGpuImporter::_registerTeacher(const QString& shortName, const QString& name, const QString& email)
{
    if (shortName.isEmpty())
        return QString();
    if (const auto it = m_teacherIdByShort.constFind(shortName); it != m_teacherIdByShort.constEnd())
        return *it;
    const qint64 id = nextId();
    Json professor = Json::object();
    professor["id"] = id;
    // A teacher without a name is called after the new id, such as "Teacher 12".
    professor["name"] = name.isEmpty() ? QStringLiteral("Teacher ") + idText(id) : name;
    if (!email.isEmpty())
        professor["email"] = email;
    professor["wisher"] = xml_import::freeWisher(m_days, m_periods);
    m_professors.push_back(std::move(professor));
    m_teacherIdByShort.insert(shortName, idText(id));
    return idText(id);
}

// Works as _registerTeacher does: the first call for a short name settles name and capacity, and
// an empty one creates nothing.
QString UntisGpuImporter::_registerRoom(const QString& shortName, const QString& name, std::optional<qint64> capacity)
{
    if (shortName.isEmpty())
        return QString();
    if (const auto it = m_roomIdByShort.constFind(shortName); it != m_roomIdByShort.constEnd())
        return *it;
    const qint64 id = nextId();
    Json room = Json::object();
    room["id"] = id;
    room["name"] = name.isEmpty() ? QStringLiteral("Room ") + idText(id) : name;
    // An unknown capacity is written as 0.
    room["numStudents"] = capacity.value_or(0);
    m_rooms.push_back(std::move(room));
    m_roomIdByShort.insert(shortName, idText(id));
    return idText(id);
}

// Classes with the same leading digits share a course: "10A" and "10B" both give "10". A code
// without leading digits, such as "ABI", is a course of its own.
QString UntisGpuImporter::_courseKeyFor(const QString& code)
{
    const QString digits = leadingDigits(code);
    return digits.isEmpty() ? code : digits;
}

// Adds the class as a student group of its course and creates the course with its first class. A
// code seen before is left alone, so no class has two groups.
void UntisGpuImporter::_ensureClassGroup(const QString& code)
{
    if (code.isEmpty() || m_courseKeyByClass.contains(code))
        return;
    const QString key = _courseKeyFor(code);
    // Has to be asked before the lookup below, which creates a missing course.
    const bool isNew = !m_courseByKey.contains(key);
    Course& course = m_courseByKey[key];
    if (isNew) {
        course.json = xml_import::courseRecord(nextId(), key, key, m_timeCollectionId);
    }
    // Null for a class that only lessons or the timetable mention; its code then serves as the
    // name.
    const UntisClass* untisClass = m_classByShort.value(code);
    Json group = Json::object();
    group["id"] = nextId();
    group["name"] = untisClass ? untisClass->displayName() : code;
    group["groupLectures"] = Json::array();
    // The size before the append is the position the new group will have; groupLecture uses it to
    // find the group again.
    course.groupIndex.insert(code, qsizetype(course.json["studentGroups"].size()));
    course.json["studentGroups"].push_back(std::move(group));
    course.classCodes.append(code);
    m_courseKeyByClass.insert(code, key);
    ++m_groups;
}

// Folds the lessons into one requirement per class and subject, with the teachers and rooms of all
// lessons that share the pair.
void UntisGpuImporter::collectRequirements(const UntisGpuData& data)
{
    // The classes the timetable places a lesson for, for lessons that name none.
    QHash<qint64, IndexedOrderedSet<QString>> classesOfLesson;
    for (const UntisLessonTime& time : data.lessonTimes) {
        if (!time.className.isEmpty())
            classesOfLesson[time.lessonNumber].insert(time.className);
    }
    for (const UntisLesson& lesson : data.lessons) {
        _throwIfCancelled();
        if (lesson.subject.isEmpty()) {
            _warnOnce(QStringLiteral("lesson_no_subject"),
                QStringLiteral("Some lessons referenced no subject and were skipped."));
            continue;
        }
        // Classes named by the lesson itself take precedence; the timetable is consulted only when
        // there are none. Lesson 17 without classes, but with timetable rows for "5A" and "5B",
        // counts for both.
        const QStringList classes =
            lesson.classes.isEmpty() ? classesOfLesson.value(lesson.number).items() : lesson.classes;
        if (classes.isEmpty()) {
            _warnOnce(QStringLiteral("lesson_no_class"),
                QStringLiteral("Some lessons had no class attached and were skipped (e.g. supervisions)."));
            continue;
        }
        for (const QString& code : classes) {
            Req& requirement = m_requirements[{code, lesson.subject}];
            if (!lesson.teacher.isEmpty())
                requirement.teachers.insert(lesson.teacher);
            for (const QString& room : lesson.rooms)
                requirement.rooms.insert(room);
            // Two lessons of one class and subject are the same periods seen twice, not more of them.
            requirement.hours = std::max(requirement.hours, lesson.weeklyPeriods);
        }
    }
}

// Groups the timetable rows by class and subject; a row lacking either cannot be assigned and is
// left out.
void UntisGpuImporter::collectPlacements(const UntisGpuData& data)
{
    for (const UntisLessonTime& time : data.lessonTimes) {
        _throwIfCancelled();
        if (!time.className.isEmpty() && !time.subject.isEmpty())
            m_placements[{time.className, time.subject}].append(&time);
    }
    // Duplicates are removed once, after the grouping is complete, and the result is kept because
    // _weeklyOf and groupLecture ask for it repeatedly.
    for (auto it = m_placements.constBegin(); it != m_placements.constEnd(); ++it) {
        _throwIfCancelled();
        m_dedupedPlacements.insert(it.key(), _dedupePlacements(it.value()));
    }
}

// Notes for each course which classes take which subject. A lesson or a timetable row is enough,
// and a class found in both counts once, since the takers form a set.
void UntisGpuImporter::recordTakers()
{
    // Every class of a requirement or a placement has its group, so its course exists.
    const auto take = [this](const ClassSubject& key) {
        m_courseByKey[m_courseKeyByClass.value(key.first)].takers[key.second].insert(key.first);
    };
    for (const auto& [key, requirement] : m_requirements)
        take(key);
    for (auto it = m_placements.constBegin(); it != m_placements.constEnd(); ++it)
        take(it.key());
}

// Keeps the first row of a day and period, and with it that row's teacher and room. Rows at (1,3),
// (1,3) and (2,1) leave two.
QList<const UntisLessonTime*> UntisGpuImporter::_dedupePlacements(const QList<const UntisLessonTime*>& placements)
{
    QList<const UntisLessonTime*> kept;
    QSet<QPair<qint64, qint64>> seen;
    for (const UntisLessonTime* placement : placements) {
        const bool valid = placement->day > 0 && placement->period > 0;
        // Coupled lessons write one row per teacher or room of the same period.
        if (valid && !seen.contains({placement->day, placement->period})) {
            seen.insert({placement->day, placement->period});
            kept.append(placement);
        } else if (!valid) {
            // Rows without a valid day and period cannot be compared, so they are all kept, and
            // each becomes an unplaced session.
            kept.append(placement);
        }
    }
    return kept;
}

// The larger of the placed rows and the required periods: 3 placed and 5 required give 5. A pair
// known to neither gives 0, so callers that need a session raise it to 1.
qint64 UntisGpuImporter::_weeklyOf(const QString& classCode, const QString& subject) const
{
    const ClassSubject key{classCode, subject};
    const Req* requirement = m_requirements.find(key);
    return std::max<qint64>(m_dedupedPlacements.value(key).size(), requirement ? requirement->hours : 0);
}

// Predicts what buildLectures will create, so its counting has to follow any change there.
void UntisGpuImporter::checkDocumentSize(const UntisGpuData& data) const
{
    qint64 sessions = 0;
    qint64 groupLectures = 0;
    qint64 lectures = 0;
    for (const auto& [key, course] : m_courseByKey) {
        lectures += course.takers.size();
        // Every class of the course gets a group lecture for each subject, taken or not.
        groupLectures += qint64(course.takers.size()) * qint64(course.classCodes.size());
        for (auto it = course.takers.constBegin(); it != course.takers.constEnd(); ++it) {
            // A class that takes the subject has at least one session, as in groupLecture.
            for (const QString& code : it.value())
                sessions += std::max<qint64>(1, _weeklyOf(code, it.key()));
        }
    }
    // Counts the distinct teacher names in lessons and timetable on top of the listed records. A
    // teacher found in both counts twice, so the sum is an upper bound. With 2 records, 3 names,
    // 10 lectures and a grid of 5 by 8 it is 15 * 40 = 600 cells.
    QSet<QString> teachers;
    for (const UntisLesson& lesson : data.lessons)
        teachers.insert(lesson.teacher);
    for (const UntisLessonTime& time : data.lessonTimes)
        teachers.insert(time.teacher);
    // Teachers and course lectures each carry a wish grid of the whole week.
    const qint64 wishCells = (qint64(data.teachers.size()) + teachers.size() + lectures) * m_days * m_periods;
    refuseAbove(sessions, xml_import::kMaxImportedSessions, "sessions");
    refuseAbove(groupLectures, xml_import::kMaxImportedGroupLectures, "lectures of classes");
    refuseAbove(wishCells, xml_import::kMaxImportedWishCells, "cells of wishes");
}

// Writes one course lecture per subject of the course and, within it, one group lecture per class.
void UntisGpuImporter::buildLectures(Course& course)
{
    QStringList subjects = course.takers.keys();
    // The keys of a hash come in no fixed order; sorting keeps lectures and ids the same for the
    // same input.
    std::sort(subjects.begin(), subjects.end());
    for (const QString& subject : subjects) {
        const QSet<QString>& takers = course.takers[subject];
        // The class with the most weekly periods decides for the whole lecture, with 1 as the
        // minimum.
        qint64 weekly = 1;
        for (const QString& code : takers)
            weekly = std::max(weekly, _weeklyOf(code, subject));
        // A subject missing from the subject list goes by its code.
        const QString name = m_subjectNames.value(subject, subject);
        const qint64 lectureId = nextId();
        Json lecture = Json::object();
        lecture["id"] = lectureId;
        lecture["name"] = name;
        lecture["type"] = "simple";
        lecture["color"] = KTColor::forName(name).hex();
        // Optional as soon as one class of the course does not take the subject.
        lecture["optional"] = takers.size() < course.classCodes.size();
        // One entry of 1 per weekly session: 3 a week give [1, 1, 1], so the length of this list
        // equals sessionsPerWeek.
        lecture["distribution"] = Json(std::vector<int>(static_cast<std::size_t>(weekly), 1));
        lecture["sessionsPerWeek"] = weekly;
        lecture["groupLectureIDs"] = Json::array();
        lecture["roomIDs"] = Json::array();
        lecture["wisher"] = xml_import::freeWisher(m_days, m_periods);
        for (const QString& code : course.classCodes) {
            _throwIfCancelled();
            groupLecture(course, code, subject, name, lectureId, lecture);
        }
        // Appended last, because groupLecture adds its ids to this record until the loop ends.
        course.json["courseLectures"].push_back(std::move(lecture));
        ++m_lectures;
    }
}

// Writes the part of one class in a course lecture. A class that does not take the subject gets a
// record too, marked as not performed and without teachers, rooms or sessions.
void UntisGpuImporter::groupLecture(Course& course, const QString& classCode, const QString& subject,
    const QString& name, qint64 courseLectureId, Json& courseLecture)
{
    const qint64 id = nextId();
    const bool takes = course.takers.value(subject).contains(classCode);
    QStringList professorIds;
    QStringList roomIds;
    QStringList sessionIds;
    if (takes) {
        const ClassSubject key{classCode, subject};
        const QList<const UntisLessonTime*> placements = m_dedupedPlacements.value(key);
        const qint64 weekly = std::max<qint64>(1, _weeklyOf(classCode, subject));
        professorIds = _teacherIdsFor(key, placements);
        roomIds = _roomIdsFor(key);
        // Placed rows come first, then free sessions up to the weekly number: 3 rows and 5
        // required periods give 2 free ones. A pair with neither rows nor periods still gets one.
        for (const UntisLessonTime* placement : placements)
            sessionIds.append(session(placement, id, roomIds));
        while (sessionIds.size() < weekly)
            sessionIds.append(session(nullptr, id, roomIds));
    }
    Json& group = course.json["studentGroups"][static_cast<std::size_t>(course.groupIndex.value(classCode))];
    group["groupLectures"].push_back(xml_import::groupLectureJson({.id = id,
        .name = name,
        .courseLectureId = courseLectureId,
        .studentGroupId = group["id"].get<qint64>(),
        .performed = takes,
        .professorIds = professorIds,
        .roomIds = roomIds,
        .sessionIds = sessionIds}));
    courseLecture["groupLectureIDs"].push_back(idText(id));
}

// Teachers named by the lessons win; those of the timetable rows are used only when the lessons
// name none.
QStringList UntisGpuImporter::_teacherIdsFor(const ClassSubject& key, const QList<const UntisLessonTime*>& placements)
{
    QStringList shortNames;
    if (const Req* requirement = m_requirements.find(key))
        shortNames = requirement->teachers.items();
    if (shortNames.isEmpty()) {
        IndexedOrderedSet<QString> fromTimetable;
        for (const UntisLessonTime* placement : placements) {
            if (!placement->teacher.isEmpty())
                fromTimetable.insert(placement->teacher);
        }
        shortNames = fromTimetable.items();
    }
    QStringList ids;
    for (const QString& shortName : shortNames) {
        // A teacher missing from the teacher list is created here, with the short name as the
        // name.
        const QString id = _registerTeacher(shortName, shortName, QString());
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// Only rooms from the lessons count here; a room found in a timetable row goes to that row's
// session instead.
QStringList UntisGpuImporter::_roomIdsFor(const ClassSubject& key)
{
    QStringList ids;
    if (const Req* requirement = m_requirements.find(key)) {
        for (const QString& shortName : requirement->rooms.items()) {
            const QString id = _registerRoom(shortName, shortName, std::nullopt);
            if (!id.isEmpty())
                ids.append(id);
        }
    }
    return ids;
}

// Creates one session and returns its id; a null placement stands for a period the timetable does
// not place.
QString UntisGpuImporter::session(const UntisLessonTime* placement, qint64 groupLectureId, const QStringList& roomIds)
{
    const qint64 id = nextId();
    // Filler sessions for periods the timetable does not place have no room.
    QString roomId;
    // The row's own room comes first, then the first room of the lessons.
    if (placement && !placement->room.isEmpty())
        roomId = _registerRoom(placement->room, placement->room, std::nullopt);
    else if (placement && !roomIds.isEmpty())
        roomId = roomIds.first();
    // A placement without a valid day and period is wholly unplaced, as every free session is.
    const bool placed = placement && placement->dayIndex() >= 0 && placement->periodIndex() >= 0;
    // The condition picks the counter that is incremented, so the two always add up to the number
    // of sessions.
    ++(placed ? m_placed : m_unplaced);
    // Day and hour are either both valid with status fixed or both -1 with status free. An
    // unplaced row may still carry a room.
    m_sessions.push_back(xml_import::lectureSessionJson({.id = id,
        .day = placed ? placement->dayIndex() : -1,
        .hour = placed ? placement->periodIndex() : -1,
        .status = sessionStatusIndex(placed ? SessionStatus::fixed : SessionStatus::free),
        .roomId = roomId,
        .groupLectureId = groupLectureId}));
    return idText(id);
}

}  // namespace kt
