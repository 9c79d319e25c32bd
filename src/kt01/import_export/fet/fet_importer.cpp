#include "kt01/import_export/fet/fet_importer.h"

#include <algorithm>
#include <array>
#include <functional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/group_classes.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/kt_color.h"

namespace kt {

namespace {

using model_json::idText;
using xml_import::objectWithRoom;
using xml_import::textList;
using xml_import::wisherJson;

constexpr const char* kSimpleSession = "SimpleLectureSession";
constexpr const char* kBlockSession = "MultiSession";
constexpr const char* kMeetingSession = "MeetingSession";
// The week pattern of a block held every week.
constexpr int kEveryWeek = 2;

void appendOnce(std::vector<int>& list, int value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// The texts joined by ", ", at most `limit` of them and then "...".
QString joinedList(const QStringList& texts, int limit)
{
    QStringList listed = texts.mid(0, limit);
    if (texts.size() > limit)
        listed.append(QStringLiteral("..."));
    return listed.join(QStringLiteral(", "));
}

// "1 activity, id 7" or "3 activities, ids 4, 7, 9", with at most `limit` ids and then ", ...".
QString activityList(const QList<qint64>& ids, int limit)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    const bool one = ids.size() == 1;
    return QStringLiteral("%1 %2, %3 %4")
        .arg(ids.size())
        .arg(one ? QStringLiteral("activity") : QStringLiteral("activities"),
            one ? QStringLiteral("id") : QStringLiteral("ids"), joinedList(texts, limit));
}

// Appends the name unless the list holds it.
void listOnce(QStringList& names, const QString& name)
{
    if (!names.contains(name))
        names.append(name);
}

}  // namespace

FetWeekCells& FetWeekCells::operator|=(const FetWeekCells& other)
{
    if (m_words.size() < other.m_words.size())
        m_words.resize(other.m_words.size(), 0);
    for (std::size_t i = 0; i < other.m_words.size(); ++i)
        m_words[i] |= other.m_words[i];
    return *this;
}

FetWeekCells& FetWeekCells::operator&=(const FetWeekCells& other)
{
    for (std::size_t i = 0; i < m_words.size(); ++i)
        m_words[i] &= i < other.m_words.size() ? other.m_words[i] : 0;
    return *this;
}

bool FetWeekCells::isEmpty() const
{
    return std::all_of(m_words.begin(), m_words.end(), [](quint64 word) { return word == 0; });
}

bool FetWeekCells::intersects(const FetWeekCells& other) const
{
    for (std::size_t i = 0; i < m_words.size() && i < other.m_words.size(); ++i) {
        if ((m_words[i] & other.m_words[i]) != 0)
            return true;
    }
    return false;
}

FetWeekCells FetWeekCells::without(const FetWeekCells& other) const
{
    FetWeekCells result = *this;
    for (std::size_t i = 0; i < result.m_words.size() && i < other.m_words.size(); ++i)
        result.m_words[i] &= ~other.m_words[i];
    return result;
}

ImporterResult FetImporter::build(const FetData& data, const QString& name)
{
    m_days = std::max(1, static_cast<int>(data.days.size()));
    m_slots = std::max(1, static_cast<int>(data.hours.size()));
    // A school of the source that has no rooms at all is imported as one that does not use
    // rooms, rather than with every lecture in the placeholder room.
    m_useRooms = !data.rooms.isEmpty();

    m_breaks = cellsOf(data.breakTimes);

    // The school is worked out first and written last, once the size of its grids is known.
    const qint64 timeCollectionId = nextId();
    assignTeachers(data);
    assignRooms(data);
    warnDuplicateNames();
    collectYears(data);
    applyStudentSetUnavailability(data);
    collectDayRules(data);
    collectActivities(data);
    countUnheldDayRules(data);
    countRoomRules(data);
    collectLectures();
    checkWishCells();
    computeLectureWishes();
    countHeldStudentUnavailability(data);
    Json collection = timeCollection(data, timeCollectionId);
    Json professorList = professors(data);
    Json roomList = rooms(data);
    Json courseList = courses(timeCollectionId);
    Json meetingList = meetings();
    warnConstraints(data);

    ImporterResult result;
    Json& school = result.school;
    school = objectWithRoom(14);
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
    if (!m_professorProfiles.empty())
        school["professorProfiles"] = Json(std::move(m_professorProfiles));
    school["roomCategories"] = Json::array();
    school["meetings"] = std::move(meetingList);
    school["sessions"] = std::move(m_sessions);
    m_sessions = Json::array();

    // The meetings are counted among the placed and unplaced sessions, not on their own.
    result.counts = {{QStringLiteral("teachers"), m_teacherIds.size()}, {QStringLiteral("rooms"), m_roomIds.size()},
        {QStringLiteral("years"), qint64(m_years.size())}, {QStringLiteral("classes"), m_groups},
        {QStringLiteral("lectures"), m_lectures}, {QStringLiteral("optional"), m_optional},
        {QStringLiteral("placed"), m_placed}, {QStringLiteral("unplaced"), m_unplaced}};
    result.warnings = warnings();
    result.unmappedConstraints = std::move(m_unmapped);
    return result;
}

FetWeekCells FetImporter::cellsOf(const FetSlotKeys& keys) const
{
    FetWeekCells cells = noCells();
    for (const QString& key : keys.keys()) {
        const QStringList parts = key.split(u':');
        if (parts.size() != 2)
            continue;
        bool dayOk = false;
        bool hourOk = false;
        const int day = parts[0].toInt(&dayOk);
        const int hour = parts[1].toInt(&hourOk);
        if (dayOk && hourOk && day >= 0 && day < m_days && hour >= 0 && hour < m_slots)
            cells.set(day * m_slots + hour);
    }
    return cells;
}

Json FetImporter::gridJson(const FetWeekCells& cells) const
{
    constexpr int kImpossible = 2;
    // Every owner of the school has a grid, so they are made at their size rather than grown.
    Json rows = Json::array();
    rows.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(m_days));
    for (int day = 0; day < m_days; ++day) {
        Json row = Json::array();
        row.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(m_slots));
        for (int hour = 0; hour < m_slots; ++hour)
            row.push_back(cells.test(day * m_slots + hour) ? kImpossible : 0);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString FetImporter::activityRoomId(const FetData& data, const FetActivity& activity)
{
    // The rules of the most specific kind that reaches the activity decide; where the source
    // gives an activity its own room, a subject's or a teacher's room does not apply to it.
    // Several rules of that kind must all hold, so their rooms are intersected.
    const FetRoomRules& rules = data.roomRules;
    using Rules = QList<FetRoomRule>;
    const auto collect = [](std::vector<const Rules*>& into, const auto& map, const auto& key) {
        if (const Rules* found = map.find(key))
            into.push_back(found);
    };
    std::array<std::vector<const Rules*>, 6> levels;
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
    for (const std::vector<const Rules*>& level : levels) {
        if (level.empty())
            continue;
        // Most activities are reached by one rule of their own: its rooms need no set, and the
        // many of them no entry each in the cache of worked-out sets.
        if (level.size() == 1 && level.front()->size() == 1) {
            const QStringList& named = level.front()->front().rooms;
            const bool one = !named.isEmpty()
                && std::all_of(named.begin(), named.end(), [&](const QString& room) { return room == named.front(); });
            return one ? lectureRoomId(named.front()) : QString();
        }
        QSet<QString> rooms = roomsAllowedBy(*level.front());
        for (std::size_t i = 1; i < level.size() && !rooms.isEmpty(); ++i)
            rooms.intersect(roomsAllowedBy(*level[i]));
        return rooms.size() == 1 ? lectureRoomId(*rooms.constBegin()) : QString();
    }
    return {};
}

// The id of the room a lecture is held in; none for a room the file does not list, or one that
// holds several sessions at a time.
QString FetImporter::lectureRoomId(const QString& room) const
{
    return m_virtualRooms.contains(room) ? QString() : m_roomIds.value(room);
}

QSet<QString> FetImporter::roomsAllowedBy(const QList<FetRoomRule>& rules)
{
    // Many activities share the rules of one key, and a rule may name thousands of rooms: the
    // rooms the rules leave are worked out once per key (a copy of the set shares its data).
    const auto known = m_allowedRooms.constFind(&rules);
    if (known != m_allowedRooms.constEnd())
        return *known;
    QSet<QString> rooms;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QSet<QString> ruleRooms(rules[i].rooms.begin(), rules[i].rooms.end());
        if (i == 0)
            rooms = ruleRooms;
        else
            rooms.intersect(ruleRooms);
    }
    m_allowedRooms.insert(&rules, rooms);
    return rooms;
}

