// Maps the records of an aSc export onto the school object of a new document. Classes become
// student groups of one course per grade (the leading digits of the class name, classes whose
// names differ only in case being one group); each subject of a grade becomes a course lecture,
// optional when only some classes take it, with a group lecture for every class. Cards become
// fixed sessions and the weekly count is topped up with free ones. One importer per conversion;
// it builds JSON and creates no model objects.
#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "kt01/import_export/asc/asc_timetable.h"
#include "kt01/import_export/indexed_ordered_map.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

class AscImporter : public ImporterBase {
public:
    // What one document may hold: more is refused with a clear error before it is built.
    static constexpr qint64 kMaxSessions = xml_import::kMaxImportedSessions;
    static constexpr qint64 kMaxGroupLectures = xml_import::kMaxImportedGroupLectures;
    // Cells of the teachers' and rooms' wish grids together (each holds the whole week).
    static constexpr qint64 kMaxWishCells = xml_import::kMaxImportedWishCells;
    // The console summary of the counts.
    static inline const QString kSummary = QStringLiteral("imported {teachers} teachers, {rooms} rooms, {grades} "
                                                          "grades, {classes} classes, {lectures} lectures ({optional} "
                                                          "optional, {placed} placed, {unplaced} unplaced)");

    AscImporter() = default;
    // An importer that stops between records once the token is cancelled.
    using ImporterBase::ImporterBase;
    // The school object named `name` with the counts and warnings of the import. Raises
    // FormatException for a periods-per-week value that is not finite and for a school above
    // the caps, CancelledException once the importer's token is cancelled.
    ImporterResult build(const AscTimetable& timetable, const QString& name);

private:
    struct Placement {
        int day = -1;
        int slot = -1;
        int length = 1;
        QString roomId;  // empty for none
    };
    struct SubjectInClass {
        QStringList teacherIds;
        int sessionsPerWeek = 1;
        IndexedOrderedMap<QString, Placement> placements;  // by the card's "day:slot"
    };
    struct Section {
        QString name;
        IndexedOrderedMap<QString, SubjectInClass> subjects;  // by aSc subject id
    };
    struct Grade {
        QString name;
        IndexedOrderedMap<QString, Section> sections;  // by the lower-cased class name
        IndexedOrderedMap<QString, QString> subjectNames;  // aSc subject id to name
    };
    // What a lesson contributes to each of its classes.
    struct LessonShare {
        QString subjectId;
        QString subjectName;
        QStringList classes;
        QStringList teacherIds;
        int weekly = 1;
        std::vector<std::pair<QString, Placement>> placements;
    };

    void index(const AscTimetable& timetable);
    // The subject's name, else its short name (which may be empty); none for an empty or unknown id.
    std::optional<QString> _subjectName(const QString& subjectId) const;
    // The names of the lesson's classes, each once in order of first mention: through its groups
    // when it has any (a group stands for its class), else through its class ids. An id without
    // a record stands for itself.
    QStringList _resolveClasses(const AscLesson& lesson) const;
    Json teachers(const AscTimetable& timetable);
    Json rooms(const AscTimetable& timetable);
    void collectLessons(const AscTimetable& timetable);
    std::optional<LessonShare> shareOf(const AscLesson& lesson, const std::vector<const AscCard*>& cards);
    int weeklyCount(double periodsPerWeek);
    Placement placementOf(const AscCard& card, int length);
    void addShare(const QString& className, const LessonShare& share);
    void checkGroupLectures() const;
    Json courses(qint64 timeCollectionId);
    Json course(const Grade& grade, const QString& timeCollectionId);

    // The ids of the sessions made, as text: one per placement, then free ones up to count.
    QStringList _emitSessions(
        qint64 groupLectureId, const IndexedOrderedMap<QString, Placement>& placements, int count);
    Json _buildTimeCollection(const AscTimetable& timetable, qint64 id) const;
    Json session(qint64 id, const Placement& placement, qint64 groupLectureId);

    int m_days = 1;
    int m_slots = 1;
    QHash<int, int> m_slotOfPeriod;
    QHash<QString, const AscSubject*> m_subjects;
    QHash<QString, const AscClass*> m_classes;
    QHash<QString, const AscGroup*> m_groups;
    QHash<QString, QString> m_teacherIds;
    QHash<QString, QString> m_roomIds;
    QHash<QString, QString> m_tutors;  // lower-cased class name to document teacher id
    IndexedOrderedMap<QString, Grade> m_grades;  // by the lower-cased grade key
    Json m_sessions = Json::array();
    int m_placed = 0;
    int m_unplaced = 0;
    int m_lectures = 0;
    int m_optional = 0;
    int m_studentGroups = 0;
};

}  // namespace kt
