// Maps the records of a FET file onto the school object of a new document. The smallest student
// sets of the file become the student groups: a subgroup where its group is divided, else the
// group, else the year as one group; each year becomes a course of the groups first named in it.
// The file's groups are its classes ("5c" of the subgroups "5cDF", "5cMP", ...): each student
// group keeps the classes it belongs to in its "classes" import parameter (group_classes.h),
// which the document keeps without a change of format, so that the exports name a lesson all of
// a class attends by the class.
// Each subject of a year becomes course lectures with a group lecture for each group that takes
// it. A lecture's sessions lie on different days, so activities share a lecture only where the
// file requires that of them (a full-weight rule of at least one day between them) and they have
// the same teachers; the others become further lectures of the subject ("Maths (2)"). An active
// activity for one group becomes a session of its lecture; one for several groups is one event
// and becomes one synchronised block with a child session in each group's lecture. An activity
// without students is time its teachers spend together and becomes a session of their meeting.
// Unavailability and breaks become impossible wishes (a student set's in the wish grids of its
// lectures, as a document keeps none of a group), a subject's preferred room the room of its
// lectures, permanently locked preferred starting times fixed placements, and a teacher's daily
// limit of hours the limit of a teacher profile. One importer per conversion; it builds JSON and
// creates no model objects.
#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/fet/fet_data.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

// Cells of the week (day × hour, day-major), one bit each: the impossible cells of a wish grid,
// kept this small until the grid is written. A set made without a size is empty and takes no
// memory until cells are added to it.
class FetWeekCells {
public:
    FetWeekCells() = default;
    explicit FetWeekCells(int cells)
        : m_words(static_cast<std::size_t>((cells + 63) / 64), 0)
    {
    }
    // The cell must lie within the size the set was made with.
    void set(int cell) { m_words[static_cast<std::size_t>(cell / 64)] |= bit(cell); }
    bool test(int cell) const
    {
        const auto word = static_cast<std::size_t>(cell / 64);
        return word < m_words.size() && (m_words[word] & bit(cell)) != 0;
    }
    bool isEmpty() const;
    bool intersects(const FetWeekCells& other) const;
    FetWeekCells& operator|=(const FetWeekCells& other);
    FetWeekCells& operator&=(const FetWeekCells& other);
    // The cells of this set that `other` lacks.
    FetWeekCells without(const FetWeekCells& other) const;

private:
    static quint64 bit(int cell) { return quint64(1) << (cell % 64); }
    std::vector<quint64> m_words;
};

class FetImporter : public ImporterBase {
public:
    FetImporter() = default;
    // The school object named `name`, the counts and warnings of the import and the constraints
    // the school does not hold: those the parser could not read into the school and those the
    // importer found its lectures cannot hold. Raises FormatException when the wish grids of the
    // school would hold more than kMaxWishCells cells.
    ImporterResult build(const FetData& data, const QString& name);
    // The session that places each imported activity, by activity id: its own session, its
    // block or its meeting's session; filled by build(). Through it a solved timetable is read
    // back onto the file's activities, to be checked against the file's own rules.
    const QHash<qint64, qint64>& activitySessions() const { return m_activitySessions; }

    // The most activity ids or names one warning lists.
    static constexpr int kListedActivityIds = 20;
    // Every teacher, room, student group and lecture of the opened school holds a wish grid of
    // the whole week: this bounds their cells together, and with them the memory of the import
    // and of the document (the largest fet-data example needs about a million).
    static constexpr qint64 kMaxWishCells = xml_import::kMaxImportedWishCells;
    // The console summary of the counts.
    static inline const QString kSummary = QStringLiteral("imported {teachers} teachers, {rooms} rooms, {years} "
                                                          "years, {classes} classes, {lectures} lectures ({optional} "
                                                          "optional, {placed} placed, {unplaced} unplaced)");

private:
    // One active activity that gives sessions: a single session, or a block over its groups.
    struct Event {
        int length = 1;
        int day = -1;  // -1: not placed
        int hour = -1;
        std::vector<int> units;  // the groups it reaches, each once, in order
        QString roomId;  // the room the source requires, as id text; empty for none
        QStringList childIds;  // of a block, filled while its children are written
        qint64 blockId = 0;  // of a block, drawn with its first child
        qint64 activity = 0;  // the source activity's id
    };
    // The sessions of one subject with one set of teachers in one group. A block's teachers are
    // named in the lecture of its first group only: synchronised lectures that name one teacher
    // twice are a clash. Its other groups take it in a lecture that follows that first group, one
    // per first group and teachers, so that the lectures bound together by blocks name their
    // teachers once.
    struct LectureRequest {
        QStringList teacherIds;  // in insertion order, each once
        int lead = -1;  // the unit whose lecture names the teachers, -1 for this one
        std::vector<int> events;
        QList<qint64> activities;  // the source activities of the events, in the same order

