// Maps a parsed Brevant document onto the school object of a new document: the header, time
// collections, rooms, professors, meetings, courses with their lectures, sub-lectures and
// groups, the sessions and their synchronisation, wish grids and colours. Builds JSON only and
// touches no model object, so it runs on any thread. One mapper per file, used once.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/brevant/brevant_school.h"
#include "kt01/import_export/import_ids.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/json.h"

namespace kt {

// The 84 escapes of a Brevant name, key and character, in the order BrevantSchoolMapper::denormalize
// replaces them.
const std::vector<std::pair<QString, QString>>& brevantNameEscapes();

class BrevantSchoolMapper {
public:
    // Caps on the counts that size the grids; a file beyond them is refused.
    static constexpr qint64 kMaxDays = xml_import::kMaxFrameDays;
    static constexpr qint64 kMaxSlotsPerDay = xml_import::kMaxFrameSlotsPerDay;

    // Brevant's own sample school is renamed, so the import does not pass for the sample file.
    static inline const QString kSampleSchoolName = QStringLiteral("Brevant Demo School");
    static inline const QString kSampleSchoolRenamed = QStringLiteral("Sample School");

    // The school of a document whose root is `root` (its "id" attribute and the children read).
    // Raises FormatException for a count beyond a cap and for a negative count.
    static BrevantSchool map(const XmlElement& root);

    // The integer of a text, surrounding white space ignored; none when it is no integer or lies
    // beyond the ids a document can hold, so that no later sum can overflow.
    static std::optional<qint64> toInteger(QStringView text);

    // Replaces every escape "&key;" or "_key;" of the name by its character, in table order.
    static QString denormalize(const QString& text);

private:
    explicit BrevantSchoolMapper(const XmlElement& root);

    // "#RRGGBB" from "r,g,b"; "#CCCCCC" for anything else, a component outside 0..255 included.
    static QString _rgbToHex(const QString& text);

    void mapHeader();
    void mapTimeCollections();
    // Notes the shape of the wish grids of every time collection, once they are all read: every
    // room, professor, meeting, lecture and group asks for one.
    void indexWishShapes();
    // Refuses a file whose wish grids would hold more than the import's cap of cells together,
    // before any grid is built: every room, professor and meeting asks for one of the default
    // shape, every lecture and group one of its course's time collection.
    void checkWishCells() const;
    qint64 wishCellsOf(qint64 timeCollectionId) const;
    const std::vector<qint64>& wishShapeOf(qint64 timeCollectionId) const;
    // The wish grid of an element, shaped after the time collection with that id (else the first,
    // else 7 days of 10 slots), with the element's "wish" descendants set.
    Json _parseWisher(const XmlElement& element, qint64 timeCollectionId = 0) const;
    void mapRooms();
    void mapProfessors();
    void mapMeetings();
    void mapCourses();
    Json mapCourse(const XmlElement& course);
    Json mapCourseLecture(const XmlElement& lecture, qint64 timeCollectionId);
    Json mapStudentGroup(const XmlElement& group, Json& courseLectures, qint64 timeCollectionId);

    // One "lecture" child of a group: its provisional group-lecture id, choices and sessions.
    struct GroupSubChoice {
        qint64 subGlId = 0;
        QStringList prof;
        QStringList room;
    };
    struct GroupLectureEntry {
        qint64 glId = 0;
        QStringList prof;
        QStringList room;
        QHash<qint64, GroupSubChoice> subOverrides;
        QStringList sessionIDs;
    };
    GroupLectureEntry readGroupLectureEntry(const XmlElement& lecture);
    Json groupLecture(const Json& courseLecture, const GroupLectureEntry* entry, qint64 groupId);
    Json groupSubLectures(const Json& courseLecture, const GroupLectureEntry* entry);

    // Reads the "session" children of a meeting or a group's lecture into the school's sessions
    // and returns their ids as text, in document order.
    QStringList _extractSessions(
        const XmlElement& parent, const std::optional<QString>& lectureID, const std::optional<QString>& meetingID);
    qint64 sessionId(const XmlElement& session, QHash<QString, QString>& renumbered);
    void recordSynchronisation(const XmlElement& session, const QString& id);
    void appendSession(Json session);

    // Sessions of a group "lecture" that no group lecture refers to are dropped.
    void dropUnreferencedLectureSessions();
    // Each set of linked sessions (links sharing a session are one set) becomes a multi-session.
    void synchronise();
    std::vector<QStringList> synchronisationGroups() const;
    void makeMultiSession(const QStringList& group, QHash<QString, qsizetype>& firstIndex,
        QHash<QString, std::vector<Json*>>& listsHolding);

    qint64 drawGroupLectureId();
    qint64 drawSubLectureId();

    // The file's id of an object, or a fresh one above every file id of that kind when an earlier
    // object took it.
    enum Kind { timeCollection, room, professor, meeting, course, courseLecture, courseSubLecture, group, kKinds };
    void prepareFileIds();
    qint64 uniqueId(Kind kind, const XmlElement& element);

    const XmlElement& m_root;
    BrevantSchool m_result;
    Json& m_school;
    ImportIds m_ids[kKinds];
    // The slots of each day of a wish grid, by time collection id, and for any other id.
    QHash<qint64, std::vector<qint64>> m_wishShapes;
    std::vector<qint64> m_defaultWishShape;
    // Sessions keep their file ids but 0; the rest and the multi-sessions take fresh ones.
    ImportIds m_sessionIds;
    // Session id text -> partner texts, in the order the sessions were read.
    std::vector<std::pair<QString, QStringList>> m_syncLinks;
    QHash<QString, std::size_t> m_syncIndex;
};

}  // namespace kt