QStringList FetImporter::lectureRoomIds(const LectureRequest& request) const
{
    // A lecture that follows a block's first group leaves the block's room to that group's
    // lecture: synchronised lectures that name one room twice are a clash.
    const auto roomOf = [&](int event) { return m_events[static_cast<std::size_t>(event)].roomId; };
    const bool common = request.lead < 0 && !request.events.empty()
        && std::all_of(request.events.begin(), request.events.end(),
            [&](int event) { return !roomOf(event).isEmpty() && roomOf(event) == roomOf(request.events.front()); });
    if (common)
        return {roomOf(request.events.front())};
    return m_useRooms ? QStringList{idText(Room::kAnyRoomId)} : QStringList();
}

Json FetImporter::timeCollection(const FetData& data, qint64 id)
{
    // The same periods on every day, at the times the hour names give when they read as a day's
    // clock; otherwise the user is told that the times were made up.
    QList<std::optional<FetHourTimes>> hourTimes;
    hourTimes.reserve(data.hours.size());
    for (const FetHour& hour : data.hours)
        hourTimes.append(hour.times);
    const FetSlotTimes times = fetSlotTimes(hourTimes, m_slots);
    if (times.invented)
        _warnOnce(QStringLiteral("timesInvented"), appStrings()->importFetTimesInvented());
    return xml_import::uniformTimeCollection(id, QStringLiteral("FET"), m_days, times.periods);
}

