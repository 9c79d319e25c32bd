// Maps the records of a FET file onto the school object of a new document: each year becomes a
// course, each group a student group of it (subgroups give their lessons to their group), each
// subject of a year a course lecture with one group lecture per group, and each active activity
// sessions of those group lectures. Unavailability becomes impossible wishes, a subject's
// preferred room the room of its lectures, and permanently locked preferred starting times fixed
// placements. One importer per conversion; it builds JSON and creates no model objects.
#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "kt01/import_export/fet/fet_data.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

struct FetImportResult {
    Json school;
    int teachers = 0;
    int rooms = 0;
    int years = 0;
    int classes = 0;
    int lectures = 0;
    int optional = 0;
    int placed = 0;
    int unplaced = 0;
    QStringList warnings;

    XmlImportCounts counts() const { return {teachers, rooms, years, classes, lectures, optional, placed, unplaced}; }
};

class FetImporter : public XmlImporterBase {
public:
    FetImporter() = default;
    // The school object named `name` and the counts and warnings of the import.
    FetImportResult build(const FetData& data, const QString& name);

    // The most activity ids one warning about skipped activities lists.
    static constexpr int kListedActivityIds = 20;

private:
    using Grid = std::vector<std::vector<int>>;
    struct Session {
        int length = 1;
        int day = -1;  // -1: not placed
        int hour = -1;
        QString roomId;  // the room the source requires, as id text; empty for none
    };
    struct SubjectRequest {
        QStringList teacherIds;  // in insertion order, each once
        std::vector<Session> sessions;
    };
    struct GroupAgg {
        QString name;
        Grid wishes;
        FetMap<QString, SubjectRequest> subjects;
    };
    struct YearAgg {
        QString name;
        std::vector<GroupAgg> groups;
        QHash<QString, int> groupIndex;
    };
    struct GroupRef {
        int year;
        int group;
    };

    Grid freshGrid() const;
    static void applyUnavailability(Grid& grid, const FetSlotKeys& keys);
    // The one room the activity's most specific room rules leave, as id text; empty when they
    // leave none, a choice of several, or no rule reaches the activity.
    QString activityRoomId(const FetData& data, const FetActivity& activity) const;
    // The rooms a group lecture of these sessions holds: their common room, else the school's
    // "Any Room" placeholder when the school uses rooms.
    QStringList lectureRoomIds(const std::vector<Session>& sessions) const;
    Json timeCollection(const FetData& data, qint64 id) const;
    Json professors(const FetData& data);
    Json rooms(const FetData& data);
    void collectYears(const FetData& data);
    void applyStudentSetUnavailability(const FetData& data);
    void collectActivities(const FetData& data);
    void addActivitySessions(const FetData& data, const FetActivity& activity, const QList<GroupRef>& refs);
    void warnSkippedActivities();
    Json courses(qint64 timeCollectionId);
    Json course(YearAgg& year, const QString& timeCollectionId);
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
    QHash<QString, QString> m_teacherIds;
    QHash<QString, QString> m_roomIds;
    std::vector<YearAgg> m_years;
    QHash<QString, int> m_yearIndex;
    QHash<QString, QList<GroupRef>> m_setIndex;
    QList<qint64> m_inactive;
    QList<qint64> m_withoutSubject;
    QList<qint64> m_withoutGroup;
};

}  // namespace kt
