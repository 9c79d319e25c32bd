#include "kt01/import_export/fet/fet_importer.h"

#include <algorithm>

#include "kt01/objects/room.h"
#include "kt01/utils/kt_color.h"

namespace kt {

namespace {

constexpr int kDefaultStart = 8 * 60;
constexpr int kDefaultDuration = 60;
constexpr int kMinutesPerDay = 24 * 60;
// Session statuses of the document: placed by the import and kept there, or left to the solver.
constexpr int kStatusFixed = 0;
constexpr int kStatusFree = 4;

QString idText(qint64 id)
{
    return QString::number(id);
}

Json gridJson(const std::vector<std::vector<int>>& grid)
{
    Json rows = Json::array();
    for (const std::vector<int>& row : grid)
        rows.push_back(Json(row));
    return rows;
}

Json wisherJson(Json grid)
{
    Json wisher = Json::object();
    wisher["wishes"] = std::move(grid);
    return wisher;
}

Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

// "1 activity, id 7" or "3 activities, ids 4, 7, 9", with at most `limit` ids and then ", ...".
QString activityList(const QList<qint64>& ids, int limit)
{
    QStringList texts;
    for (qsizetype i = 0; i < ids.size() && i < limit; ++i)
        texts.append(QString::number(ids[i]));
    if (ids.size() > limit)
        texts.append(QStringLiteral("..."));
    const bool one = ids.size() == 1;
    return QStringLiteral("%1 %2, %3 %4")
        .arg(ids.size())
        .arg(one ? QStringLiteral("activity") : QStringLiteral("activities"),
            one ? QStringLiteral("id") : QStringLiteral("ids"), texts.join(QStringLiteral(", ")));
}

// The start of an hour when it lies within a day; a time past midnight is not a start a week
// of this school can hold, so such an hour follows its predecessor like one without a time.
std::optional<int> startWithinDay(const FetHour& hour)
{
    if (hour.start && *hour.start >= 0 && *hour.start < kMinutesPerDay)
        return hour.start;
    return std::nullopt;
}

constexpr int kNoStart = -1;

// The hours' starts in the order of the day. The hours of a day follow one another, so a start
// that is not after the one before is either a time on a 12-hour clock ("01:00" after "12:10"),
// taken as the afternoon when that lies within six hours of the start before, or no start.
std::vector<int> orderedStarts(const QList<FetHour>& hours, int slots)
{
    constexpr int kHalfDay = 12 * 60;
    constexpr int kAfternoonReach = 6 * 60;
    std::vector<int> starts(static_cast<std::size_t>(slots), kNoStart);
    int last = kNoStart;
    for (int i = 0; i < slots && i < hours.size(); ++i) {
        const std::optional<int> start = startWithinDay(hours[i]);
        if (!start)
            continue;
        int value = *start;
        if (last != kNoStart && value <= last) {
            const int afternoon = value + kHalfDay;
            if (value >= kHalfDay || afternoon <= last || afternoon - last > kAfternoonReach)
                continue;
            value = afternoon;
        }
        starts[static_cast<std::size_t>(i)] = value;
        last = value;
    }
    return starts;
}

}  // namespace

FetImportResult FetImporter::build(const FetData& data, const QString& name)
{
    m_days = std::max(1, static_cast<int>(data.days.size()));
    m_slots = std::max(1, static_cast<int>(data.hours.size()));
    // A school of the source that has no rooms at all is imported as one that does not use
    // rooms, rather than with every lecture in the placeholder room.
    m_useRooms = !data.rooms.isEmpty();

    const qint64 timeCollectionId = nextId();
    Json collection = timeCollection(data, timeCollectionId);
    Json professorList = professors(data);
    Json roomList = rooms(data);
    collectYears(data);
    applyStudentSetUnavailability(data);
    collectActivities(data);
    Json courseList = courses(timeCollectionId);
    warnConstraints(data);

    FetImportResult result;
    Json& school = result.school;
    school = Json::object();
    school["id"] = 0;
    school["name"] = name;
    school["workingDays"] = m_days;
    school["generateLunchSessions"] = true;
    school["generateBreakSessions"] = true;
    if (!m_useRooms)
        school["isUseRooms"] = false;
    school["timeCollections"] = Json::array({std::move(collection)});
    school["courses"] = std::move(courseList);
    school["rooms"] = std::move(roomList);
    school["professors"] = std::move(professorList);
    school["roomCategories"] = Json::array();
    school["meetings"] = Json::array();
    school["sessions"] = std::move(m_sessions);
    m_sessions = Json::array();

    result.teachers = static_cast<int>(data.teachers.size());
    result.rooms = static_cast<int>(data.rooms.size());
    result.years = static_cast<int>(m_years.size());
    result.classes = m_groups;
    result.lectures = m_lectures;
    result.optional = m_optional;
    result.placed = m_placed;
    result.unplaced = m_unplaced;
    result.warnings = warnings();
    return result;
}

FetImporter::Grid FetImporter::freshGrid() const
{
    return Grid(static_cast<std::size_t>(m_days), std::vector<int>(static_cast<std::size_t>(m_slots), 0));
}

void FetImporter::applyUnavailability(Grid& grid, const FetSlotKeys& keys)
{
    constexpr int kImpossible = 2;
    for (const QString& key : keys.keys()) {
        const QStringList parts = key.split(u':');
        if (parts.size() != 2)
            continue;
        bool dayOk = false;
        bool hourOk = false;
        const int day = parts[0].toInt(&dayOk);
        const int hour = parts[1].toInt(&hourOk);
        if (!dayOk || !hourOk || day < 0 || day >= static_cast<int>(grid.size()))
            continue;
        std::vector<int>& row = grid[static_cast<std::size_t>(day)];
        if (hour >= 0 && hour < static_cast<int>(row.size()))
            row[static_cast<std::size_t>(hour)] = kImpossible;
    }
}

QString FetImporter::activityRoomId(const FetData& data, const FetActivity& activity) const
{
    // The rules of the most specific kind that reaches the activity decide; where the source
    // gives an activity its own room, a subject's or a teacher's room does not apply to it.
    // Several rules of that kind must all hold, so their rooms are intersected.
    const FetRoomRules& rules = data.roomRules;
    const auto collect = [](QList<FetRoomRule>& into, const auto& map, const auto& key) {
        if (const QList<FetRoomRule>* found = map.find(key))
            into.append(*found);
    };
    QList<QList<FetRoomRule>> levels(6);
    collect(levels[0], rules.activities, activity.id);
    for (const QString& tag : activity.activityTags)
        collect(levels[1], rules.subjectTags, FetRoomRules::subjectTagKey(activity.subject, tag));
    collect(levels[2], rules.subjects, activity.subject);
    for (const QString& tag : activity.activityTags)
        collect(levels[3], rules.tags, tag);
    // A home room is the room of the lessons a teacher gives alone, or a students set has on
    // its own; a lesson shared with others is not held there by it.
    if (activity.teachers.size() == 1)
        collect(levels[4], rules.teachers, activity.teachers.first());
    if (activity.students.size() == 1)
        collect(levels[5], rules.studentSets, activity.students.first());
    for (const QList<FetRoomRule>& level : levels) {
        if (level.isEmpty())
            continue;
        QStringList rooms = level.first().rooms;
        for (const FetRoomRule& rule : level) {
            rooms.removeIf([&](const QString& room) { return !rule.rooms.contains(room); });
        }
        if (rooms.size() != 1)
            return {};
        return m_roomIds.value(rooms.first());
    }
    return {};
}

QStringList FetImporter::lectureRoomIds(const std::vector<Session>& sessions) const
{
    const bool common = !sessions.empty() && std::all_of(sessions.begin(), sessions.end(), [&](const Session& s) {
        return !s.roomId.isEmpty() && s.roomId == sessions.front().roomId;
    });
    if (common)
        return {sessions.front().roomId};
    return m_useRooms ? QStringList{idText(Room::kAnyRoomId)} : QStringList();
}

Json FetImporter::timeCollection(const FetData& data, qint64 id) const
{
    // The same slots on every day: a running time from 08:00, set to an hour's own start where
    // it has one; a slot lasts until the next hour's start, or 60 minutes. Slots never overlap:
    // a start within the slot before is no start, and its hour follows that slot.
    const std::vector<int> starts = orderedStarts(data.hours, m_slots);
    // Hours without any time are periods of the day: more of them than the hours from 08:00 to
    // midnight hold are made shorter, so that the day still ends by midnight.
    const bool timedDay = std::any_of(starts.begin(), starts.end(), [](int start) { return start != kNoStart; });
    const int untimedDuration =
        timedDay ? kDefaultDuration : std::clamp((kMinutesPerDay - kDefaultStart) / m_slots, 1, kDefaultDuration);
    int running = kDefaultStart;
    std::vector<std::pair<int, int>> slotTimes;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int start = i == 0 || starts[i] >= running ? starts[i] : kNoStart;
        const int nextStart = i + 1 < starts.size() ? starts[i + 1] : kNoStart;
        if (start != kNoStart)
            running = start;
        const bool timed = start != kNoStart && nextStart != kNoStart && nextStart > start;
        const int duration = timed ? nextStart - start : untimedDuration;
        slotTimes.emplace_back(running, duration);
        running += duration;
    }
    Json intervals = Json::array();
    Json slotTypes = Json::array();
    for (int day = 0; day < m_days; ++day) {
        Json dayIntervals = Json::array();
        for (const auto& [start, duration] : slotTimes) {
            Json interval = Json::object();
            interval["day"] = day;
            interval["startMinutes"] = start;
            interval["durationMinutes"] = duration;
            dayIntervals.push_back(std::move(interval));
        }
        intervals.push_back(std::move(dayIntervals));
        slotTypes.push_back(Json(std::vector<int>(static_cast<std::size_t>(m_slots), 0)));
    }
    Json collection = Json::object();
    collection["id"] = id;
    collection["name"] = "FET";
    collection["days"] = m_days;
    collection["slotsPerDay"] = Json(std::vector<int>(static_cast<std::size_t>(m_days), m_slots));
    collection["intervals"] = std::move(intervals);
    collection["slotTypes"] = std::move(slotTypes);
    return collection;
}