void FetImporter::assignTeachers(const FetData& data)
{
    for (const QString& teacher : data.teachers) {
        // One name is one teacher: the first of the name is the one the file's activities and
        // constraints name.
        if (m_teacherIds.contains(teacher)) {
            listOnce(m_duplicateTeachers, teacher);
            continue;
        }
        TeacherRecord record{teacher, nextId(), std::nullopt};
        m_teacherIds.insert(teacher, idText(record.id));
        if (const std::optional<int> limit = dailyLimitOf(data, teacher))
            record.profileId = dailyLimitProfileId(*limit);
        m_teachers.push_back(std::move(record));
    }
}

Json FetImporter::professors(const FetData& data) const
{
    Json list = Json::array();
    for (const TeacherRecord& teacher : m_teachers) {
        FetWeekCells unavailable = m_breaks;
        if (const FetSlotKeys* keys = data.teacherUnavailability.find(teacher.name))
            unavailable |= cellsOf(*keys);
        Json professor = Json::object();
        professor["id"] = teacher.id;
        professor["name"] = teacher.name;
        professor["wisher"] = wisherJson(gridJson(unavailable));
        if (teacher.profileId)
            professor["profileID"] = *teacher.profileId;
        list.push_back(std::move(professor));
    }
    return list;
}

std::optional<int> FetImporter::dailyLimitOf(const FetData& data, const QString& teacher)
{
    std::optional<int> limit = data.teachersMaxHoursDaily;
    if (const int* own = data.teacherMaxHoursDaily.find(teacher))
        limit = std::min(limit.value_or(*own), *own);
    return limit;
}

QString FetImporter::dailyLimitProfileId(int hours)
{
    // One profile per limit, shared by the teachers that have it. It holds the daily limit
    // alone: every other limit of the profile is switched off.
    const auto found = m_dailyLimitProfiles.constFind(hours);
    if (found != m_dailyLimitProfiles.constEnd())
        return *found;
    const QString id = idText(nextId());
    Json profile = Json::object();
    profile["id"] = id.toLongLong();
    profile["name"] = QStringLiteral("At most %1 hours a day").arg(hours);
    for (const char* key :
        {"freeAfternoons", "freeDays", "freeMornings", "maxGaps", "minGaps", "maxPermanenceHours", "minPermanenceHours",
            "maxDailyPermanenceHours", "maxContinuousSessions", "maxDailySessions", "minDailySessions"}) {
        const std::string name = key;
        const bool daily = name == "maxDailySessions";
        profile[name] = daily ? hours : 0;
        profile[name + "_must"] = daily;
        profile[name + "_enabled"] = daily;
    }
    m_professorProfiles.push_back(std::move(profile));
    m_dailyLimitProfiles.insert(hours, id);
    return id;
}

void FetImporter::assignRooms(const FetData& data)
{
    for (const FetRoom& room : data.rooms) {
        if (m_roomIds.contains(room.name)) {
            listOnce(m_duplicateRooms, room.name);
            continue;
        }
        const RoomRecord record{&room, nextId()};
        m_roomIds.insert(room.name, idText(record.id));
        if (room.isVirtual)
            m_virtualRooms.insert(room.name);
        m_rooms.push_back(record);
    }
}

Json FetImporter::rooms(const FetData& data) const
{
    Json list = Json::array();
    for (const RoomRecord& record : m_rooms) {
        FetWeekCells unavailable = m_breaks;
        if (const FetSlotKeys* keys = data.roomUnavailability.find(record.room->name))
            unavailable |= cellsOf(*keys);
        Json room = Json::object();
        room["id"] = record.id;
        room["name"] = record.room->name;
        // The key the room reader takes the capacity from.
        room["numStudents"] = record.room->capacity.value_or(0);
        room["wisher"] = wisherJson(gridJson(unavailable));
        list.push_back(std::move(room));
    }
    return list;
}

void FetImporter::collectYears(const FetData& data)
{
    for (const FetYear& fetYear : data.years) {
        if (!m_yearIndex.contains(fetYear.name)) {
            m_yearIndex.insert(fetYear.name, static_cast<int>(m_years.size()));
            m_years.push_back(YearAgg{fetYear.name, {}});
        }
        const int yearIndex = m_yearIndex.value(fetYear.name);
        std::vector<int> yearUnits;
        // A year without groups is taught as one class, so the activities given to it are kept.
        if (fetYear.groups.isEmpty())
            appendOnce(yearUnits, unitFor(yearIndex, fetYear.name));
        for (const FetGroup& fetGroup : fetYear.groups) {
            // Subgroups of one group may be taught apart at the same time, so each is a group of
            // its own; a group that is not divided is one.
            std::vector<int> groupUnits;
            if (fetGroup.subgroups.isEmpty())
                appendOnce(groupUnits, unitFor(yearIndex, fetGroup.name));
            for (const QString& subgroup : fetGroup.subgroups) {
                const int unit = unitFor(yearIndex, subgroup);
                appendOnce(groupUnits, unit);
                appendOnce(m_setUnits[subgroup], unit);
            }
            // A group of one name in several years is one set of students.
            for (const int unit : groupUnits) {
                appendOnce(m_setUnits[fetGroup.name], unit);
                appendOnce(yearUnits, unit);
            }
            recordClass(fetGroup.name, m_setUnits[fetGroup.name]);
        }
        m_setUnits[fetYear.name] = yearUnits;
    }
}

