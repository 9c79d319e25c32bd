/*
 * Turns the element records of a GHC file into one school as JSON. The time frame is read first
 * and fixes the days, the slots and the table that later steps use to find a slot; rooms,
 * teachers, subjects, courses and groups follow, and then lessons and meetings, which refer to
 * them by name. Courses, lectures and groups are kept in vectors and refer to each other by index,
 * because they still change while lessons are read, and become JSON only at the end. Look-up maps
 * from names to ids or indices let a name that is used but not declared get a record on demand.
 * Ids are drawn from one counter per kind, with a limit that stops oversized files.
 */
#include "kt01/import_export/ghc/ghc_parser.h"

#include <algorithm>
#include <cmath>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/model_json.h"

namespace kt {

namespace {

using model_json::idText;

// Minutes since midnight, so 480 is 08:00: the start of a slot that states none. The duration
// below serves when a slot's end is missing or not after its start.
constexpr int kDefaultStart = 8 * 60;
constexpr int kDefaultDuration = 50;

// ghcLectureColour picks by hash modulo the palette's length, so reordering, adding or removing an
// entry changes the colours that existing names get.
constexpr const char* kPalette[] = {"#4E79A7", "#F28E2B", "#E15759", "#76B7B2", "#59A14F", "#EDC948", "#B07AA1",
    "#FF9DA7", "#9C755F", "#BAB0AC", "#1F77B4", "#FF7F0E", "#2CA02C", "#D62728", "#9467BD", "#8C564B", "#E377C2",
    "#7F7F7F", "#BCBD22", "#17BECF", "#AEC7E8", "#FFBB78", "#98DF8A", "#FF9896", "#C5B0D5"};

// The text of the child, or the fallback when there is no such child.
QString childTextOr(const XmlElement& element, QStringView name, const QString& fallback)
{
    // A child that is present but empty returns its empty text, not the fallback.
    const XmlElement* child = element.child(name);
    return child ? child->text() : fallback;
}

Json objectWith(qint64 id, const QString& name)
{
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    return object;
}

}  // namespace

qint64 GhcParser::dayAttribute(const XmlElement& element)
{
    // Missing and unreadable both give -1, and a negative number in the file passes through, so
    // callers test for a day below 0.
    return element.hasAttribute(u"dia") ? GhcDocument::integer(element.attribute(u"dia")).value_or(-1) : -1;
}

// Frame "1", day 2 and label "3" give "1|2|3". _buildTimeCollection stores under these keys, while
// addSessions and _wisher look them up, so they must share this one format.
QString GhcParser::slotKey(const QString& frame, qint64 day, const QString& label)
{
    return frame + u'|' + QString::number(day) + u'|' + label;
}

// The document is read with the member token, since the parameter has been moved from by then.
// This needs m_cancellation declared before m_document, as members are initialised in declaration
// order. Errors of the read leave the constructor.
GhcParser::GhcParser(const QString& text, CancellationToken cancellation)
    : m_cancellation(std::move(cancellation))
    , m_document(GhcDocument::read(text, m_cancellation))
{
}

std::optional<QString> GhcParser::_centreName() const
{
    // An empty name becomes none, so that parse falls back to the default school name.
    return m_document.centreName.isEmpty() ? std::nullopt : std::optional<QString>(m_document.centreName);
}

// The limit is tested before the id is drawn, so an oversized file is refused at the first object
// too many rather than after everything has been built. `kinds` serves only the message.
qint64 GhcParser::drawId(ImportIds& ids, const char* kinds)
{
    if (ids.peek() > kMaxObjects) {
        throw FormatException(QStringLiteral("The file would make more than %1 %2; at most that many are imported.")
                                  .arg(kMaxObjects)
                                  .arg(QLatin1String(kinds)));
    }
    return ids.next();
}

// The order of the steps matters: each relies on tables that earlier ones filled. It is meant to
// run once per parser, as the end moves the collected arrays out of the members.
Json GhcParser::parse()
{
    // Set before groups are read, because _fallbackCourse may name a course after the school.
    m_schoolName = _centreName().value_or(kDefaultSchoolName);
    // First of all, because each wish grid takes its shape from the days and slots found here.
    Json collection = _buildTimeCollection();
    _parseRooms();
    _parseProfessors();
    // Before the courses, whose lectures take their names and wishes from this index.
    _indexMaterias();
    // Before the groups, which may find their course by a code that begins their name.
    _parseCourses();
    _parseGroups();
    const auto [lessonPlacements, meetingPlacements] = _parseHorarioPlacements();
    _parseSessions(lessonPlacements);
    _parseMeetings(meetingPlacements);

    // Courses are converted only now because _parseSessions may still add courses, groups and
    // lectures, raise weekly loads and attach group lectures.
    Json courses = Json::array();
    for (const Course& course : m_courses) {
        m_cancellation.throwIfCancelled();
        courses.push_back(courseJson(course));
    }
    // The argument equals the number of keys set below, so keep the two in step when adding one.
    Json school = xml_import::objectWithRoom(11);
    school["id"] = 0;
    school["name"] = m_schoolName;
    school["generateLunchSessions"] = true;
    school["generateBreakSessions"] = true;
    school["timeCollections"] = Json::array({std::move(collection)});
    school["courses"] = std::move(courses);
    school["rooms"] = std::move(m_rooms);
    school["professors"] = std::move(m_teachers);
    school["roomCategories"] = Json::array();
    school["meetings"] = std::move(m_meetings);
    school["sessions"] = std::move(m_sessions);
    return school;
}

// Sizes come from the id maps and the meeting counter rather than the JSON arrays, which parse has
// moved away. Lectures are the course lectures; group lectures are not included although they
// share the id counter.
GhcParser::Counts GhcParser::counts() const
{
    return Counts{static_cast<int>(m_teacherIds.size()), static_cast<int>(m_roomIds.size()),
        static_cast<int>(m_courses.size()), static_cast<int>(m_groups.size()), static_cast<int>(m_lectures.size()),
        static_cast<int>(m_ids.meetings.drawn()), m_placed, m_unplaced};
}

// ---- Time frame and wishes ----

Json GhcParser::_buildTimeCollection()
{
    // Only one frame is imported: the one with the most tramos, the earlier one on a tie. Testing
    // for a null frame as well lets a frame without tramos be chosen when there is nothing better.
    const XmlElement* frame = nullptr;
    std::size_t most = 0;
    for (const XmlElement& candidate : m_document.frames) {
        std::size_t tramos = 0;
        candidate.forEachChild(u"tramo", [&](const XmlElement&) { ++tramos; });
        if (!frame || tramos > most) {
            frame = &candidate;
            most = tramos;
        }
    }
    if (frame && frame->hasAttribute(u"id"))
        m_frameId = frame->attribute(u"id");

    std::vector<std::vector<const XmlElement*>> days;
    if (frame) {
        frame->forEachChild(u"tramo", [&](const XmlElement& tramo) {
            // Here a missing or unreadable day means day 0, unlike dayAttribute, which answers -1.
            const qint64 day = GhcDocument::integer(childTextOr(tramo, u"dia", QStringLiteral("0"))).value_or(0);
            if (day < 0)
                return;
            // Checked before the resize below, which would otherwise allocate as many days as the
            // file asks for.
            if (day >= kMaxDays) {
                throw FormatException(
                    QStringLiteral("The time frame uses day %1; at most %2 days (0 to %3) are imported.")
                        .arg(day)
                        .arg(kMaxDays)
                        .arg(kMaxDays - 1));
            }
            // Gaps become empty days: tramos on days 0 and 4 alone give five days, three of them
            // without slots.
            if (day >= static_cast<qint64>(days.size()))
                days.resize(static_cast<std::size_t>(day) + 1);
            days[static_cast<std::size_t>(day)].push_back(&tramo);
        });
    }
    // Without a usable tramo the school gets five days with no slots. The resize that follows
    // makes the vector match, so the loop can index each day.
    m_days = days.empty() ? 5 : static_cast<int>(days.size());
    days.resize(static_cast<std::size_t>(m_days));

    Json intervals = Json::array();
    Json slotTypes = Json::array();
    for (int day = 0; day < m_days; ++day) {
        std::vector<const XmlElement*>& tramos = days[static_cast<std::size_t>(day)];
        if (tramos.size() > static_cast<std::size_t>(kMaxSlotsPerDay)) {
            throw FormatException(QStringLiteral("Day %1 of the time frame has %2 slots; at most %3 are imported.")
                                      .arg(day)
                                      .arg(tramos.size())
                                      .arg(kMaxSlotsPerDay));
        }
        // The position after sorting is the slot's hour number in m_slotTable, so sorting has to
        // come before the numbering. A stable sort keeps file order for equal start times.
        std::stable_sort(tramos.begin(), tramos.end(), [](const XmlElement* a, const XmlElement* b) {
            return _minutes(childTextOr(*a, u"horaEntrada", QStringLiteral("0")))
                < _minutes(childTextOr(*b, u"horaEntrada", QStringLiteral("0")));
        });
        Json dayIntervals = Json::array();
        Json dayTypes = Json::array();
        // A tramo without an indice is keyed by its sorted position, counted from 0.
        for (std::size_t j = 0; j < tramos.size(); ++j) {
            const XmlElement& tramo = *tramos[j];
            const int start = tramo.child(u"horaEntrada") ? _minutes(tramo.childText(u"horaEntrada")) : kDefaultStart;
            const int end = tramo.child(u"horaSalida") ? _minutes(tramo.childText(u"horaSalida")) : 0;
            Json interval = Json::object();
            interval["day"] = day;
            interval["startMinutes"] = start;
            // 08:00 to 08:55 gives 55 minutes. A missing end counts as 0, which is not after the
            // start, and so leads to the default.
            interval["durationMinutes"] = end > start ? end - start : kDefaultDuration;
            dayIntervals.push_back(std::move(interval));
            dayTypes.push_back(_slotType(tramo));
            // A later tramo with the same key replaces the earlier one.
            m_slotTable.insert(
                slotKey(m_frameId, day, childTextOr(tramo, u"indice", QString::number(j))), static_cast<int>(j));
        }
        intervals.push_back(std::move(dayIntervals));
        slotTypes.push_back(std::move(dayTypes));
        // Kept beside the JSON because _wisher sizes its rows from it.
        m_slotsPerDay.push_back(static_cast<int>(tramos.size()));
    }

    Json collection = Json::object();
    // courseJson refers to this collection by the text "0", so the two must change together.
    collection["id"] = 0;
    collection["name"] =
        frame && frame->hasAttribute(u"nombre") ? frame->attribute(u"nombre") : QStringLiteral("Imported");
    collection["days"] = m_days;
    collection["slotsPerDay"] = Json(m_slotsPerDay);
    collection["intervals"] = std::move(intervals);
    collection["slotTypes"] = std::move(slotTypes);
    return collection;
}

// "8:30" gives 8 * 60 + 30 = 510 and "8" gives 480; parts after the second are ignored, so seconds
// do no harm.
int GhcParser::_minutes(const QString& text)
{
    // Splitting an empty text still yields one empty part, so first() is valid.
    const QStringList parts = text.split(u':');
    if (parts.first().isEmpty())
        return 0;
    // Parts beyond an int count as unreadable, so the sum cannot overflow.
    const auto part = [](const QString& digits) {
        const qint64 value = GhcDocument::integer(digits).value_or(0);
        // With both parts at most a million, the result stays within 61,000,000, well inside an
        // int.
        return std::abs(value) > 1'000'000 ? 0 : static_cast<int>(value);
    };
    return part(parts.first()) * 60 + (parts.size() > 1 ? part(parts[1]) : 0);
}

// 1 is a break, 2 is midday and 0 is any other slot, including one without a type. Lower-casing
// and matching by prefix let "Recreo 1" count as a break.
int GhcParser::_slotType(const XmlElement& tramo)
{
    QString kind = tramo.childText(u"Tipo");
    if (kind.isEmpty())
        kind = childTextOr(tramo, u"tipo", QStringLiteral("lectivo"));
    kind = kind.toLower();
    if (kind.startsWith(u"recreo"))
        return 1;
    // Both spellings, with and without the accent, are accepted.
    if (kind.startsWith(u"mediodia") || kind.startsWith(u"mediod\u00eda"))
        return 2;
    return 0;
}

// Builds a grid with one row per day and one cell per slot, 0 meaning no wish, and fills it from
// the element's plantilla. A null element, or one without a plantilla, gives a grid of zeros. It
// depends on _buildTimeCollection having run.
Json GhcParser::_wisher(const XmlElement* element)
{
    std::vector<std::vector<int>> rows;
    for (int day = 0; day < m_days; ++day) {
        const int slots = day < static_cast<int>(m_slotsPerDay.size()) ? m_slotsPerDay[std::size_t(day)] : 0;
        rows.emplace_back(static_cast<std::size_t>(slots), 0);
        // The count runs over the whole import, not one grid: 5 days of 8 slots add 40 cells for
        // each object with wishes. Many small grids therefore reach the limit just as a few large
        // ones do.
        m_wishCells += slots;
    }
    if (m_wishCells > kMaxWishCells) {
        throw FormatException(
            QStringLiteral("The school is too large to import: its wish grids would hold more than %1 cells.")
                .arg(kMaxWishCells));
    }
    const XmlElement* plantilla = element ? element->child(u"plantilla") : nullptr;
    if (plantilla) {
        plantilla->forEachChild(u"tramo", [&](const XmlElement& tramo) {
            // m_slotTable holds only slots of the imported frame, so wishes given for another
            // frame find no slot and are dropped.
            const QString frame = tramo.hasAttribute(u"marco") ? tramo.attribute(u"marco") : m_frameId;
            const qint64 day = dayAttribute(tramo);
            const auto slot = m_slotTable.constFind(slotKey(frame, day, tramo.attribute(u"indice")));
            // The range tests come before the indexing below, since the day is taken from the
            // file.
            if (slot == m_slotTable.constEnd() || day < 0 || day >= static_cast<qint64>(rows.size())
                || *slot >= static_cast<int>(rows[std::size_t(day)].size()))
                return;
            const QString wish = tramo.text();
            // 2 is forbidden and must match exactly; 1 is to be avoided and matches by prefix;
            // other texts give 0. When two tramos name the same slot, the later one decides.
            rows[std::size_t(day)][std::size_t(*slot)] =
                wish == u"prohibido" ? 2 : (wish.startsWith(u"preferentementeNo") ? 1 : 0);
        });
    }
    return xml_import::wisherJson(Json(rows));
}

// ---- Rooms, teachers, subjects, courses and groups ----

void GhcParser::_parseRooms()
{
    // The first aula of a name wins; later ones with that name are skipped before an id is drawn,
    // so references by name stay unambiguous.
    for (const XmlElement& aula : m_document.rooms) {
        m_cancellation.throwIfCancelled();
        const QString name = aula.childText(u"nombre");
        if (name.isEmpty() || m_roomIds.contains(name))
            continue;
        const qint64 id = drawId(m_ids.rooms, "rooms");
        m_roomIds.insert(name, id);
        Json room = objectWith(id, name);
        // The capacity under the key the room reader takes it from.
        room["numStudents"] = GhcDocument::integer(aula.childText(u"numeroAlumnos")).value_or(0);
        room["wisher"] = _wisher(&aula);
        m_rooms.push_back(std::move(room));
    }
}

// Teachers are looked up by their nombre, which lessons and meetings use as a code, while the full
// name is only what the record shows.
void GhcParser::_parseProfessors()
{
    for (const XmlElement& profesor : m_document.teachers) {
        m_cancellation.throwIfCancelled();
        const QString code = profesor.childText(u"nombre");
        if (code.isEmpty() || m_teacherIds.contains(code))
            continue;
        const qint64 id = drawId(m_ids.teachers, "teachers");
        m_teacherIds.insert(code, id);
        const QString full = profesor.childText(u"nombreCompleto");
        Json teacher = objectWith(id, full.isEmpty() ? code : full);
        teacher["wisher"] = _wisher(&profesor);
        m_teachers.push_back(std::move(teacher));
    }
}

// Finds the room or creates it, so a lesson may name a room that the file's list lacks. Such a
// room gets capacity 0 and no wishes, and later calls return the same id.
qint64 GhcParser::_roomIdFor(const QString& name)
{
    if (const auto it = m_roomIds.constFind(name); it != m_roomIds.constEnd())
        return *it;
    const qint64 id = drawId(m_ids.rooms, "rooms");
    m_roomIds.insert(name, id);
    Json room = objectWith(id, name);
    room["numStudents"] = 0;
    room["wisher"] = _wisher(nullptr);
    m_rooms.push_back(std::move(room));
    return id;
}

// Works like _roomIdFor; with no full name available, the code also serves as the teacher's name.
qint64 GhcParser::_profIdFor(const QString& code)
{
    if (const auto it = m_teacherIds.constFind(code); it != m_teacherIds.constEnd())
        return *it;
    const qint64 id = drawId(m_ids.teachers, "teachers");
    m_teacherIds.insert(code, id);
    Json teacher = objectWith(id, code);
    teacher["wisher"] = _wisher(nullptr);
    m_teachers.push_back(std::move(teacher));
    return id;
}

// Draws no ids: a subject becomes a lecture only when a course or lesson uses it.
void GhcParser::_indexMaterias()
{
    for (const XmlElement& materia : m_document.subjects) {
        const QString code = materia.childText(u"nombre");
        if (code.isEmpty() || m_subjects.contains(code))
            continue;
        // A pointer into m_document, so that list must not be changed while the index is in use.
        m_subjects.insert(code, &materia);
        m_subjectNames.insert(code, _cleanSubject(materia.childText(u"nombreCompleto"), code));
    }
}

// Keeps what follows the first tilde: "MAT~Maths" gives "Maths". If only blanks follow it, the
// whole name is kept, so the result is not blank because of the cut.
QString GhcParser::_cleanSubject(const QString& full, const QString& code)
{
    const QString name = full.isEmpty() ? code : full;
    const qsizetype tilde = name.indexOf(u'~');
    if (tilde < 0)
        return name;
    const QString after = name.mid(tilde + 1).trimmed();
    return after.isEmpty() ? name : after;
}

void GhcParser::_parseCourses()
{
    for (const XmlElement& curso : m_document.courses) {
        m_cancellation.throwIfCancelled();
        const QString code = curso.childText(u"nombre");
        if (code.isEmpty())
            continue;
        const QString full = curso.childText(u"nombreCompleto");
        // A repeated code returns the course already made, so the subjects of both entries end up
        // in it.
        const std::size_t course = _ensureCourse(code, full.isEmpty() ? code : full);
        const XmlElement* subjects = curso.child(u"materiasDelCurso");
        if (!subjects)
            continue;
        subjects->forEachChild(u"materia", [&](const XmlElement& materia) {
            const QString subject = materia.text();
            if (subject.isEmpty())
                return;
            // A missing or non-positive load leaves `minimum` unset; the lecture is still created,
            // with one weekly session.
            const std::optional<double> weekly =
                GhcDocument::number(materia.attribute(u"numSesiones"), QStringLiteral("numSesiones"));
            std::optional<int> minimum;
            // Clamped as a double first: no weekly load above the cap survives anyway.
            if (weekly && *weekly > 0)
                minimum = static_cast<int>(std::min(std::round(*weekly), double(kMaxWeeklySlots)));
            _ensureCourseLecture(course, subject, minimum);
        });
    }
}

// Returns an index rather than a reference, because a later push_back may move the courses in
// memory. The course is not entered in m_courseByCode here, so the fallback course cannot be found
// by code.
std::size_t GhcParser::newCourse(const QString& name)
{
    Course course;
    course.id = drawId(m_ids.courses, "courses");
    course.name = name;
    m_courses.push_back(std::move(course));
    return m_courses.size() - 1;
}

std::size_t GhcParser::_ensureCourse(const QString& code, const QString& fullName)
{
    if (const auto known = m_courseByCode.constFind(code); known != m_courseByCode.constEnd())
        return *known;
    const std::size_t course = newCourse(fullName.isEmpty() ? code : fullName);
    m_courseByCode.insert(code, course);
    // Recorded together with the code: _courseForGroup tries only the lengths in this set and
    // would miss a code whose length is absent.
    m_courseCodeLengths.insert(code.size());
    return course;
}

std::size_t GhcParser::_ensureCourseLecture(std::size_t course, const QString& subject, std::optional<int> minimum)
{
    // The course id is part of the key, so one subject taught in two courses becomes two lectures.
    const QString key = idText(m_courses[course].id) + QStringLiteral("::") + subject;
    if (const auto it = m_lectureByKey.constFind(key); it != m_lectureByKey.constEnd()) {
        CourseLecture& lecture = m_lectures[*it];
        // The load is only ever raised, and the distribution is rebuilt with it so that its sum
        // still matches.
        if (minimum && *minimum > lecture.sessionsPerWeek) {
            lecture.sessionsPerWeek = *minimum;
            lecture.distribution = _spread(*minimum);
        }
        return *it;
    }
    CourseLecture lecture;
    lecture.id = drawId(m_ids.lectures, "lectures");
    // A subject the file does not declare is named by its code and, through the null pointer on
    // the next line, gets a grid without wishes.
    lecture.name = m_subjectNames.value(subject, subject);
    lecture.wisher = _wisher(m_subjects.value(subject, nullptr));
    // `minimum` can be 0 when a small fraction was rounded down, which counts as one session.
    lecture.sessionsPerWeek = minimum && *minimum > 0 ? *minimum : 1;
    lecture.distribution = _spread(lecture.sessionsPerWeek);
    m_lectures.push_back(std::move(lecture));
    m_courses[course].lectures.push_back(m_lectures.size() - 1);
    m_lectureByKey.insert(key, m_lectures.size() - 1);
    return m_lectures.size() - 1;
}

// The same name gives the same colour in each import. "A" has the code 65, and 65 modulo the 25
// colours is 15, which picks "#8C564B". The running value stays below 2^31, so the multiplication
// cannot overflow 64 bits.
QString ghcLectureColour(const QString& name)
{
    quint64 hash = 0;
    for (const QChar unit : name)
        hash = (hash * 31 + unit.unicode()) % (quint64(1) << 31);
    return QString::fromLatin1(kPalette[hash % std::size(kPalette)]);
}

// Splits a weekly load as evenly as the days allow, with the remainder going to the first ones. On
// five days, 3 gives 1, 1, 1 and 12 gives 3, 3, 2, 2, 2. The lengths sum to n once it is clamped
// to between 1 and the cap.
std::vector<int> GhcParser::_spread(qint64 n) const
{
    const int slots = static_cast<int>(std::clamp<qint64>(n, 1, kMaxWeeklySlots));
    // Guards the division below against a day count of zero.
    const int days = std::max(m_days, 1);
    if (slots <= days)
        return std::vector<int>(static_cast<std::size_t>(slots), 1);
    std::vector<int> lengths(static_cast<std::size_t>(days), slots / days);
    for (int i = 0; i < slots % days; ++i)
        ++lengths[std::size_t(i)];
    return lengths;
}

void GhcParser::_parseGroups()
{
    for (const XmlElement& grupo : m_document.groups) {
        m_cancellation.throwIfCancelled();
        const QString name = grupo.childText(u"nombre");
        // The first group of a name wins. Skipping here also keeps a repeated entry from creating
        // a course it would not use.
        if (name.isEmpty() || m_groupByName.contains(name))
            continue;
        _ensureStudentGroup(name, _courseForGroup(name, grupo.childText(u"cursoPerteneciente")), &grupo);
    }
}

std::size_t GhcParser::_courseForGroup(const QString& groupName, const QString& courseCode)
{
    // A stated course is taken at its word and created if the file does not declare it.
    if (!courseCode.isEmpty())
        return _ensureCourse(courseCode);
    // The longest code that begins the name: one look-up per length some code has, longest first
    // (two codes of one length cannot both begin the same name). Only those lengths: a long name
    // would otherwise hash every prefix of itself.
    for (const qsizetype length : m_courseCodeLengths) {
        // With codes "1" and "1ESO", the group "1ESOA" tries length 4 before 1 and lands in
        // "1ESO". Length 0 is skipped because an empty code would begin every name.
        if (length == 0 || length > groupName.size())
            continue;
        if (const auto course = m_courseByCode.constFind(groupName.left(length)); course != m_courseByCode.constEnd())
            return *course;
    }
    return _fallbackCourse();
}

// Made on first need and then shared by the groups that match no course. It bears the school's
// name if there are no courses yet, otherwise "Otros".
std::size_t GhcParser::_fallbackCourse()
{
    if (!m_fallbackCourse)
        m_fallbackCourse = newCourse(m_courses.empty() ? m_schoolName : QStringLiteral("Otros"));
    return *m_fallbackCourse;
}

// For a group that exists already, `course` and `element` are ignored, so it keeps its first
// course and wishes.
std::size_t GhcParser::_ensureStudentGroup(const QString& name, std::size_t course, const XmlElement* element)
{
    if (const auto it = m_groupByName.constFind(name); it != m_groupByName.constEnd())
        return *it;
    StudentGroup group;
    group.id = drawId(m_ids.groups, "student groups");
    group.name = name;
    group.wisher = _wisher(element);
    // Stays unset when the number is missing or unreadable, and groupJson then leaves the count
    // out instead of writing 0.
    if (element)
        group.studentCount = GhcDocument::integer(element->childText(u"numeroAlumnos"));
    m_groups.push_back(std::move(group));
    const std::size_t index = m_groups.size() - 1;
    m_courses[course].groups.push_back(index);
    m_groupByName.insert(name, index);
    // Lets _parseSessions put a lesson's lecture in the same course as its group.
    m_courseByGroup.insert(name, course);
    return index;
}

// Resolves the stored indices into nested objects, which is valid only once lectures and groups
// have stopped changing.
Json GhcParser::courseJson(const Course& course) const
{
    Json json = objectWith(course.id, course.name);
    json["timeCollectionID"] = "0";
    json["courseLectures"] = Json::array();
    for (const std::size_t index : course.lectures)
        json["courseLectures"].push_back(lectureJson(m_lectures[index]));
    json["studentGroups"] = Json::array();
    for (const std::size_t index : course.groups)
        json["studentGroups"].push_back(groupJson(m_groups[index]));
    return json;
}

Json GhcParser::lectureJson(const CourseLecture& lecture)
{
    Json json = objectWith(lecture.id, lecture.name);
    json["type"] = "simple";
    json["color"] = ghcLectureColour(lecture.name);
    json["distribution"] = Json(lecture.distribution);
    json["sessionsPerWeek"] = lecture.sessionsPerWeek;
    json["groupLectureIDs"] = xml_import::textList(lecture.groupLectureIds);
    // Rooms and sessions are left empty at this level because _parseSessions attaches them to the
    // group lectures.
    json["roomIDs"] = Json::array();
    json["sessionIDs"] = Json::array();
    json["wisher"] = lecture.wisher;
    return json;
}

Json GhcParser::groupJson(const StudentGroup& group)
{
    Json json = objectWith(group.id, group.name);
    // These are the complete objects built by _parseSessions, whereas the course lecture lists
    // only their ids.
    json["groupLectures"] = group.groupLectures;
    json["wisher"] = group.wisher;
    if (group.studentCount) {
        json["studentCount"] = *group.studentCount;
        // The group reader keeps import parameters, not this key of its own.
        json["importParameters"] = Json{{"studentCount", *group.studentCount}};
    }
    return json;
}

}  // namespace kt