Json FetImporter::professors(const FetData& data)
{
    Json list = Json::array();
    for (const QString& teacher : data.teachers) {
        const qint64 id = nextId();
        m_teacherIds.insert(teacher, idText(id));
        Grid wishes = freshGrid();
        applyUnavailability(wishes, data.breakTimes);
        if (const FetSlotKeys* keys = data.teacherUnavailability.find(teacher))
            applyUnavailability(wishes, *keys);
        Json professor = Json::object();
        professor["id"] = id;
        professor["name"] = teacher;
        professor["wisher"] = wisherJson(gridJson(wishes));
        list.push_back(std::move(professor));
    }
    return list;
}

Json FetImporter::rooms(const FetData& data)
{
    Json list = Json::array();
    for (const FetRoom& fetRoom : data.rooms) {
        const qint64 id = nextId();
        m_roomIds.insert(fetRoom.name, idText(id));
        Grid wishes = freshGrid();
        applyUnavailability(wishes, data.breakTimes);
        if (const FetSlotKeys* keys = data.roomUnavailability.find(fetRoom.name))
            applyUnavailability(wishes, *keys);
        Json room = Json::object();
        room["id"] = id;
        room["name"] = fetRoom.name;
        // The key the room reader takes the capacity from.
        room["numStudents"] = fetRoom.capacity.value_or(0);
        room["wisher"] = wisherJson(gridJson(wishes));
        list.push_back(std::move(room));
    }
    return list;
}