void FetImporter::recordClass(const QString& group, const std::vector<int>& units)
{
    const int year = m_units[static_cast<std::size_t>(units.front())].year;
    const bool oneCourse = std::all_of(
        units.begin(), units.end(), [&](int unit) { return m_units[static_cast<std::size_t>(unit)].year == year; });
    for (const int unit : units) {
        QStringList& classes = m_units[static_cast<std::size_t>(unit)].classes;
        if (!oneCourse)
            classes.removeAll(group);
        else if (!classes.contains(group))
            classes.append(group);
    }
}

int FetImporter::unitFor(int yearIndex, const QString& name)
{
    // A set of one name is the same students wherever the file lists it: it belongs to the year
    // that names it first.
    const auto found = m_unitIndex.constFind(name);
    if (found != m_unitIndex.constEnd())
        return *found;
    const int unit = static_cast<int>(m_units.size());
    m_unitIndex.insert(name, unit);
    m_units.push_back(Unit{name, yearIndex, {}, {}, {}});
    m_years[static_cast<std::size_t>(yearIndex)].units.push_back(unit);
    appendOnce(m_setUnits[name], unit);
    return unit;
}

void FetImporter::applyStudentSetUnavailability(const FetData& data)
{
    for (const auto& [setName, keys] : data.studentSetUnavailability) {
        const FetWeekCells cells = cellsOf(keys);
        for (const int unit : m_setUnits.value(setName))
            m_units[static_cast<std::size_t>(unit)].unavailable |= cells;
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
        // A lesson is a whole number of hours that fits in a day; anything else the file says
        // is no length a session can have, and guessing one would hide the fault.
        if (!activity.duration || *activity.duration < 1 || *activity.duration > m_slots) {
            m_badDuration.append(activity.id);
            continue;
        }
        if (std::all_of(activity.students.begin(), activity.students.end(), std::mem_fn(&QString::isEmpty))) {
            addMeeting(data, activity);
            continue;
        }
        std::vector<int> units = unitsOf(activity);
        if (units.empty()) {
            m_withoutGroup.append(activity.id);
            continue;
        }
        addActivity(data, activity, std::move(units));
    }
    warnSkippedActivities();
}

std::vector<int> FetImporter::unitsOf(const FetActivity& activity) const
{
    // Sets that overlap (a group and one of its subgroups) still meet once.
    std::vector<int> units;
    for (const QString& students : activity.students) {
        for (const int unit : m_setUnits.value(students))
            appendOnce(units, unit);
    }
    return units;
}

QStringList FetImporter::teacherIdsOf(const FetActivity& activity)
{
    QStringList teacherIds;
    bool unknown = false;
    for (const QString& teacher : activity.teachers) {
        const auto it = m_teacherIds.constFind(teacher);
        if (it == m_teacherIds.constEnd())
            unknown = unknown || !teacher.isEmpty();
        else if (!teacherIds.contains(*it))
            teacherIds.append(*it);
    }
    if (unknown)
        m_unknownTeacher.append(activity.id);
    return teacherIds;
}

void FetImporter::addActivity(const FetData& data, const FetActivity& activity, std::vector<int> units)
{
    const QStringList teacherIds = teacherIdsOf(activity);
    Event event;
    event.activity = activity.id;
    event.length = static_cast<int>(*activity.duration);
    event.units = std::move(units);
    event.roomId = activityRoomId(data, activity);
    if (const std::optional<std::pair<int, int>> start = lockedStart(data, activity, event.length)) {
        event.day = start->first;
        event.hour = start->second;
    }
    const int index = static_cast<int>(m_events.size());
    m_events.push_back(std::move(event));
    m_imported.insert(activity.id);
    const std::vector<int>& reached = m_events.back().units;
    for (std::size_t i = 0; i < reached.size(); ++i)
        addToLecture(reached[i], activity.subject, teacherIds, i == 0 ? -1 : reached[0], index, activity.id);
}

void FetImporter::addMeeting(const FetData& data, const FetActivity& activity)
{
    // Without students the activity is time its teachers spend together (a duty, a
    // supervision, a course of no class of the file): the teachers' meeting.
    const QStringList teacherIds = teacherIdsOf(activity);
    if (teacherIds.isEmpty()) {
        m_withoutAnyone.append(activity.id);
        return;
    }
    Event event;
    event.activity = activity.id;
    event.length = static_cast<int>(*activity.duration);
    event.roomId = activityRoomId(data, activity);
    if (const std::optional<std::pair<int, int>> start = lockedStart(data, activity, event.length)) {
        event.day = start->first;
        event.hour = start->second;
    } else {
        m_meetingByHand.append(activity.id);
    }
    QStringList sortedIds = teacherIds;
    sortedIds.sort();
    MeetingAgg& meeting = m_meetings[activity.subject + QChar(0x1F) + sortedIds.join(u',')];
    if (meeting.teacherIds.isEmpty()) {
        QStringList names;
        for (const QString& teacher : activity.teachers) {
            if (m_teacherIds.contains(teacher))
                listOnce(names, teacher);
        }
        meeting.name = QStringLiteral("%1 (%2)").arg(activity.subject, names.join(QStringLiteral(", ")));
        meeting.teacherIds = teacherIds;
    }
    meeting.events.push_back(std::move(event));
    m_asMeeting.append(activity.id);
    m_imported.insert(activity.id);
}

