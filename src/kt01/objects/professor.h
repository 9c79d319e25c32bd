// A teacher of the school: contact and employment data, wishes, and the ids of the lectures,
// meetings, stand-by duties and tutor groups it belongs to, resolved through its school. The
// School owns its teachers (std::unique_ptr); the teacher's school pointer and every object it
// resolves are non-owning.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/interfaces/summarizable_mixin.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/comment.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/time_preference.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/wisher.h"

namespace kt {

class GroupLecture;
class Lecture;
class Meeting;
class ProfessorProfile;
class Room;
class School;
class StandBy;
class StudentGroup;

// Same length, and every room of the first has one with the same id in the second, whatever the
// order: what a teacher's lecture and a multi-session must agree on.
bool sameRooms(const std::vector<Room*>& first, const std::vector<Room*>& second);

class Professor : public KTObject, public Wishable, public PanelSchedulable, public SummarizableMixin {
public:
    explicit Professor(QString name = {});
    ~Professor() override;
    QString className() const override { return QStringLiteral("Professor"); }

    // ---- Record (written directly by dialogs and importers) ----
    qint64 lectureHours = 0;  // recorded, not computed
    QStringList meetingIDs;
    QStringList standByIDs;
    QStringList tutorGroupIDs;
    std::optional<QString> wisherID;  // stored and read, used by nothing
    QString email;
    QString phoneNumber;
    QString office;
    QString department;
    QString employmentStatus = QStringLiteral("full-time");
    bool compactSessions = false;
    bool balancedDays = false;
    qint64 maxTeachingHours = 40;  // stored, not enforced
    qint64 preferredTeachingHours = 20;
    bool active = true;
    QString notes;
    std::vector<TimePreference> timePreferences;
    std::vector<Comment> comments;
    // The teacher's sessions (id texts), rebuilt by refreshSessions; not stored in documents.
    mutable QStringList sessionIDs;
    // Cached teaching minutes; -1 when not computed.
    mutable qint64 numSessionsCache = -1;

    // The lecture ids (group lectures of every kind) in ascending order of lecture name.
    QStringList lectureIDs() const { return m_lectureIDs; }
    // A further list of lecture ids, stored and read only.
    QStringList assignedLectureIDs() const { return m_assignedLectureIDs; }
    const std::optional<QString>& seminar() const { return m_seminar; }
    const std::optional<QString>& profileID() const { return m_profileID; }
    // The school's professor profile whose id is profileID; none when the id is absent, not a
    // number or names no profile, and (with a warning) without a school.
    ProfessorProfile* getProfile() const;

    // ---- Display ----
    QString getColor() const { return QStringLiteral("#2196F3"); }
    // Teachers show no alias, whatever the base alias holds.
    QString getAlias() const { return {}; }
    School* getSchool() const { return m_school; }
    Wisher* getWisher() const override { return m_wisher.get(); }
    // The school's master collection; none without a school.
    TimeCollection* getTimeCollection() const override;

    // ---- Setters; each notifies ----
    void setSeminar(const std::optional<QString>& seminar);
    void setProfileID(const std::optional<QString>& profileID);
    // Stores the school and binds the wish grid to its master collection; notifies twice.
    void setSchool(School* school);
    // Binds a present grid to the school's master collection unless the school is loading.
    void setWisher(std::unique_ptr<Wisher> wisher) override;

    // ---- Resolution through the school ----
    // The lectures of lectureIDs that still hold this teacher; cached. Ids that resolve to no
    // such lecture are dropped from lectureIDs for good (with an information line).
    std::vector<GroupLecture*> lectures() const;
    std::vector<Meeting*> meetings() const;
    std::vector<StandBy*> getStandBys() const;
    std::vector<StudentGroup*> getTutors() const;
    // The group of the first tutor id only.
    StudentGroup* getTutor() const;
    // The school's group lectures that list this teacher, in the school's order; silent
    // without a school.
    std::vector<GroupLecture*> groupLectures() const;
    // What groupLectures gives every teacher of the school, by teacher id as text, in one pass
    // over the school's group lectures (one pass per teacher costs teachers x lectures).
    static QHash<QString, std::vector<GroupLecture*>> groupLecturesByTeacher(const School& school);
    // lectures, then meetings, then groupLectures (a lecture may appear twice).
    std::vector<KTObject*> getAssignments() const;

    // ---- Tutor links (the group keeps its side) ----
    // Appends the group's id once; processes a change event for the teacher.
    void setTutor(const StudentGroup& group);
    // Removes the group's id; processes a change event, also when nothing was removed.
    void deleteTutor(const StudentGroup& group);

    // ---- Lectures ----
    // Records the lecture in name order after checking that the teacher is free at its fixed
    // sessions and fits its multi-sessions (simple and sub-lectures only); false when refused or
    // already listed. Never touches the lecture itself.
    bool addLecture(GroupLecture& lecture);
    // Forgets the lecture and, when it still lists the teacher, takes the teacher off it.
    void deleteLecture(GroupLecture& lecture);
    // Forgets the lecture only; the lecture side has already dropped the teacher.
    void removeLectureDirectly(const GroupLecture& lecture);
    // The same without rebuilding the session ids or notifying: a removal cascade of the school
    // forgets many lectures and then refreshes the teacher once.
    void forgetLecture(const GroupLecture& lecture);