void FetImporter::collectYears(const FetData& data)
{
    for (const FetYear& fetYear : data.years) {
        if (!m_yearIndex.contains(fetYear.name)) {
            m_yearIndex.insert(fetYear.name, static_cast<int>(m_years.size()));
            m_years.push_back(YearAgg{fetYear.name, {}, {}});
        }
        const int yearIndex = m_yearIndex.value(fetYear.name);
        // A year without groups is taught as one class: it becomes one group of its own name,
        // so the activities given to the year are not lost.
        const QList<FetGroup> groups =
            fetYear.groups.isEmpty() ? QList<FetGroup>{FetGroup{fetYear.name, {}}} : fetYear.groups;
        QList<GroupRef> yearRefs;
        for (const FetGroup& fetGroup : groups) {
            YearAgg& year = m_years[static_cast<std::size_t>(yearIndex)];
            if (!year.groupIndex.contains(fetGroup.name)) {
                year.groupIndex.insert(fetGroup.name, static_cast<int>(year.groups.size()));
                year.groups.push_back(GroupAgg{fetGroup.name, freshGrid(), {}});
            }
            const GroupRef ref{yearIndex, year.groupIndex.value(fetGroup.name)};
            m_setIndex[fetGroup.name].append(ref);
            for (const QString& subgroup : fetGroup.subgroups)
                m_setIndex[subgroup].append(ref);
            yearRefs.append(ref);
        }
        m_setIndex[fetYear.name] = yearRefs;
    }
}