std::optional<std::pair<int, int>> FetImporter::lockedStart(
    const FetData& data, const FetActivity& activity, int length)
{
    const FetPreferredTime* preferred = data.preferredStartingTimes.find(activity.id);
    if (!preferred || !preferred->locked)
        return std::nullopt;
    const int day = data.dayIndex(preferred->day);
    const int hour = data.hourIndex(preferred->hour);
    if (day < 0 || hour < 0)
        return std::nullopt;
    // A time whose lesson would run past the day's last hour is no place the session can hold.
    if (hour + length > m_slots) {
        m_pastDay.append(activity.id);
        return std::nullopt;
    }
    return std::pair(day, hour);
}

void FetImporter::addToLecture(
    int unit, const QString& subject, const QStringList& teacherIds, int lead, int event, qint64 activity)
{
    std::vector<LectureRequest>& requests = m_units[static_cast<std::size_t>(unit)].subjects[subject];
    // A lecture's sessions all need its teachers, and lie on different days: an activity joins
    // a lecture only when the file requires it on another day than each activity already there.
    const auto joins = [&](const LectureRequest& request) {
        return request.lead == lead && request.teacherIds.size() == teacherIds.size()
            && std::all_of(teacherIds.begin(), teacherIds.end(),
                [&](const QString& id) { return request.teacherIds.contains(id); })
            && std::all_of(request.activities.begin(), request.activities.end(),
                [&](qint64 other) { return mustDifferInDay(activity, other); });
    };
    auto found = std::find_if(requests.begin(), requests.end(), joins);
    if (found == requests.end())
        found = requests.insert(requests.end(), LectureRequest{teacherIds, lead, {}, {}});
    found->events.push_back(event);
    found->activities.append(activity);
}

void FetImporter::collectDayRules(const FetData& data)
{
    // Every full-weight rule asks for different days, whatever its number of days; whether the
    // import holds the whole rule is decided once the lectures are known.
    for (const FetMinDays& rule : data.minDaysBetweenActivities) {
        if (!rule.hard)
            continue;
        const int index = static_cast<int>(m_dayRuleSets.size());
        m_dayRuleSets.emplace_back(rule.activityIds.begin(), rule.activityIds.end());
        for (const qint64 activity : rule.activityIds)
            m_dayRulesOf[activity].append(index);
    }
}

bool FetImporter::mustDifferInDay(qint64 a, qint64 b) const
{
    const auto found = m_dayRulesOf.constFind(a);
    if (found == m_dayRulesOf.constEnd())
        return false;
    return std::any_of(found->begin(), found->end(),
        [&](int index) { return m_dayRuleSets[static_cast<std::size_t>(index)].contains(b); });
}

void FetImporter::countUnheldDayRules(const FetData& data)
{
    m_unmapped = data.unmappedConstraints;
    if (data.minDaysBetweenActivities.isEmpty())
        return;
    // The lectures of each activity, one per group it reaches; the lists no longer grow, so the
    // pointers stay valid.
    QHash<qint64, QList<const LectureRequest*>> lecturesOf;
    for (const Unit& unit : m_units) {
        for (const auto& [subject, requests] : unit.subjects) {
            for (const LectureRequest& request : requests) {
                for (const qint64 activity : request.activities)
                    lecturesOf[activity].append(&request);
            }
        }
    }
    for (const FetMinDays& rule : data.minDaysBetweenActivities) {
        if (!holdsDayRule(rule, lecturesOf))
            ++m_unmapped[QStringLiteral("ConstraintMinDaysBetweenActivities")];
    }
}

bool FetImporter::holdsDayRule(
    const FetMinDays& rule, const QHash<qint64, QList<const LectureRequest*>>& lecturesOf) const
{
    // Activities that gave no sessions are in no timetable, so the rule does not reach them.
    QList<qint64> imported;
    for (const qint64 activity : rule.activityIds) {
        if (m_imported.contains(activity))
            imported.append(activity);
    }
    if (imported.size() < 2)
        return true;
    // A lecture keeps its sessions one day apart at least, and a wish is not a requirement.
    if (!rule.hard || rule.minDays > 1)
        return false;
    // Held where one lecture has all of them: the sessions of one event lie on one day, so one
    // group's lecture suffices.
    const QList<const LectureRequest*> lectures = lecturesOf.value(imported.front());
    return std::any_of(lectures.begin(), lectures.end(), [&](const LectureRequest* request) {
        return std::all_of(
            imported.begin(), imported.end(), [&](qint64 activity) { return request->activities.contains(activity); });
    });
}

