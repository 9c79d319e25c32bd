// Builds the school object of a new document from a Penalara GHC timetable file: the time
// frame with the most slots becomes the one time collection, rooms, teachers, courses with their
// course lectures and student groups come from the resource lists, lessons become group lectures
// with one session per timetable placement and free sessions up to their weekly total, and
// meetings become meetings. One parser per conversion; it builds JSON and creates no model
// objects. Ids start at 1 for every kind (one ImportIds each); course and group lectures share
// one, as the school looks lectures of both kinds up by id.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "kt01/import_export/ghc/ghc_document.h"
#include "kt01/import_export/import_ids.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/json.h"

namespace kt {

// The colour of an imported lecture: a palette colour chosen by a hash of the name's UTF-16 code
// units, so that lectures of the same name share it.
QString ghcLectureColour(const QString& name);

class GhcParser {
public:
    // What a file may ask for; more ends in a clear error before the school is built.
    static constexpr int kMaxDays = xml_import::kMaxFrameDays;
    static constexpr int kMaxSlotsPerDay = xml_import::kMaxFrameSlotsPerDay;
    // Objects of one kind (teachers, rooms, courses, lectures, student groups, meetings,
    // sessions): the most a list of a document holds.
    static constexpr qint64 kMaxObjects = xml_import::kMaxImportedRecords;
    // Cells of every wish grid of the school together.
    static constexpr qint64 kMaxWishCells = xml_import::kMaxImportedWishCells;
    // Weekly slots of one lecture: its sessions per week and its distribution are clamped together.
    static constexpr int kMaxWeeklySlots = 40;
    static inline const QString kDefaultSchoolName = QStringLiteral("Imported Timetable");

    // Reads the text (GhcDocument::read); raises its FormatException, and CancelledException
    // once the token is cancelled, as parse does from then on.
    explicit GhcParser(const QString& text, CancellationToken cancellation = {});

    // The school object of the document. Called once. Raises FormatException for a number that
    // is not finite and for a file above the caps.
    Json parse();

    // How many objects the school holds, once parse has run.
    struct Counts {
        int teachers = 0;
        int rooms = 0;
        int courses = 0;
        int studentGroups = 0;
        int lectures = 0;
        int meetings = 0;
        int placed = 0;
        int unplaced = 0;
    };
    Counts counts() const;

private:
    // Minutes after midnight of "H:MM[:SS]"; unreadable parts (and parts beyond a million, which
    // could overflow) count as 0; no other range is checked.
    static int _minutes(const QString& text);
    // 0 class, 1 break ("recreo..."), 2 lunch ("mediodia..."/"mediodía...").
    static int _slotType(const XmlElement& tramo);

    // A subject's display name: the part of the full name after the first "~" when not empty.
    static QString _cleanSubject(const QString& full, const QString& code);
    // n weekly slots (clamped to 1..40) in at most one session a day, longer sessions first.
    std::vector<int> _spread(qint64 n) const;
    // The lesson's session lengths: fixed, personalised or variable distribution, else its
    // weekly duration, else [1]; their sum is at most 40.
    std::vector<int> _distribution(const XmlElement& sesion) const;

    struct CourseLecture {
        qint64 id = 0;
        QString name;
        Json wisher;
        std::vector<int> distribution;
        int sessionsPerWeek = 1;
        QStringList groupLectureIds;
    };
    struct StudentGroup {
        qint64 id = 0;
        QString name;
        Json wisher;
        std::optional<qint64> studentCount;
        Json groupLectures = Json::array();
    };
    struct Course {
        qint64 id = 0;
        QString name;
        std::vector<std::size_t> lectures;
        std::vector<std::size_t> groups;
    };
    struct Placement {
        qint64 day = -1;
        QString label;
        QString frame;
        std::optional<QString> room;  // always none for meetings
    };
    using Placements = QHash<QString, std::vector<Placement>>;

    // The centre name, or none when it is missing or empty.
    std::optional<QString> _centreName() const;
    // The time collection of the frame with the most tramos (the first among equals); sets the
    // frame id, the day count, the slots per day and the slot table.
    Json _buildTimeCollection();
    // The wish grid of the element's "plantilla" (all good without element or plantilla).
    Json _wisher(const XmlElement* element);
    // The positive integers of the element's "numSesiones" children.
    static std::vector<qint64> _positiveNumSesiones(const XmlElement& element);

    // The next id of the kind; refuses a file that would make more than kMaxObjects of it.
    static qint64 drawId(ImportIds& ids, const char* kinds);
    // The day number of a slot reference's "dia" attribute: -1 when missing or not an integer.
    static qint64 dayAttribute(const XmlElement& element);
    // The slot table's key of a slot reference: frame, day and label joined by "|".
    static QString slotKey(const QString& frame, qint64 day, const QString& label);

    void _parseRooms();
    void _parseProfessors();
    void _indexMaterias();
    void _parseCourses();
    void _parseGroups();
    qint64 _roomIdFor(const QString& name);
    qint64 _profIdFor(const QString& code);
    std::size_t _ensureCourse(const QString& code, const QString& fullName = QString());
    std::size_t _ensureCourseLecture(std::size_t course, const QString& subject, std::optional<int> minimum = {});
    std::size_t _courseForGroup(const QString& groupName, const QString& courseCode);
    std::size_t _fallbackCourse();
    std::size_t _ensureStudentGroup(const QString& name, std::size_t course, const XmlElement* element = nullptr);
    std::size_t newCourse(const QString& name);

    std::pair<Placements, Placements> _parseHorarioPlacements() const;
    void _parseSessions(const Placements& lessonPlacements);
    void _parseMeetings(const Placements& meetingPlacements);
    // The sessions of a lesson or meeting: one per placement, then free ones up to total.
    QStringList addSessions(const std::vector<Placement>& placements, qint64 total, const char* type,
        const char* ownerKey, qint64 ownerId, bool withRooms);
    Json courseJson(const Course& course) const;
    static Json lectureJson(const CourseLecture& lecture);
    static Json groupJson(const StudentGroup& group);

    CancellationToken m_cancellation;
    GhcDocument m_document;
    QString m_schoolName = kDefaultSchoolName;
    Json m_teachers = Json::array();
    Json m_rooms = Json::array();
    Json m_meetings = Json::array();
    Json m_sessions = Json::array();
    std::vector<Course> m_courses;
    std::vector<CourseLecture> m_lectures;
    std::vector<StudentGroup> m_groups;
    QHash<QString, qint64> m_teacherIds;
    QHash<QString, qint64> m_roomIds;
    QHash<QString, std::size_t> m_courseByCode;
    // The lengths of the codes of m_courseByCode, longest first.
    std::set<qsizetype, std::greater<>> m_courseCodeLengths;
    QHash<QString, std::size_t> m_lectureByKey;
    QHash<QString, std::size_t> m_groupByName;
    QHash<QString, std::size_t> m_courseByGroup;
    QHash<QString, const XmlElement*> m_subjects;
    QHash<QString, QString> m_subjectNames;
    std::optional<std::size_t> m_fallbackCourse;

    // The ids of each kind; lectures count course and group lectures together.
    struct Ids {
        ImportIds teachers;
        ImportIds rooms;
        ImportIds courses;
        ImportIds lectures;
        ImportIds groups;
        ImportIds sessions;
        ImportIds meetings;
    } m_ids;
    qint64 m_wishCells = 0;
    int m_placed = 0;
    int m_unplaced = 0;

    QString m_frameId = QStringLiteral("A");
    int m_days = 5;
    std::vector<int> m_slotsPerDay;
    QHash<QString, int> m_slotTable;
};

}  // namespace kt