void FetImporter::applyStudentSetUnavailability(const FetData& data)
{
    // The breaks hold for every group: no lesson is held in them.
    for (YearAgg& year : m_years) {
        for (GroupAgg& group : year.groups)
            applyUnavailability(group.wishes, data.breakTimes);
    }
    for (const auto& [setName, keys] : data.studentSetUnavailability) {
        for (const GroupRef& ref : m_setIndex.value(setName))
            applyUnavailability(
                m_years[static_cast<std::size_t>(ref.year)].groups[static_cast<std::size_t>(ref.group)].wishes, keys);
    }
}

void FetImporter::collectActivities(const FetData& data)
{
    for (const FetActivity& activity : data.activities) {
        if (!activity.active) {
            m_inactive.append(activity.id);
            continue;
        }
        if (activity.subject.isEmpty()) {
            m_withoutSubject.append(activity.id);
            continue;
        }
        QList<GroupRef> refs;
        for (const QString& students : activity.students)
            refs.append(m_setIndex.value(students));
        if (refs.isEmpty()) {
            m_withoutGroup.append(activity.id);
            continue;
        }
        addActivitySessions(data, activity, refs);
    }
    warnSkippedActivities();
}

void FetImporter::addActivitySessions(const FetData& data, const FetActivity& activity, const QList<GroupRef>& refs)
{
    QStringList teacherIds;
    for (const QString& teacher : activity.teachers) {
        const auto it = m_teacherIds.constFind(teacher);
        if (it != m_teacherIds.constEnd())
            teacherIds.append(*it);
    }
    Session session;
    session.length = static_cast<int>(std::max<qint64>(1, activity.duration));
    session.roomId = activityRoomId(data, activity);
    const FetPreferredTime* preferred = data.preferredStartingTimes.find(activity.id);
    if (preferred && preferred->locked) {
        const int day = data.dayIndex(preferred->day);
        const int hour = data.hourIndex(preferred->hour);
        if (day >= 0 && hour >= 0) {
            session.day = day;
            session.hour = hour;
        }
    }
    for (const GroupRef& ref : refs) {
        GroupAgg& group = m_years[static_cast<std::size_t>(ref.year)].groups[static_cast<std::size_t>(ref.group)];
        SubjectRequest& request = group.subjects[activity.subject];
        for (const QString& id : teacherIds) {
            if (!request.teacherIds.contains(id))
                request.teacherIds.append(id);
        }
        request.sessions.push_back(session);
    }
}