void FetImporter::warnSkippedActivities()
{
    // Every activity that gives no sessions, or gives them otherwise than the file has it, is
    // named, so none is lost or changed without a word.
    const struct {
        const char* code;
        QString text;
        const QList<qint64>& ids;
    } kinds[] = {
        {"activity_no_group", QStringLiteral("Some activities referenced an unknown student set and were skipped"),
            m_withoutGroup},
        {"activity_inactive", QStringLiteral("Inactive activities were not imported"), m_inactive},
        {"activity_no_subject", QStringLiteral("Activities without a subject were not imported"), m_withoutSubject},
        {"activity_bad_duration",
            QStringLiteral("Activities whose duration is not a whole number of hours from 1 to %1 were not imported")
                .arg(m_slots),
            m_badDuration},
        {"activity_meeting",
            QStringLiteral("Activities without a student set were imported as meetings of their teachers"),
            m_asMeeting},
        {"meeting_by_hand", QStringLiteral("No solver places meetings, so these activities must be placed by hand"),
            m_meetingByHand},
        {"activity_no_one",
            QStringLiteral("Activities with neither a student set nor a known teacher were not imported"),
            m_withoutAnyone},
        {"locked_past_day", QStringLiteral("Locked times that run past the end of the day were left unplaced"),
            m_pastDay},
        {"activity_unknown_teacher",
            QStringLiteral("Activities that name teachers missing from the teacher list were imported without them"),
            m_unknownTeacher},
    };
    for (const auto& kind : kinds) {
        if (!kind.ids.isEmpty())
            warnListing(kind.code, kind.text, activityList(kind.ids, kListedActivityIds));
    }
}

void FetImporter::warnDuplicateNames()
{
    if (!m_duplicateTeachers.isEmpty()) {
        warnListing("duplicate_teacher", QStringLiteral("Teachers listed more than once were imported once"),
            joinedList(m_duplicateTeachers, kListedActivityIds));
    }
    if (!m_duplicateRooms.isEmpty()) {
        warnListing("duplicate_room",
            QStringLiteral("Rooms listed more than once were imported once, with the first one's capacity"),
            joinedList(m_duplicateRooms, kListedActivityIds));
    }
}

void FetImporter::warnListing(const char* code, const QString& text, const QString& listing)
{
    _warnOnce(QString::fromLatin1(code), text + QStringLiteral(": ") + listing + QStringLiteral("."));
}

void FetImporter::countRoomRules(const FetData& data)
{
    // A rule of one room is held by the lectures it reaches, unless the room is not in the
    // file, or is a virtual one no lecture is given: such a rule needs review.
    data.roomRules.forEachRule([&](const FetRoomRule& rule) {
        if (rule.rooms.size() != 1)
            return;
        if (m_virtualRooms.contains(rule.rooms.first())) {
            ++m_unmapped[rule.kind];
            return;
        }
        if (m_roomIds.contains(rule.rooms.first())) {
            ++m_preferredRooms;
            return;
        }
        ++m_unmapped[rule.kind];
        listOnce(m_unknownRooms, rule.rooms.first());
    });
    if (!m_unknownRooms.isEmpty()) {
        warnListing("room_rule_unknown_room",
            QStringLiteral("Room rules that name rooms missing from the room list were not imported"),
            joinedList(m_unknownRooms, kListedActivityIds));
    }
}

Json FetImporter::courses(qint64 timeCollectionId)
{
    Json list = Json::array();
    for (const YearAgg& year : m_years)
        list.push_back(course(year, idText(timeCollectionId)));
    addBlocks();
    return list;
}