    // ---- Sessions ----
    // Rebuilds sessionIDs from the lectures' and meetings' sessions. It changes no wish: a grid
    // that no longer fits is reshaped by resetController, in the load and time-change passes.
    void refreshSessions() const;
    // Reshapes a wish grid that no longer fits the time collection, keeping the wishes of the
    // cells both shapes have.
    void resetController();
    // sessionIDs resolved, then the sessions of groupLectures and of meetings, each once.
    std::vector<Session*> getSessions() const override;
    // The same with the teacher's group lectures given, e.g. from groupLecturesByTeacher.
    std::vector<Session*> getSessions(const std::vector<GroupLecture*>& heldLectures) const;
    // The distinct time collections of the sessions, in order of first appearance.
    std::vector<TimeCollection*> getTimeCollections() const;
    // The teaching load in minutes: the simple lectures' sessions (a session without a regular
    // lecture only while placed), every meeting session and the tutor groups' tutor time.
    // Cached until a lecture or session-list change resets it.
    qint64 getNumSessions() const;
    // The slots the sessions occupy, a session counting at least one.
    qint64 getNumSessionSlots() const;
    // Per day, from the earliest start to the latest end of the placed sessions, summed.
    qint64 getInSchoolMinutes() const;
    // The placed sessions whose time collides with the interval. The week selector does not
    // change the result: a teacher is busy in both weeks of an alternating session.
    std::vector<Session*> getUsageForInterval(const KTInterval& interval, int week = 0) const;
    // The placed sessions among `sessions` whose time collides with the interval: the usage of a
    // teacher whose getSessions gave them, for callers that ask about many intervals at once.
    static std::vector<Session*> placedColliding(const std::vector<Session*>& sessions, const KTInterval& interval);
    // Empties sessionIDs and the minutes cache; the sessions themselves are untouched.
    void free();
    // Keeps the session ids of the set; returns how many went.
    int retainSessionIDs(const QSet<QString>& validIDs);

    // ---- Busy test ----
    // Busier::getBusy for this teacher; 0 (free) when the computation fails.
    qint64 getBusy(const KTInterval& interval) const;

    // ---- Summary ----
    QStringList summaryHeaders() const override;
    // Rebuilds the rows: tutor groups, performed simple lectures, multi-session entries,
    // meetings and stand-by duties. A failure keeps the previous rows.
    void refresh();
    // refresh, then the rows (none before the first successful refresh).
    QList<QVariantList> getSummaryContent() override;

    // ---- Life cycle and document form ----
    // Before removal: the base release, then the teacher leaves its lectures, meetings and
    // tutor groups. Stand-by ids stay.
    void releaseResources() override;
    Json toJson() const override;
    // A teacher from its record, references unresolved. Raises TypeError for a value of the
    // wrong kind (a number among "lectureIDs", for example).
    static std::unique_ptr<Professor> fromJson(const Json& json);
    // The second reading pass: reads the id lists again, sorts lectures and meetings by name
    // through the given school and rebuilds the session ids.
    void restoreChildReferences(const Json& json, School& school);

private:
    QString logPrefix() const;
    // The warning of a resolution getter without a school.
    void warnNoSchool(const QString& what) const;
    void clearLectureCache() const { m_lectureCache.reset(); }
    void readIdLists(const Json& json);
    void sortLecturesByName(School& school);
    void sortMeetingsByName(School& school);
    // The index in lectureIDs at which a lecture of that name keeps the name order.
    qsizetype insertionIndexFor(const QString& lectureName) const;
    // The checks addLecture makes; each logs its own refusal and gives false on any failure.
    bool _checkGroupSimpleLecture(const GroupLecture& lecture) const;
    bool _checkGroupSubLecture(const GroupLecture& subLecture) const;
    bool validateLecture(const GroupLecture& lecture) const;
    // Whether the teacher is busy at a fixed session; the lecture's own sessions do not count.
    bool busyAtFixedSession(const Session& session, const QSet<QString>& ownSessions) const;
    // Whether a multi-session's lecture is another one than the lecture checked; logs it.
    bool recordsOtherLecture(const KTObject* recorded, qint64 lectureId) const;
    // Whether the sessions of a lecture admit this teacher: none fixed where the teacher is busy,
    // and every multi-session among them recording that lecture and passing multiSessionFits.
    bool sessionsAdmitTeacher(const std::vector<Session*>& sessions, qint64 lectureId,
        const std::function<bool(const Session&, const KTObject* recorded)>& multiSessionFits) const;
    // Whether a lecture's rooms are those it has in a multi-session; logs a mismatch.
    bool roomsMatchInMultiSession(const std::vector<Room*>& own, const std::vector<Room*>& session) const;
    void appendTutorRows(QList<QVariantList>& rows) const;
    void appendLectureRows(QList<QVariantList>& rows) const;
    void appendMultiSessionRows(QList<QVariantList>& rows) const;
    void appendMeetingRows(QList<QVariantList>& rows) const;
    void appendStandByRows(QList<QVariantList>& rows) const;

    School* m_school = nullptr;
    // Self-heals while it is resolved (lectures()), hence mutable.
    mutable QStringList m_lectureIDs;
    QStringList m_assignedLectureIDs;
    std::optional<QString> m_profileID;
    std::optional<QString> m_seminar;
    std::unique_ptr<Wisher> m_wisher = std::make_unique<Wisher>();
    mutable std::optional<std::vector<GroupLecture*>> m_lectureCache;
    // The rows of the last successful refresh; not stored in documents.
    std::optional<QList<QVariantList>> m_summaryContent;
};

// The school's group lectures by teacher, made in one pass on the first teacher asked about and
// kept while the school stands still (one validation walk): teachers' sessions without a pass
// over the school for each teacher.
class TeacherLectureIndex {
public:
    // What teacher.getSessions() gives.
    std::vector<Session*> sessionsOf(const Professor& teacher);

private:
    const School* m_school = nullptr;
    QHash<QString, std::vector<GroupLecture*>> m_byTeacher;
};

}  // namespace kt