void FetImporter::warnSkippedActivities()
{
    // Every activity that gives no sessions is named, so none is lost without a word.
    if (!m_withoutGroup.isEmpty()) {
        _warnOnce(QStringLiteral("activity_no_group"),
            QStringLiteral("Some activities referenced an unknown student set and were skipped: ")
                + activityList(m_withoutGroup, kListedActivityIds) + QStringLiteral("."));
    }
    if (!m_inactive.isEmpty()) {
        _warnOnce(QStringLiteral("activity_inactive"),
            QStringLiteral("Inactive activities were not imported: ") + activityList(m_inactive, kListedActivityIds)
                + QStringLiteral("."));
    }
    if (!m_withoutSubject.isEmpty()) {
        _warnOnce(QStringLiteral("activity_no_subject"),
            QStringLiteral("Activities without a subject were not imported: ")
                + activityList(m_withoutSubject, kListedActivityIds) + QStringLiteral("."));
    }
}

Json FetImporter::courses(qint64 timeCollectionId)
{
    Json list = Json::array();
    for (YearAgg& year : m_years)
        list.push_back(course(year, idText(timeCollectionId)));
    return list;
}

Json FetImporter::course(YearAgg& year, const QString& timeCollectionId)
{
    const qint64 courseId = nextId();
    Json courseLectures = Json::array();
    std::vector<Json> groups;
    for (const GroupAgg& group : year.groups) {
        const qint64 id = nextId();
        Json studentGroup = Json::object();
        studentGroup["id"] = id;
        studentGroup["name"] = group.name;
        studentGroup["groupLectures"] = Json::array();
        studentGroup["professorIDs"] = Json::array();
        studentGroup["tutorProfessorID"] = nullptr;
        studentGroup["roomIDs"] = Json::array();
        studentGroup["color"] = "#00FF00";
        studentGroup["timeCollectionID"] = timeCollectionId;
        studentGroup["wisher"] = wisherJson(gridJson(group.wishes));
        groups.push_back(std::move(studentGroup));
        ++m_groups;
    }

    // The subjects of the year in order of first appearance over its groups.
    QStringList subjects;
    QSet<QString> seen;
    for (const GroupAgg& group : year.groups) {
        for (const auto& entry : group.subjects) {
            if (!seen.contains(entry.first)) {
                seen.insert(entry.first);
                subjects.append(entry.first);
            }
        }
    }

    for (const QString& subject : subjects) {
        int groupsWithSubject = 0;
        std::size_t mostSessions = 1;
        for (const GroupAgg& group : year.groups) {
            if (const SubjectRequest* request = group.subjects.find(subject)) {
                ++groupsWithSubject;
                mostSessions = std::max(mostSessions, request->sessions.size());
            }
        }
        const bool optional = groupsWithSubject < static_cast<int>(year.groups.size());

        const qint64 courseLectureId = nextId();
        Json groupLectureIds = Json::array();
        for (std::size_t g = 0; g < year.groups.size(); ++g) {
            const GroupAgg& group = year.groups[g];
            const qint64 groupLectureId = nextId();
            const SubjectRequest* request = group.subjects.find(subject);
            const QStringList roomIds = request ? lectureRoomIds(request->sessions) : QStringList();
            Json sessionIds = Json::array();
            if (request) {
                for (const Session& session : request->sessions) {
                    const qint64 sessionId = nextId();
                    const bool placed = session.day >= 0 && session.hour >= 0;
                    Json sessionJson = Json::object();
                    sessionJson["id"] = sessionId;
                    sessionJson["type"] = "SimpleLectureSession";
                    sessionJson["day"] = session.day;
                    sessionJson["hour"] = session.hour;
                    sessionJson["length"] = session.length;
                    sessionJson["status"] = placed ? kStatusFixed : kStatusFree;
                    if (!session.roomId.isEmpty())
                        sessionJson["roomID"] = session.roomId;
                    sessionJson["lectureID"] = idText(groupLectureId);
                    m_sessions.push_back(std::move(sessionJson));
                    sessionIds.push_back(idText(sessionId));
                    ++(placed ? m_placed : m_unplaced);
                }
            }
            Json groupLecture = Json::object();
            groupLecture["id"] = groupLectureId;
            groupLecture["name"] = subject;
            groupLecture["type"] = "simple";
            groupLecture["courseLectureID"] = idText(courseLectureId);
            groupLecture["studentGroupID"] = idText(groups[g]["id"].get<qint64>());
            groupLecture["doOptional"] = request != nullptr;
            groupLecture["professorIDs"] = textList(request ? request->teacherIds : QStringList());
            groupLecture["roomIDs"] = textList(roomIds);
            groupLecture["sessionIDs"] = std::move(sessionIds);
            groups[g]["groupLectures"].push_back(std::move(groupLecture));
            groupLectureIds.push_back(idText(groupLectureId));
        }

        Json courseLecture = Json::object();
        courseLecture["id"] = courseLectureId;
        courseLecture["name"] = subject;
        courseLecture["type"] = "simple";
        courseLecture["optional"] = optional;
        courseLecture["color"] = KTColor::forName(subject).hex();
        courseLecture["distribution"] = Json(std::vector<int>(mostSessions, 1));
        courseLecture["sessionsPerWeek"] = mostSessions;
        courseLecture["groupLectureIDs"] = std::move(groupLectureIds);
        courseLecture["roomIDs"] = Json::array();
        courseLecture["sessionIDs"] = Json::array();
        courseLecture["wisher"] = wisherJson(Json::array());
        courseLectures.push_back(std::move(courseLecture));
        ++m_lectures;
        if (optional)
            ++m_optional;
    }

    Json courseJson = Json::object();
    courseJson["id"] = courseId;
    courseJson["name"] = year.name;
    courseJson["courseCode"] = "";
    courseJson["timeCollectionID"] = timeCollectionId;
    courseJson["courseLectures"] = std::move(courseLectures);
    courseJson["studentGroups"] = Json(std::move(groups));
    return courseJson;
}