Json FetImporter::course(const YearAgg& year, const QString& timeCollectionId)
{
    const qint64 courseId = nextId();
    Json courseLectures = Json::array();
    std::vector<Json> groups;
    for (const int unit : year.units) {
        const qint64 id = nextId();
        Json studentGroup = xml_import::studentGroupRecord(
            id, m_units[static_cast<std::size_t>(unit)].name, QString(), timeCollectionId);
        // The breaks hold for every group: no lesson is held in them.
        FetWeekCells unavailable = m_breaks;
        unavailable |= m_units[static_cast<std::size_t>(unit)].unavailable;
        studentGroup["wisher"] = wisherJson(gridJson(unavailable));
        if (const QStringList& classes = m_units[static_cast<std::size_t>(unit)].classes; !classes.isEmpty()) {
            studentGroup["importParameters"] = Json{{toUtf8(kClassesParameter), toUtf8(classesParameterText(classes))}};
        }
        groups.push_back(std::move(studentGroup));
        ++m_groups;
    }

    QHash<int, std::size_t> groupOfUnit;
    for (std::size_t g = 0; g < year.units.size(); ++g)
        groupOfUnit.insert(year.units[g], g);
    for (const YearLecture& lecture : year.lectures) {
        std::size_t mostSessions = 1;
        for (const int unit : lecture.units)
            mostSessions = std::max(mostSessions, requestOf(unit, lecture).events.size());
        const bool optional = lecture.units.size() < year.units.size();
        const QString name = lecture.variant == 0
            ? lecture.subject
            : QStringLiteral("%1 (%2)").arg(lecture.subject).arg(lecture.variant + 1);

        const qint64 courseLectureId = nextId();
        Json groupLectureIds = Json::array();
        // Only the groups that take the lecture get a group lecture: a year of many groups
        // would otherwise carry one empty group lecture per group for every lecture.
        for (const int unit : lecture.units) {
            const LectureRequest& request = requestOf(unit, lecture);
            Json& group = groups[groupOfUnit.value(unit)];
            const qint64 groupLectureId = nextId();
            int synchronisations = 0;
            Json groupLecture = objectWithRoom(10);
            groupLecture["id"] = groupLectureId;
            groupLecture["name"] = name;
            groupLecture["type"] = "simple";
            groupLecture["courseLectureID"] = idText(courseLectureId);
            groupLecture["studentGroupID"] = idText(group["id"].get<qint64>());
            groupLecture["doOptional"] = true;
            groupLecture["professorIDs"] = textList(request.namedTeachers());
            groupLecture["roomIDs"] = textList(lectureRoomIds(request));
            groupLecture["sessionIDs"] = sessionsOf(request, groupLectureId, synchronisations);
            if (synchronisations > 0)
                groupLecture["numSynchronisations"] = synchronisations;
            group["groupLectures"].push_back(std::move(groupLecture));
            groupLectureIds.push_back(idText(groupLectureId));
        }

        Json courseLecture = objectWithRoom(11);
        courseLecture["id"] = courseLectureId;
        courseLecture["name"] = name;
        courseLecture["type"] = "simple";
        courseLecture["optional"] = optional;
        courseLecture["color"] = KTColor::forName(lecture.subject).hex();
        courseLecture["distribution"] = Json(std::vector<int>(mostSessions, 1));
        courseLecture["sessionsPerWeek"] = mostSessions;
        courseLecture["groupLectureIDs"] = std::move(groupLectureIds);
        courseLecture["roomIDs"] = Json::array();
        courseLecture["sessionIDs"] = Json::array();
        courseLecture["wisher"] =
            wisherJson(lecture.unavailable.isEmpty() ? Json::array() : gridJson(lecture.unavailable));
        courseLectures.push_back(std::move(courseLecture));
        ++m_lectures;
        if (optional)
            ++m_optional;
    }

    Json courseJson = xml_import::courseRecord(courseId, year.name, QString(), timeCollectionId);
    courseJson["courseLectures"] = std::move(courseLectures);
    courseJson["studentGroups"] = Json(std::move(groups));
    return courseJson;
}

void FetImporter::collectLectures()
{
    for (YearAgg& year : m_years) {
        QHash<std::pair<QString, std::size_t>, std::size_t> known;
        for (const int unit : year.units) {
            for (const auto& [subject, requests] : m_units[static_cast<std::size_t>(unit)].subjects) {
                for (std::size_t variant = 0; variant < requests.size(); ++variant) {
                    const auto key = std::pair(subject, variant);
                    auto found = known.constFind(key);
                    if (found == known.constEnd()) {
                        found = known.insert(key, year.lectures.size());
                        year.lectures.push_back(YearLecture{subject, variant, {}});
                    }
                    year.lectures[*found].units.push_back(unit);
                }
            }
        }
    }
}

void FetImporter::checkWishCells() const
{
    qint64 owners = static_cast<qint64>(m_teachers.size() + m_rooms.size() + m_units.size());
    for (const YearAgg& year : m_years)
        owners += static_cast<qint64>(year.lectures.size());
    const qint64 cells = owners * m_days * m_slots;
    if (cells <= kMaxWishCells)
        return;
    throw FormatException(
        QStringLiteral("The school is too large to import: its %1 teachers, rooms, student groups and lectures "
                       "would each have a wish grid of %2 days of %3 hours, %4 cells in all; at most %5 can be "
                       "imported.")
            .arg(owners)
            .arg(m_days)
            .arg(m_slots)
            .arg(cells)
            .arg(kMaxWishCells));
}

FetWeekCells FetImporter::unavailableFor(const Event& event) const
{
    FetWeekCells cells = m_breaks;
    for (const int unit : event.units)
        cells |= m_units[static_cast<std::size_t>(unit)].unavailable;
    return cells;
}

void FetImporter::computeLectureWishes()
{
    // A lecture forbids only what all its sessions must avoid; a cell one of its groups may use
    // stays open, so no session is kept from a time the file allows it.
    for (YearAgg& year : m_years) {
        for (YearLecture& lecture : year.lectures) {
            bool first = true;
            for (const int unit : lecture.units) {
                for (const int event : requestOf(unit, lecture).events) {
                    const FetWeekCells cells = unavailableFor(m_events[static_cast<std::size_t>(event)]);
                    if (first)
                        lecture.unavailable = cells;
                    else
                        lecture.unavailable &= cells;
                    first = false;
                }
            }
        }
    }
}

