/*
 * Folds lesson rows into teaching units first and writes JSON records only afterwards. Each row
 * passes through addLesson, which widens the week grid and merges the row into the unit of its
 * key; build then feeds in the rows still held in the data, groups the units by year and checks
 * the size of the result. Teachers and rooms have to be written before the courses, because the
 * course lectures find their ids in the code maps filled there. Ids come from one running counter,
 * so the order of these steps also decides the numbering.
 */
#include "kt01/import_export/timetabler/timetabler_importer.h"

#include <algorithm>
#include <vector>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

namespace {

using model_json::idText;
using text_import::leadingDigits;

// Minutes after midnight: 480 is 08:00.
constexpr int kDayStart = 8 * 60;
constexpr int kSlotMinutes = 45;

void insertNonEmpty(IndexedOrderedSet<QString>& set, const QString& text)
{
    if (!text.isEmpty())
        set.insert(text);
}

// A QSet has no dependable order, so sorting keeps ids and output the same for the same input. The
// order is that of plain text: "R10" comes before "R2".
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

// Without a year field, class "9B" gives "9", while a class without leading digits, such as "Art",
// falls under "Imported".
QString TimetablerImporter::_yearOf(const TimetablerLesson& lesson)
{
    if (!lesson.year.isEmpty())
        return lesson.year;
    const QString digits = leadingDigits(lesson.className);
    return digits.isEmpty() ? QStringLiteral("Imported") : digits;
}

// Tag and suffix are joined without a space and trimmed as one: class "9B", tag "set" and suffix
// "2" give "9B set2". With both empty the label is the bare class name.
QString TimetablerImporter::_groupLabel(const TimetablerLesson& lesson)
{
    const QString base = lesson.className.isEmpty() ? lesson.altClassName : lesson.className;
    const QString extra = (lesson.groupTag + lesson.groupSuffix).trimmed();
    return extra.isEmpty() ? base : base + u' ' + extra;
}

// sizeGrid goes first because it may throw; a refused row then leaves no unit behind. The row
// count includes rows without a subject, which collectUnit drops.
void TimetablerImporter::addLesson(const TimetablerLesson& lesson)
{
    ++m_lessonRows;
    sizeGrid(lesson);
    collectUnit(lesson);
}

ImporterResult TimetablerImporter::build(const TimetablerData& data, const QString& schoolName)
{
    for (const TimetablerLesson& lesson : data.lessons)
        addLesson(lesson);
    // Needs the complete set of units, so no row may be added after this point.
    collectYears();
    // Runs before any record exists, so an oversized file is refused without building its JSON. It
    // relies on the final day and period counts.
    checkDocumentSize(data);
    const qint64 timeCollectionId = nextId();
    m_timeCollectionId = idText(timeCollectionId);
    Json timeCollection = xml_import::periodTimeCollection(
        timeCollectionId, QStringLiteral("TimeTabler"), m_days, m_periods, kDayStart, kSlotMinutes);

    // These two calls fill the code-to-id maps that courseLecture reads; after the courses they
    // would come too late and the lectures would have no teachers or rooms.
    Json professorList = professors(data);
    Json roomList = rooms(data);
    Json courses = Json::array();
    for (const auto& [yearName, year] : m_years)
        courses.push_back(course(yearName, year));

    if (!m_rowsWithoutPeriod.isEmpty()) {
        _warnOnce(QStringLiteral("rows_without_period"),
            appStrings()->importTimetablerRowsWithoutPeriod(m_rowsWithoutPeriod.count(), m_rowsWithoutPeriod.listed()));
    }
    // Lectures arise from units alone, so subjects from the basic data leave no trace in the
    // school when no lesson row was read.
    if (m_lessonRows == 0 && !data.subjects.isEmpty()) {
        _warnOnce(QStringLiteral("subjects_no_lessons"),
            QStringLiteral(
                "%1 subjects were read but need lessons to appear \u2014 import a timetable export (with the "
                "grid) to populate them.")
                .arg(data.subjects.size()));
    }
    if (data.twoWeek) {
        _warnOnce(QStringLiteral("two_week"),
            QStringLiteral("A two-week (A/B) timetable was detected; week letters were stripped and both weeks mapped "
                           "onto one week \u2014 review overlapping lessons."));
    }
    // The number is final only once the courses above are built, since courseLecture counts it.
    if (m_optional > 0) {
        _warnOnce(QStringLiteral("optional"),
            QStringLiteral("%1 subject(s) are taught to only some groups of their year; imported as optional lectures.")
                .arg(m_optional));
    }

    // The counts read the sizes of the lists here, before the lists are moved into the school
    // record below.
    ImporterResult result;
    result.counts = {{QStringLiteral("teachers"), qint64(professorList.size())},
        {QStringLiteral("rooms"), qint64(roomList.size())}, {QStringLiteral("years"), qint64(m_years.size())},
        {QStringLiteral("groups"), m_groups}, {QStringLiteral("lectures"), m_lectures},
        {QStringLiteral("optional"), m_optional}, {QStringLiteral("placed"), m_placedCount}};
    result.warnings = warnings();
    result.school = xml_import::schoolRecord(schoolName, m_days, std::move(timeCollection), std::move(courses),
        std::move(roomList), std::move(professorList), std::move(m_sessions));
    // Makes the member an empty array again after its content was moved out.
    m_sessions = Json::array();
    return result;
}

// Widens the grid so that the row fits, or throws. The grid starts at 5 days and 8 periods and
// never shrinks.
void TimetablerImporter::sizeGrid(const TimetablerLesson& lesson)
{
    if (lesson.length > xml_import::kMaxLessonPeriods) {
        throw FormatException(
            QStringLiteral("A lesson row of the TimeTabler file has length %1; a lesson lasts at most %2 periods.")
                .arg(lesson.length)
                .arg(xml_import::kMaxLessonPeriods));
    }
    // A period before the first counts as the first's neighbour: its end is all that matters.
    const qint64 period = std::max(lesson.period, -xml_import::kMaxLessonPeriods);
    // Period 3 with length 2 ends at 3 - 1 + 2 = 4. A period already beyond the limit is taken as
    // it is, because adding a length to a huge number could overflow; the clamp above guards the
    // other end of the range.
    const qint64 lastPeriod =
        period > xml_import::kMaxImportedPeriods ? period : period - 1 + std::max<qint64>(lesson.length, 1);
    if (lastPeriod > xml_import::kMaxImportedPeriods) {
        throw FormatException(QStringLiteral("A lesson row of the TimeTabler file runs to period %1; a day holds at "
                                             "most %2 periods of 45 minutes from 08:00.")
                                  .arg(lastPeriod)
                                  .arg(xml_import::kMaxImportedPeriods));
    }
    // An unknown day has index -1 and asks for 0 days, so it changes nothing; Saturday has index 5
    // and raises the count to 6.
    m_days = std::max<qint64>(m_days, lesson.dayIndex() + 1);
    m_periods = std::max(m_periods, lastPeriod);
}

// Merges a row into its unit. A placement is keyed by day and period and stored with a zero-based
// hour: Wednesday (index 2), period 3, length 2 gives key 203 and the slot day 2, hour 2, length
// 2.
void TimetablerImporter::collectUnit(const TimetablerLesson& lesson)
{
    if (lesson.subject.isEmpty())
        return;
    const QString key = lesson.unitKey();
    // Has to be asked before the lookup below, which creates a missing unit.
    const bool isNew = !m_units.contains(key);
    // Only a new key can hit the limit; further rows of a known unit are still accepted when the
    // map is full.
    if (isNew && qint64(m_units.size()) >= xml_import::kMaxImportedGroupLectures) {
        // Every unit is a lecture of its group: more units than a document holds of those.
        throw FormatException(
            appStrings()->importTimetablerTooManyUnits(QString::number(xml_import::kMaxImportedGroupLectures)));
    }
    Unit& unit = m_units[key];
    // The first row of a unit settles its year, label and subject; later rows add only teachers,
    // rooms and placements.
    if (isNew) {
        unit.year = _yearOf(lesson);
        unit.label = _groupLabel(lesson);
        unit.subject = lesson.subject;
    }
    insertNonEmpty(unit.teachers, lesson.teacher);
    insertNonEmpty(unit.rooms, lesson.room);
    // A row with an unknown day still contributes its teacher and room, but no placement and no
    // warning.
    if (lesson.dayIndex() < 0)
        return;
    if (lesson.period <= 0) {
        m_rowsWithoutPeriod.add(lesson.line);
        return;
    }
    // sizeGrid has refused a period past the day, so the key is small.
    const int slotKey = lesson.dayIndex() * 100 + int(lesson.period);
    // Weeks A and B in the same slot are one session of the folded week.
    if (!unit.placements.contains(slotKey))
        unit.placements[slotKey] = Slot{lesson.dayIndex(), lesson.period - 1, std::max<qint64>(lesson.length, 1)};
}

// The years keep pointers into m_units, so m_units must not change from here until the courses are
// built.
void TimetablerImporter::collectYears()
{
    // Only now: the units no longer move.
    for (const auto& [key, unit] : m_units) {
        Year& year = m_years[unit.year];
        year.units.append(&unit);
        year.labels.insert(unit.label);
        year.subjects.insert(unit.subject);
    }
}

void TimetablerImporter::checkDocumentSize(const TimetablerData& data) const
{
    qint64 sessions = 0;
    for (const auto& [key, unit] : m_units)
        sessions += qint64(unit.placements.size());
    // courseLecture writes a group lecture for every label and subject of a year, taken or not: 4
    // labels and 10 subjects make 40.
    qint64 groupLectures = 0;
    for (const auto& [name, year] : m_years)
        groupLectures += qint64(year.labels.size()) * qint64(year.subjects.size());
    // Each teacher carries a wish grid of the whole week: 60 teachers on 5 days of 8 periods make
    // 2400 cells.
    const qint64 wishCells = qint64(data.teachers.size()) * m_days * m_periods;
    const auto refuseAbove = [](qint64 count, qint64 limit, const char* what) {
        xml_import::refuseAbove(QStringLiteral("The TimeTabler file"), count, limit, QLatin1String(what));
    };
    refuseAbove(sessions, xml_import::kMaxImportedSessions, "sessions");
    refuseAbove(groupLectures, xml_import::kMaxImportedGroupLectures, "lectures of groups");
    refuseAbove(wishCells, xml_import::kMaxImportedWishCells, "cells of teachers' wishes");
    refuseAbove(data.rooms.size(), xml_import::kMaxImportedRecords, "rooms");
}

Json TimetablerImporter::professors(const TimetablerData& data)
{
    QStringList codes;
    for (const auto& [code, name] : data.teachers)
        codes.append(code);
    std::sort(codes.begin(), codes.end());
    Json list = Json::array();
    for (const QString& code : codes) {
        const qint64 id = nextId();
        m_teacherIdByCode.insert(code, idText(id));
        Json professor = Json::object();
        professor["id"] = id;
        // The code was taken from this same map, so find has a result to dereference.
        professor["name"] = *data.teachers.find(code);
        professor["wisher"] = xml_import::freeWisher(m_days, m_periods);
        list.push_back(std::move(professor));
    }
    return list;
}

// A room is known only by its code, which becomes its name; with no capacity in the data the
// number of students is 0.
Json TimetablerImporter::rooms(const TimetablerData& data)
{
    Json list = Json::array();
    for (const QString& code : sorted(data.rooms)) {
        const qint64 id = nextId();
        m_roomIdByCode.insert(code, idText(id));
        Json room = Json::object();
        room["id"] = id;
        room["name"] = code;
        room["numStudents"] = 0;
        list.push_back(std::move(room));
    }
    return list;
}

Json TimetablerImporter::course(const QString& yearName, const Year& year)
{
    Json courseJson = xml_import::courseRecord(nextId(), yearName, QString(), m_timeCollectionId);
    Json groups = Json::array();
    // The groups are created in label order, so that position i in this array belongs to label i;
    // courseLecture depends on that.
    for (const QString& label : year.labels.items()) {
        groups.push_back(xml_import::studentGroupRecord(nextId(), label, QString(), m_timeCollectionId));
        ++m_groups;
    }
    // The units of one label and subject, in unit order.
    QHash<QString, QList<const Unit*>> unitsOf;
    // The line break keeps label and subject apart in the joined key, so "9B" with "Art" differs
    // from "9" with "BArt".
    for (const Unit* unit : year.units)
        unitsOf[unit->label + u'\n' + unit->subject].append(unit);
    for (const QString& subject : year.subjects.items())
        courseJson["courseLectures"].push_back(courseLecture(subject, year, groups, unitsOf));
    // Moved in only after the loop above, which still adds group lectures to these groups.
    courseJson["studentGroups"] = std::move(groups);
    return courseJson;
}

// Goes over the labels twice: first to learn whether the lecture is optional and how many sessions
// a week it has, which its record needs at creation, then to write one group lecture per label.
Json TimetablerImporter::courseLecture(
    const QString& subject, const Year& year, Json& groups, QHash<QString, QList<const Unit*>>& unitsOf)
{
    int taking = 0;
    qint64 weekly = 1;
    for (const QString& label : year.labels.items()) {
        const QList<const Unit*> units = unitsOf.value(label + u'\n' + subject);
        taking += units.isEmpty() ? 0 : 1;
        // The weekly number is the largest placement count of a single unit, and at least 1 even
        // when nothing is placed.
        for (const Unit* unit : units)
            weekly = std::max(weekly, qint64(unit->placements.size()));
    }
    // With 3 labels in the year and 2 of them having a unit of the subject, the lecture is
    // optional.
    const bool optional = taking < year.labels.size();
    const qint64 lectureId = nextId();
    Json lecture = xml_import::simpleCourseLectureJson(lectureId, subject, optional, weekly);
    ++m_lectures;
    if (optional)
        ++m_optional;

    // A label without units still gets its group lecture, marked as not performed and without
    // teachers, rooms or sessions.
    for (qsizetype index = 0; index < year.labels.size(); ++index) {
        const qint64 groupLectureId = nextId();
        const QList<const Unit*> units = unitsOf.value(year.labels.items()[index] + u'\n' + subject);
        IndexedOrderedSet<QString> professorIds;
        IndexedOrderedSet<QString> roomIds;
        QStringList sessionIds;
        for (const Unit* unit : units) {
            // A code without an id yields an empty text here, which insertNonEmpty drops, so the
            // lecture refers only to teachers that were written.
            for (const QString& code : unit->teachers.items())
                insertNonEmpty(professorIds, m_teacherIdByCode.value(code));
            for (const QString& code : unit->rooms.items())
                insertNonEmpty(roomIds, m_roomIdByCode.value(code));
            // A unit does not record which room belongs to which slot, so a session takes the
            // first room id gathered so far for this label and subject, or none.
            for (const auto& [key, slot] : unit->placements) {
                const qint64 id = nextId();
                m_sessions.push_back(xml_import::lectureSessionJson({.id = id,
                    .day = slot.day,
                    .hour = slot.hour,
                    .length = slot.length,
                    .status = sessionStatusIndex(SessionStatus::fixed),
                    .roomId = roomIds.isEmpty() ? QString() : roomIds.items().first(),
                    .groupLectureId = groupLectureId}));
                sessionIds.append(idText(id));
                ++m_placedCount;
            }
        }
        Json& group = groups[static_cast<std::size_t>(index)];
        group["groupLectures"].push_back(xml_import::groupLectureJson({.id = groupLectureId,
            .name = subject,
            .courseLectureId = lectureId,
            .studentGroupId = group["id"].get<qint64>(),
            .performed = !units.isEmpty(),
            .professorIds = professorIds.items(),
            .roomIds = roomIds.items(),
            .sessionIds = sessionIds}));
        // The link runs both ways: the group lecture names its course lecture, and the course
        // lecture lists the group lecture's id.
        lecture["groupLectureIDs"].push_back(idText(groupLectureId));
    }
    return lecture;
}

}  // namespace kt