        QStringList namedTeachers() const { return lead < 0 ? teacherIds : QStringList(); }
    };
    // A student group of the document: the smallest student set of the file.
    struct Unit {
        QString name;
        int year = 0;  // the year that names it first, whose course it joins
        FetWeekCells unavailable;  // by the file's student-set unavailability
        // Per subject, one request per distinct set of teachers, in order of first appearance.
        FetMap<QString, std::vector<LectureRequest>> subjects;
        // The file's groups (classes) it belongs to, in file order.
        QStringList classes;
    };
    // The activities of one subject and one set of teachers without students.
    struct MeetingAgg {
        QString name;
        QStringList teacherIds;
        std::vector<Event> events;
    };
    // A course lecture of a year: the subject and which of its teacher sets in a group, and the
    // units of the year that take it, in the year's order.
    struct YearLecture {
        QString subject;
        std::size_t variant = 0;
        std::vector<int> units;
        // The cells where no session of the lecture may lie (its wish grid's impossible cells).
        FetWeekCells unavailable;
    };
    struct YearAgg {
        QString name;
        std::vector<int> units;  // the units first named in this year
        std::vector<YearLecture> lectures;  // in order of first appearance over the units
    };
    struct TeacherRecord {
        QString name;
        qint64 id = 0;
        std::optional<QString> profileId;
    };
    struct RoomRecord {
        const FetRoom* room = nullptr;
        qint64 id = 0;
    };

    FetWeekCells noCells() const { return FetWeekCells(m_days * m_slots); }
    // The cells of the slot keys that lie in the week.
    FetWeekCells cellsOf(const FetSlotKeys& keys) const;
    // The grid of the wish values: impossible on the cells, good elsewhere.
    Json gridJson(const FetWeekCells& cells) const;
    // The one room the activity's most specific room rules leave, as id text; empty when they
    // leave none, a choice of several, a virtual room, or no rule reaches the activity.
    QString activityRoomId(const FetData& data, const FetActivity& activity);
    QString lectureRoomId(const QString& room) const;
    // The rooms every one of the rules allows; worked out once per list of rules.
    QSet<QString> roomsAllowedBy(const QList<FetRoomRule>& rules);
    // The rooms a group lecture of these sessions holds: their common room, else the school's
    // "Any Room" placeholder when the school uses rooms.
    QStringList lectureRoomIds(const LectureRequest& request) const;
    // The school's one time collection; notes when the hour names gave no times to take.
    Json timeCollection(const FetData& data, qint64 id);
    // Draw the ids of the teachers (with the profiles of their daily limits) and of the rooms,
    // a name listed twice once.
    void assignTeachers(const FetData& data);
    void assignRooms(const FetData& data);
    Json professors(const FetData& data) const;
    // The smallest full-weight limit of hours a day the file sets the teacher, or none.
    static std::optional<int> dailyLimitOf(const FetData& data, const QString& teacher);
    QString dailyLimitProfileId(int hours);
    Json rooms(const FetData& data) const;
    void collectYears(const FetData& data);
    // Notes the group as a class of its units when they all joined one course: a class is named
    // within its course, so one spread over two years names none of them.
    void recordClass(const QString& group, const std::vector<int>& units);
    int unitFor(int yearIndex, const QString& name);
    void applyStudentSetUnavailability(const FetData& data);
    void collectActivities(const FetData& data);
    std::vector<int> unitsOf(const FetActivity& activity) const;
    // The ids of the activity's teachers, each once; notes the activity when it names a teacher
    // the file does not list.
    QStringList teacherIdsOf(const FetActivity& activity);
    void addActivity(const FetData& data, const FetActivity& activity, std::vector<int> units);
    void addMeeting(const FetData& data, const FetActivity& activity);
    // The day and hour where the file locks the activity, when it locks it on a known day and
    // hour and a lesson of that length ends within the day; notes a time that runs past it.
    std::optional<std::pair<int, int>> lockedStart(const FetData& data, const FetActivity& activity, int length);
    void addToLecture(
        int unit, const QString& subject, const QStringList& teacherIds, int lead, int event, qint64 activity);
    void collectDayRules(const FetData& data);
    // Whether the file requires the two activities on different days.
    bool mustDifferInDay(qint64 a, qint64 b) const;
    // Counts the day rules that no lecture holds among the unmapped constraints.
    void countUnheldDayRules(const FetData& data);
    bool holdsDayRule(const FetMinDays& rule, const QHash<qint64, QList<const LectureRequest*>>& lecturesOf) const;
    void warnSkippedActivities();
    void warnDuplicateNames();
    // "<text>: <listing>." under the code.
    void warnListing(const char* code, const QString& text, const QString& listing);
    // Counts the rules of one room the lectures hold, and the rules naming a room the file does
    // not list among the unmapped constraints.
    void countRoomRules(const FetData& data);
    // The course lectures of each year: each subject as often as one group has it with other
    // teachers.
    void collectLectures();
    // Raises FormatException when the school's wish grids would hold more than kMaxWishCells.
    void checkWishCells() const;
    // The cells where the event may not lie: the breaks and where any of its groups is
    // unavailable.
    FetWeekCells unavailableFor(const Event& event) const;
    // A school document keeps no wish grid of a student group, so a group's unavailability is
    // held through the wish grids of its lectures: each lecture forbids the cells that every
    // one of its sessions must avoid.
    void computeLectureWishes();
    // Counts the student-set unavailability the lectures hold; an entry some lecture cannot hold
    // without forbidding cells to another group is counted among the unmapped constraints.
    void countHeldStudentUnavailability(const FetData& data);
    Json courses(qint64 timeCollectionId);
    Json course(const YearAgg& year, const QString& timeCollectionId);
    const LectureRequest& requestOf(int unit, const YearLecture& lecture) const;
    Json sessionsOf(const LectureRequest& request, qint64 groupLectureId, int& synchronisations);
    Json sessionJson(qint64 id, const Event& event, const QString& lectureId, const char* type) const;
    void addBlocks();
    // The meetings, each with its sessions, after every other session.
    Json meetings();
    void warnConstraints(const FetData& data);