void FetImporter::countHeldStudentUnavailability(const FetData& data)
{
    if (data.studentSetUnavailability.isEmpty())
        return;
    // The wish grids of the lectures each session belongs to (a block belongs to the lecture of
    // each of its groups, and any of them may be the one a solver consults).
    std::vector<std::vector<const FetWeekCells*>> lecturesOf(m_events.size());
    for (const YearAgg& year : m_years) {
        for (const YearLecture& lecture : year.lectures) {
            for (const int unit : lecture.units) {
                for (const int event : requestOf(unit, lecture).events)
                    lecturesOf[static_cast<std::size_t>(event)].push_back(&lecture.unavailable);
            }
        }
    }
    // The cells of each group's unavailability that some lecture of one of its sessions leaves
    // open.
    std::vector<FetWeekCells> open(m_units.size(), noCells());
    for (std::size_t e = 0; e < m_events.size(); ++e) {
        if (lecturesOf[e].empty())
            continue;
        FetWeekCells held = *lecturesOf[e].front();
        for (const FetWeekCells* cells : lecturesOf[e])
            held &= *cells;
        for (const int unit : m_events[e].units)
            open[static_cast<std::size_t>(unit)] |= m_units[static_cast<std::size_t>(unit)].unavailable.without(held);
    }
    for (const auto& [setName, keys] : data.studentSetUnavailability) {
        const FetWeekCells cells = cellsOf(keys);
        const std::vector<int> units = m_setUnits.value(setName);
        const bool held = std::none_of(units.begin(), units.end(),
            [&](int unit) { return cells.intersects(open[static_cast<std::size_t>(unit)]); });
        if (held)
            ++m_heldStudentBlocks;
        else
            ++m_unmapped[QStringLiteral("ConstraintStudentsSetNotAvailableTimes")];
    }
}

const FetImporter::LectureRequest& FetImporter::requestOf(int unit, const YearLecture& lecture) const
{
    return (*m_units[static_cast<std::size_t>(unit)].subjects.find(lecture.subject))[lecture.variant];
}

Json FetImporter::sessionsOf(const LectureRequest& request, qint64 groupLectureId, int& synchronisations)
{
    Json sessionIds = Json::array();
    for (const int index : request.events) {
        Event& event = m_events[static_cast<std::size_t>(index)];
        const qint64 sessionId = nextId();
        if (event.units.size() == 1) {
            m_sessions.push_back(sessionJson(sessionId, event, idText(groupLectureId), kSimpleSession));
            sessionIds.push_back(idText(sessionId));
            m_activitySessions.insert(event.activity, sessionId);
            ++(event.day >= 0 ? m_placed : m_unplaced);
            continue;
        }
        // A child of a block is placed through its block; its lecture lists the block in its place.
        Event child;
        child.length = event.length;
        m_sessions.push_back(sessionJson(sessionId, child, idText(groupLectureId), kSimpleSession));
        if (event.childIds.isEmpty()) {
            event.blockId = nextId();
            m_activitySessions.insert(event.activity, event.blockId);
        }
        event.childIds.append(idText(sessionId));
        sessionIds.push_back(idText(event.blockId));
        ++synchronisations;
    }
    return sessionIds;
}

Json FetImporter::sessionJson(qint64 id, const Event& event, const QString& lectureId, const char* type) const
{
    const bool placed = event.day >= 0 && event.hour >= 0;
    // A block adds four members, a meeting's session one.
    Json session = objectWithRoom(8);
    session["id"] = id;
    session["type"] = type;
    session["day"] = event.day;
    session["hour"] = event.hour;
    session["length"] = event.length;
    session["status"] = sessionStatusIndex(placed ? SessionStatus::fixed : SessionStatus::free);
    if (!event.roomId.isEmpty())
        session["roomID"] = event.roomId;
    if (!lectureId.isEmpty())
        session["lectureID"] = lectureId;
    return session;
}

void FetImporter::addBlocks()
{
    // Each block after the sessions of all courses, when its children are known.
    for (const Event& event : m_events) {
        if (event.childIds.size() < 2)
            continue;
        Json block = sessionJson(event.blockId, event, QString(), kBlockSession);
        block["weekPattern"] = kEveryWeek;
        block["evenOdd"] = false;
        block["childSessionIDs"] = textList(event.childIds);
        block["childSession2IDs"] = textList(event.childIds);
        m_sessions.push_back(std::move(block));
        ++(event.day >= 0 ? m_placed : m_unplaced);
    }
}

Json FetImporter::meetings()
{
    Json list = Json::array();
    for (const auto& [key, meeting] : m_meetings) {
        const qint64 meetingId = nextId();
        Json sessionIds = Json::array();
        for (const Event& event : meeting.events) {
            const qint64 sessionId = nextId();
            Json session = sessionJson(sessionId, event, QString(), kMeetingSession);
            session["meetingID"] = idText(meetingId);
            m_sessions.push_back(std::move(session));
            m_activitySessions.insert(event.activity, sessionId);
            sessionIds.push_back(idText(sessionId));
            ++(event.day >= 0 ? m_placed : m_unplaced);
        }
        Json json = Json::object();
        json["id"] = meetingId;
        json["name"] = meeting.name;
        json["professorIDs"] = textList(meeting.teacherIds);
        json["roomIDs"] = Json::array();
        json["roomRequirements"] = Json::array();
        json["sessionIDs"] = std::move(sessionIds);
        list.push_back(std::move(json));
    }
    return list;
}

void FetImporter::warnConstraints(const FetData& data)
{
    const std::size_t teacherBlocks = data.teacherUnavailability.size();
    const std::size_t studentBlocks = m_heldStudentBlocks;
    const std::size_t preferredRooms = m_preferredRooms;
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
    if (m_unmapped.isEmpty())
        return;
    qint64 total = 0;
    std::vector<std::pair<QString, qint64>> kinds;
    for (const auto& [kind, count] : m_unmapped) {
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
