/*
 * Maps a parsed timetable onto one school document. index() sets the grid and the lookups,
 * teachers() and rooms() create the records that others refer to, collectLessons() folds lessons
 * and their cards into grades, classes and subjects, and courses() writes that tree as JSON while
 * the sessions collect in m_sessions. The order in build() matters: lessons are resolved to the
 * new teacher and room ids as they are read, so those lists come first. Counts of lectures and
 * placed sessions grow while the courses are written, so the result is filled last.
 */
#include "kt01/import_export/asc/asc_importer.h"

#include <algorithm>
#include <cmath>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/utils/kt_color.h"

namespace kt {

namespace {

using model_json::idText;
using xml_import::wisherJson;

// Minutes since midnight and minutes: 8:00 and one hour, used for slots whose period gives no
// usable times.
constexpr int kDefaultStart = 8 * 60;
constexpr int kDefaultDuration = 60;

// The grade a class belongs to: the leading ASCII digits of its name, or the whole name when it
// does not begin with one ("10A" and "10b" are grade 10, "Kindergarten" a grade of its own).
QString gradeKeyOf(const QString& className)
{
    // The comparison covers ASCII digits only; a name starting with a digit of another script is
    // taken whole.
    const QString name = className.trimmed();
    qsizetype digits = 0;
    while (digits < name.size() && name[digits] >= u'0' && name[digits] <= u'9')
        ++digits;
    return digits > 0 ? name.left(digits) : name;
}

// Returns a pointer into the hash, or null for an unknown key, so callers can tell a missing entry
// from an empty one. The pointer holds only until the hash changes. For a hash of pointers the
// result is a pointer to a pointer.
template <typename V>
const V* findIn(const QHash<QString, V>& hash, const QString& key)
{
    const auto it = hash.constFind(key);
    return it == hash.constEnd() ? nullptr : &*it;
}

}  // namespace

ImporterResult AscImporter::build(const AscTimetable& timetable, const QString& name)
{
    // Comes before everything else, because the grid size and the lookups it sets are used by the
    // steps below.
    index(timetable);
    const qint64 timeCollectionId = nextId();
    Json collection = _buildTimeCollection(timetable, timeCollectionId);
    Json professorList = teachers(timetable);
    Json roomList = rooms(timetable);
    collectLessons(timetable);
    // Tutors are kept by lower-cased class name, since course() looks them up by section key and
    // not by class id. A class whose teacher is unknown gets an empty id.
    for (const AscClass& ascClass : timetable.classes) {
        const QString* tutor = findIn(m_teacherIds, ascClass.teacherId);
        m_tutors.insert(ascClass.name.toLower(), tutor ? *tutor : QString());
    }
    // All lessons are merged by now, so the number of lectures is known before the first course is
    // built.
    checkGroupLectures();
    Json courseList = courses(timeCollectionId);
    if (m_optional > 0) {
        _warnOnce(QStringLiteral("optional"),
            QStringLiteral("%1 subject(s) are taught to only some classes of their grade; imported as optional "
                           "lectures.")
                .arg(m_optional));
    }

    ImporterResult result;
    result.school = xml_import::schoolRecord(name, m_days, std::move(collection), std::move(courseList),
        std::move(roomList), std::move(professorList), std::move(m_sessions));
    // The school record took the sessions; the member becomes an empty array again instead of
    // keeping a moved-from value.
    m_sessions = Json::array();

    result.counts = {{QStringLiteral("teachers"), qint64(timetable.teachers.size())},
        {QStringLiteral("rooms"), qint64(timetable.classrooms.size())},
        {QStringLiteral("grades"), qint64(m_grades.size())}, {QStringLiteral("classes"), m_studentGroups},
        {QStringLiteral("lectures"), m_lectures}, {QStringLiteral("optional"), m_optional},
        {QStringLiteral("placed"), m_placed}, {QStringLiteral("unplaced"), m_unplaced}};
    result.warnings = warnings();
    return result;
}

void AscImporter::index(const AscTimetable& timetable)
{
    // At least one day and one slot, even for a file that declares none: placementOf() clamps
    // lengths to 1..m_slots, which needs an upper bound of 1 or more.
    m_days = std::max(1, timetable.dayCount);
    m_slots = std::max(1, static_cast<int>(timetable.periods.size()));
    // Each teacher and room gets a wish grid of days times slots, so their product is checked
    // before any grid is made. 40 teachers and 20 rooms on 5 days of 8 slots need 60 * 40 = 2400
    // cells.
    const qint64 gridCells = qint64(timetable.teachers.size() + timetable.classrooms.size()) * m_days * m_slots;
    if (gridCells > kMaxWishCells) {
        throw FormatException(
            QStringLiteral("The file holds too many teachers and classrooms for one school (%1 wish cells; at most "
                           "%2).")
                .arg(gridCells)
                .arg(kMaxWishCells));
    }
    // A later period of the same number replaces an earlier one.
    for (std::size_t i = 0; i < timetable.periods.size(); ++i)
        m_slotOfPeriod.insert(timetable.periods[i].period, static_cast<int>(i));
    // A reference names the first record of its id: filled from the back, the first one stays.
    for (auto it = timetable.subjects.rbegin(); it != timetable.subjects.rend(); ++it)
        m_subjects.insert(it->id, &*it);
    // These lookups store addresses of the timetable's own records, so the timetable must stay
    // alive and unchanged while build() runs.
    for (auto it = timetable.classes.rbegin(); it != timetable.classes.rend(); ++it)
        m_classes.insert(it->id, &*it);
    for (auto it = timetable.groups.rbegin(); it != timetable.groups.rend(); ++it)
        m_groups.insert(it->id, &*it);
}

Json AscImporter::teachers(const AscTimetable& timetable)
{
    Json list = Json::array();
    for (const AscTeacher& teacher : timetable.teachers) {
        const qint64 id = nextId();
        // Lessons and classes name teachers by the id in the file; this map leads from there to
        // the id text used in the document.
        m_teacherIds.insert(teacher.id, idText(id));
        Json professor = Json::object();
        professor["id"] = id;
        // A record without a name is labelled with its new id, such as "Teacher 12", so that it
        // can still be told apart.
        professor["name"] = teacher.name.isEmpty() ? QStringLiteral("Teacher ") + idText(id) : teacher.name;
        if (!teacher.email.isEmpty())
            professor["email"] = teacher.email;
        professor["wisher"] = xml_import::freeWisher(m_days, m_slots);
        list.push_back(std::move(professor));
    }
    return list;
}

Json AscImporter::rooms(const AscTimetable& timetable)
{
    Json list = Json::array();
    for (const AscClassroom& classroom : timetable.classrooms) {
        const qint64 id = nextId();
        // placementOf() uses this map to turn a card's classroom ids into the room of a session.
        m_roomIds.insert(classroom.id, idText(id));
        Json room = Json::object();
        room["id"] = id;
        room["name"] = classroom.name.isEmpty() ? QStringLiteral("Room ") + idText(id) : classroom.name;
        // The key the room reader takes the capacity from.
        room["numStudents"] = classroom.capacity.value_or(0);
        room["wisher"] = xml_import::freeWisher(m_days, m_slots);
        list.push_back(std::move(room));
    }
    return list;
}

void AscImporter::collectLessons(const AscTimetable& timetable)
{
    // Groups the cards once, so that a lesson finds its own without a scan of the full card list.
    QHash<QString, std::vector<const AscCard*>> cardsOfLesson;
    for (const AscCard& card : timetable.cards)
        cardsOfLesson[card.lessonId].push_back(&card);
    // Lessons without cards refer to this one empty list; being static, it outlives the reference
    // handed to shareOf().
    static const std::vector<const AscCard*> kNoCards;
    for (const AscLesson& lesson : timetable.lessons) {
        _throwIfCancelled();
        const auto cards = cardsOfLesson.constFind(lesson.id);
        const std::optional<LessonShare> share = shareOf(lesson, cards == cardsOfLesson.constEnd() ? kNoCards : *cards);
        if (!share)
            continue;
        // A lesson held for several classes counts in full for each: a joint lesson of "5A" and
        // "5B" gives both the same teachers, weekly number and placements.
        for (const QString& className : share->classes) {
            _throwIfCancelled();
            addShare(className, *share);
        }
    }
}

// Resolves one lesson into names and document ids. Without a known subject or any class it returns
// nothing, after a warning that is given once for the file. Teacher ids that are not in the file
// are left out and do not stop the lesson.
std::optional<AscImporter::LessonShare> AscImporter::shareOf(
    const AscLesson& lesson, const std::vector<const AscCard*>& cards)
{
    LessonShare share;
    share.subjectId = lesson.subjectId;
    const std::optional<QString> subjectName = _subjectName(lesson.subjectId);
    if (!subjectName) {
        _warnOnce(QStringLiteral("lesson_no_subject"),
            QStringLiteral("Some lessons referenced an unknown subject and were skipped."));
        return std::nullopt;
    }
    share.subjectName = *subjectName;
    share.classes = _resolveClasses(lesson);
    if (share.classes.isEmpty()) {
        _warnOnce(QStringLiteral("lesson_no_group"),
            QStringLiteral("Some lessons had no class/group attached and were skipped (e.g. supervisions)."));
        return std::nullopt;
    }
    for (const QString& teacherId : lesson.teacherIds) {
        if (const QString* id = findIn(m_teacherIds, teacherId))
            share.teacherIds.append(*id);
    }
    share.weekly = weeklyCount(lesson.periodsPerWeek);
    for (const AscCard* card : cards) {
        // A period number the file does not declare is taken as counting from 1, so period 3 falls
        // back to slot 2. The key, such as "0:2", uses this raw position, before placementOf()
        // resets cards outside the grid; two such cards at different positions therefore stay two
        // placements.
        const int slot = m_slotOfPeriod.value(card->period, card->period - 1);
        share.placements.emplace_back(
            QStringLiteral("%1:%2").arg(card->dayIndex()).arg(slot), placementOf(*card, lesson.periodsPerCard));
    }
    return share;
}

int AscImporter::weeklyCount(double periodsPerWeek)
{
    // Must come first: below, NaN would end up as 1 and infinity as a full week, and neither would
    // be refused.
    if (!std::isfinite(periodsPerWeek)) {
        throw FormatException(
            QStringLiteral("A lesson has a number of periods per week that is not a number (%1).").arg(periodsPerWeek));
    }
    if (periodsPerWeek != std::floor(periodsPerWeek)) {
        _warnOnce(QStringLiteral("fractional_ppw"),
            QStringLiteral("Some lessons had fractional periods/week; rounded to whole sessions."));
    }
    // Rounded as a double, so that no value is out of an int's range when converted.
    const double rounded = std::max(1.0, std::round(periodsPerWeek));
    // The upper bound is one session per slot. On 5 days of 8 slots a value of 50 becomes 40; 2.5
    // is rounded to 3, and 0 is raised to 1.
    const int weekSlots = m_days * m_slots;
    if (rounded > weekSlots) {
        _warnOnce(QStringLiteral("ppw_capped"),
            QStringLiteral("Some lessons had more periods per week than the week has slots; capped."));
        return weekSlots;
    }
    return static_cast<int>(rounded);
}

AscImporter::Placement AscImporter::placementOf(const AscCard& card, int length)
{
    Placement placement;
    placement.day = card.dayIndex();
    placement.slot = m_slotOfPeriod.value(card.period, card.period - 1);
    // A length the day cannot hold is kept as long as the day; no length is one period.
    placement.length = std::clamp(length, 1, m_slots);
    // A session has one room, so the first classroom that is known is taken and the others are
    // ignored.
    for (const QString& classroomId : card.classroomIds) {
        if (const QString* id = findIn(m_roomIds, classroomId)) {
            placement.roomId = *id;
            break;
        }
    }
    // Tests the length as given, not the clamped one: 3 periods from slot 6 of 8 do not fit the 2
    // that remain. The subtraction follows the range checks on the slot and cannot overflow, as
    // adding a huge length to it could.
    const bool inGrid = placement.day >= 0 && placement.day < m_days && placement.slot >= 0 && placement.slot < m_slots
        && length <= m_slots - placement.slot;
    if (!inGrid) {
        _warnOnce(QStringLiteral("card_outside_grid"),
            QStringLiteral("Some cards lay outside the time grid and were imported unplaced."));
        // A negative day and slot are what session() reads as unplaced; length and room are kept.
        placement.day = -1;
        placement.slot = -1;
    }
    return placement;
}

// Merges one lesson into a class. The grade comes from the leading digits of the class name, so
// "10A" and "10B" meet in grade 10.
void AscImporter::addShare(const QString& className, const LessonShare& share)
{
    Grade& grade = entryNamed(m_grades, gradeKeyOf(className));
    Section& section = entryNamed(grade.sections, className);
    if (!grade.subjectNames.contains(share.subjectId))
        grade.subjectNames[share.subjectId] = share.subjectName;
    // Creates the entry when it is missing. Its mere presence means that the class takes the
    // subject, which course() relies on.
    SubjectInClass& subject = section.subjects[share.subjectId];
    // The first lesson with any known teacher decides; later ones do not add theirs.
    if (subject.teacherIds.isEmpty())
        subject.teacherIds = share.teacherIds;
    // Two lessons of one subject for one class are the same periods seen twice, not more of them.
    subject.sessionsPerWeek = std::max(subject.sessionsPerWeek, share.weekly);
    // Placements are united by position: a lesson at "0:2" and another at "0:2" and "1:3" give two
    // placements, and the first one met at a position stays.
    for (const auto& [key, placement] : share.placements) {
        if (!subject.placements.contains(key))
            subject.placements[key] = placement;
    }
}

// Falls back to the short name. An id that is empty or unknown gives no value, while a known
// subject without both names gives an empty name and is still accepted.
std::optional<QString> AscImporter::_subjectName(const QString& subjectId) const
{
    if (subjectId.isEmpty())
        return std::nullopt;
    const AscSubject* const* subject = findIn(m_subjects, subjectId);
    if (!subject)
        return std::nullopt;
    return (*subject)->name.isEmpty() ? (*subject)->shortName : (*subject)->name;
}

// Groups take precedence: once a lesson names any, its class ids are not read, and if none of the
// groups is known the result is empty. Two groups of one class yield that class once. A class id
// without a record stands in as the class name.
QStringList AscImporter::_resolveClasses(const AscLesson& lesson) const
{
    IndexedOrderedSet<QString> names;
    const auto add = [&names](const QString& name) { names.insert(name); };
    const auto classNameOf = [this](const QString& classId) {
        const AscClass* const* ascClass = findIn(m_classes, classId);
        return ascClass ? (*ascClass)->name : classId;
    };
    if (!lesson.groupIds.isEmpty()) {
        for (const QString& groupId : lesson.groupIds) {
            if (const AscGroup* const* group = findIn(m_groups, groupId))
                add(classNameOf((*group)->classId));
        }
        return names.items();
    }
    for (const QString& classId : lesson.classIds)
        add(classNameOf(classId));
    return names.items();
}

// course() writes a lecture for each pairing of class and subject within a grade, taken or not: 3
// classes and 10 subjects make 30.
void AscImporter::checkGroupLectures() const
{
    qint64 groupLectures = 0;
    for (const auto& [key, grade] : m_grades)
        groupLectures += qint64(grade.sections.size()) * qint64(grade.subjectNames.size());
    xml_import::refuseAbove(
        QStringLiteral("The file"), groupLectures, kMaxGroupLectures, QStringLiteral("lectures of classes"));
}

Json AscImporter::courses(qint64 timeCollectionId)
{
    Json list = Json::array();
    for (const auto& [key, grade] : m_grades) {
        _throwIfCancelled();
        list.push_back(course(grade, idText(timeCollectionId)));
    }
    return list;
}

// Builds the groups first and keeps them local, because the loop over the subjects appends
// lectures to them; they move into the course after the last subject.
Json AscImporter::course(const Grade& grade, const QString& timeCollectionId)
{
    Json courseJson = xml_import::courseRecord(nextId(), grade.name, QString(), timeCollectionId);
    Json groups = Json::array();
    for (const auto& [key, section] : grade.sections) {
        _throwIfCancelled();
        const QString* tutor = findIn(m_tutors, key);
        Json group =
            xml_import::studentGroupRecord(nextId(), section.name, tutor ? *tutor : QString(), timeCollectionId);
        group["wisher"] = wisherJson(Json::array());
        groups.push_back(std::move(group));
        ++m_studentGroups;
    }
    for (const auto& [subjectId, subjectName] : grade.subjectNames) {
        // One pass finds how many classes take the subject and the largest weekly number among
        // them. A class with 2 placements but 3 sessions a week and one with 4 placements give 4.
        // Two takers out of three classes make the lecture optional.
        int taking = 0;
        int weekly = 1;
        for (const auto& [key, section] : grade.sections) {
            if (const SubjectInClass* subject = section.subjects.find(subjectId)) {
                ++taking;
                weekly = std::max({weekly, static_cast<int>(subject->placements.size()), subject->sessionsPerWeek});
            }
        }
        const bool optional = taking < static_cast<int>(grade.sections.size());
        const qint64 lectureId = nextId();
        Json lecture = xml_import::objectWithRoom(11);
        lecture["id"] = lectureId;
        lecture["name"] = subjectName;
        lecture["type"] = "simple";
        lecture["optional"] = optional;
        lecture["color"] = KTColor::forName(subjectName).hex();
        // One entry of length 1 per weekly session, so a weekly number of 4 gives four ones.
        lecture["distribution"] = Json(std::vector<int>(static_cast<std::size_t>(weekly), 1));
        lecture["sessionsPerWeek"] = weekly;
        lecture["groupLectureIDs"] = Json::array();
        lecture["roomIDs"] = Json::array();
        lecture["sessionIDs"] = Json::array();
        lecture["wisher"] = wisherJson(Json::array());
        ++m_lectures;
        if (optional)
            ++m_optional;
        // The groups were pushed in the order of this same map, so the index finds the group of
        // the current class.
        std::size_t groupIndex = 0;
        for (const auto& [key, section] : grade.sections) {
            _throwIfCancelled();
            const SubjectInClass* subject = section.subjects.find(subjectId);
            const qint64 groupLectureId = nextId();
            Json& group = groups[groupIndex++];
            group["groupLectures"].push_back(xml_import::groupLectureJson({.id = groupLectureId,
                .name = subjectName,
                .courseLectureId = lectureId,
                .studentGroupId = group["id"].get<qint64>(),
                .performed = subject != nullptr,
                .professorIds = subject ? subject->teacherIds : QStringList(),
                .sessionIds = subject ? _emitSessions(groupLectureId, subject->placements,
                                  std::max(static_cast<int>(subject->placements.size()), subject->sessionsPerWeek))
                                      : QStringList()}));
            lecture["groupLectureIDs"].push_back(idText(groupLectureId));
        }
        courseJson["courseLectures"].push_back(std::move(lecture));
    }
    courseJson["studentGroups"] = std::move(groups);
    return courseJson;
}

// Writes the placements first, then fills up with default ones until count is reached: 2
// placements and a count of 3 give one extra session. The callers pass a count no smaller than the
// number of placements.
QStringList AscImporter::_emitSessions(
    qint64 groupLectureId, const IndexedOrderedMap<QString, Placement>& placements, int count)
{
    QStringList ids;
    const auto add = [&](const Placement& placement) {
        // m_sessions collects across all classes, so the limit applies to the whole file; testing
        // before the append keeps the array from growing past it.
        if (m_sessions.size() >= kMaxSessions) {
            throw FormatException(
                QStringLiteral("The file would make more than %1 sessions; at most that many are imported.")
                    .arg(kMaxSessions));
        }
        const qint64 id = nextId();
        m_sessions.push_back(session(id, placement, groupLectureId));
        ids.append(idText(id));
    };
    for (const auto& [key, placement] : placements)
        add(placement);
    while (ids.size() < count)
        add(Placement{});
    return ids;
}

Json AscImporter::session(qint64 id, const Placement& placement, qint64 groupLectureId)
{
    // Placed sessions become fixed and the others free, and the matching counter goes up here, so
    // this must run once per session.
    const bool placed = placement.day >= 0 && placement.slot >= 0;
    (placed ? m_placed : m_unplaced) += 1;
    return xml_import::lectureSessionJson({.id = id,
        .day = placement.day,
        .hour = placement.slot,
        .length = placement.length,
        .status = sessionStatusIndex(placed ? SessionStatus::fixed : SessionStatus::free),
        .roomId = placement.roomId,
        .groupLectureId = groupLectureId});
}

// Times the slots in order, with the cursor at the end of the previous one. A first period from
// 480 to 525 gives a length of 45; a second without times then starts at 525 and lasts the default
// 60 minutes.
Json AscImporter::_buildTimeCollection(const AscTimetable& timetable, qint64 id) const
{
    // Every day has the same slots, timed by the periods where they say so.
    std::vector<std::pair<int, int>> slotTimes;
    int cursor = kDefaultStart;
    for (int slot = 0; slot < m_slots; ++slot) {
        // A file without periods still has one slot, which has no period to read and takes the
        // defaults.
        const AscPeriod* period =
            slot < static_cast<int>(timetable.periods.size()) ? &timetable.periods[std::size_t(slot)] : nullptr;
        const int start = period && period->start ? *period->start : cursor;
        // An end at or before the start is not used, so a slot's length stays positive; its given
        // start still counts.
        const bool timed = period && period->start && period->end && *period->end > *period->start;
        const int duration = timed ? *period->end - *period->start : kDefaultDuration;
        slotTimes.emplace_back(start, duration);
        cursor = start + duration;
    }
    return xml_import::uniformTimeCollection(id, QStringLiteral("aSc"), m_days, slotTimes);
}

}  // namespace kt