    int m_days = 1;
    int m_slots = 1;
    bool m_useRooms = true;
    Json m_sessions = Json::array();
    int m_placed = 0;
    int m_unplaced = 0;
    int m_lectures = 0;
    int m_optional = 0;
    int m_groups = 0;
    FetWeekCells m_breaks;
    std::vector<TeacherRecord> m_teachers;
    std::vector<RoomRecord> m_rooms;
    QHash<QString, QString> m_teacherIds;
    // The teacher profiles of daily limits, and their ids by the limit.
    std::vector<Json> m_professorProfiles;
    QHash<int, QString> m_dailyLimitProfiles;
    QHash<QString, QString> m_roomIds;
    // Rooms of the file no lecture can be given (virtual ones): a room of ours holds one session
    // at a time, where such a room holds several.
    QSet<QString> m_virtualRooms;
    QHash<const QList<FetRoomRule>*, QSet<QString>> m_allowedRooms;
    std::vector<YearAgg> m_years;
    QHash<QString, int> m_yearIndex;
    std::vector<Unit> m_units;
    QHash<QString, int> m_unitIndex;
    // The units a student-set name reaches, each once, in order.
    QHash<QString, std::vector<int>> m_setUnits;
    std::vector<Event> m_events;
    // The sets of activities the file requires on pairwise different days, and for each
    // activity the positions of the sets it is in.
    std::vector<QSet<qint64>> m_dayRuleSets;
    QHash<qint64, QList<int>> m_dayRulesOf;
    // The activities that gave sessions.
    QSet<qint64> m_imported;
    QHash<qint64, qint64> m_activitySessions;
    FetMap<QString, qint64> m_unmapped;
    QList<qint64> m_inactive;
    QList<qint64> m_withoutSubject;
    QList<qint64> m_withoutGroup;
    QList<qint64> m_badDuration;
    QList<qint64> m_unknownTeacher;
    QList<qint64> m_pastDay;
    QList<qint64> m_asMeeting;
    // The meeting activities the file does not lock in place: no solver places them.
    QList<qint64> m_meetingByHand;
    QList<qint64> m_withoutAnyone;
    // By subject and teachers.
    FetMap<QString, MeetingAgg> m_meetings;
    QStringList m_duplicateTeachers;
    QStringList m_duplicateRooms;
    QStringList m_unknownRooms;
    std::size_t m_preferredRooms = 0;
    std::size_t m_heldStudentBlocks = 0;
};

}  // namespace kt