void FetImporter::warnConstraints(const FetData& data)
{
    const std::size_t teacherBlocks = data.teacherUnavailability.size();
    const std::size_t studentBlocks = data.studentSetUnavailability.size();
    const std::size_t preferredRooms = data.roomRules.singleRoomRules();
    const auto locked = std::count_if(data.preferredStartingTimes.begin(), data.preferredStartingTimes.end(),
        [](const auto& entry) { return entry.second.locked; });
    if (teacherBlocks + studentBlocks + preferredRooms + static_cast<std::size_t>(locked) > 0) {
        _warnOnce(QStringLiteral("mapped"),
            QStringLiteral("Mapped constraints: %1 teacher + %2 student availability blocks, %3 preferred rooms, "
                           "%4 locked placements.")
                .arg(teacherBlocks)
                .arg(studentBlocks)
                .arg(preferredRooms)
                .arg(locked));
    }
    if (m_optional > 0) {
        _warnOnce(QStringLiteral("optional"),
            QStringLiteral("%1 subject(s) are taught to only some classes of their year; imported as optional "
                           "lectures.")
                .arg(m_optional));
    }
    if (data.unmappedConstraints.isEmpty())
        return;
    qint64 total = 0;
    std::vector<std::pair<QString, qint64>> kinds;
    for (const auto& [kind, count] : data.unmappedConstraints) {
        total += count;
        kinds.emplace_back(kind, count);
    }
    // Stable, so kinds of equal count keep the order in which the file named them.
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList listed;
    for (std::size_t i = 0; i < kinds.size() && i < 3; ++i) {
        QString kind = kinds[i].first;
        const qsizetype at = kind.indexOf(QStringLiteral("Constraint"));
        if (at >= 0)
            kind.remove(at, 10);
        listed.append(QStringLiteral("%1 (%2)").arg(kind).arg(kinds[i].second));
    }
    _warnOnce(QStringLiteral("unmapped"),
        QStringLiteral("%1 FET constraint(s) of %2 type(s) were not imported and need review in Kestrune: %3.")
            .arg(total)
            .arg(kinds.size())
            .arg(listed.join(QStringLiteral(", "))));
}

}  // namespace kt
