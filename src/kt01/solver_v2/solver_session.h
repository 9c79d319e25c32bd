// The sessions the solver works on. They never own document data and never keep a pointer to a
// model session: they hold ids and resolve them through the school on every read, so they follow
// the document and a model session deleted during a run reads as gone (each value then falls
// back as documented) instead of being dereferenced.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "kt01/solver_v2/solver_types.h"

namespace kt {
class CourseLecture;
class GroupLecture;
class Meeting;
class Professor;
class Room;
class School;
class StudentGroup;
class Session;
}  // namespace kt

namespace kt::solver {

class Session {
public:
    virtual ~Session() = default;

    virtual QString id() const = 0;
    virtual std::vector<StudentGroup*> studentGroups() const = 0;
    virtual Professor* professor() const = 0;
    virtual int durationMinutes() const = 0;
    // Number of consecutive slots the session covers.
    virtual int slotLength() const = 0;
    virtual bool isFixed() const { return false; }
    // Lecture kinds (plain and adapter) compare equal to each other by id, never to meetings.
    virtual bool isLectureKind() const = 0;
    virtual QString toString() const = 0;

    friend bool operator==(const Session& a, const Session& b)
    {
        return a.isLectureKind() == b.isLectureKind() && a.id() == b.id();
    }
};

using SessionPtr = std::shared_ptr<const Session>;

std::size_t qHash(const Session& session, std::size_t seed = 0);

// The session of one group lecture (named by id).
class LectureSession : public Session {
public:
    LectureSession(const School& school, QString groupLectureId);

    QString id() const override { return m_groupLectureId; }
    // The group lecture, or none once it has left the school.
    virtual GroupLecture* groupLecture() const;
    // The first room of the group lecture, or none.
    Room* preferredRoom() const;
    // The lecture type of the group lecture's course lecture, or none.
    std::optional<QString> roomType() const;
    Professor* professor() const override;
    std::vector<StudentGroup*> studentGroups() const override;
    // Any of the group lecture's model sessions is fixed.
    bool isFixed() const override;
    int durationMinutes() const override { return 0; }
    int slotLength() const override { return 1; }
    bool isLectureKind() const override { return true; }
    // "LectureSession(<group lecture name>, <minutes>min)"
    QString toString() const override;
    // The school the session belongs to.
    const School& school() const { return *m_school; }

private:
    const School* m_school;
    QString m_groupLectureId;
};

// The solver session of one model session of a group lecture: what the solve pipeline schedules.
// In short, an adapter over one of the document's sessions. The name stays because the solve
// pipeline, the exact solver's compiler and the log lines of toString() know the class by it.
class V1SessionAdapter : public LectureSession {
public:
    // The adapter reads the model session now only for its ids and its preferred slot.
    V1SessionAdapter(const School& school, const kt::Session& modelSession);
    // The same with another preferred slot than the session's place: where an earlier solver put
    // it, for a search that continues from that timetable.
    V1SessionAdapter(const School& school, const kt::Session& modelSession, std::optional<TimeSlot> preferredSlot);

    QString id() const override { return m_sessionId; }
    // The model session, or none once it has left the school.
    kt::Session* modelSession() const;
    GroupLecture* groupLecture() const override;
    const std::optional<TimeSlot>& preferredSlot() const { return m_preferredSlot; }

    Professor* professor() const override;
    std::vector<StudentGroup*> studentGroups() const override;
    // The model session's own room, else the school's room its room id names, else the first room
    // of its resources, else none.
    Room* assignedRoom() const;
    // Status fixed or locked.
    bool isFixed() const override;
    // The model session's length in slots when above 0, else 1.
    int slotLength() const override;
    // The session's own block: the real minutes of the slots it covers from its place; unplaced,
    // the shortest slot of its collection times its length; else its own duration, else 60.
    int durationMinutes() const override;
    // "V1SessionAdapter(<id>, <minutes>min)"
    QString toString() const override;

private:
    QString m_sessionId;
    std::optional<TimeSlot> m_preferredSlot;
};

// The session of a meeting (named by id).
class MeetingSession : public Session {
public:
    MeetingSession(const School& school, qint64 meetingId, QString id);

    QString id() const override { return m_id; }
    Meeting* meeting() const;
    std::vector<Professor*> participants() const;
    QString name() const;
    std::vector<StudentGroup*> studentGroups() const override { return {}; }
    Professor* professor() const override { return nullptr; }
    int durationMinutes() const override;
    // The model session's length in slots when above 0, else 1.
    int slotLength() const override;
    bool isLectureKind() const override { return false; }
    // "MeetingSession(<meeting name>, <minutes>min)"
    QString toString() const override;

private:
    const School* m_school;
    qint64 m_meetingId;
    QString m_id;
};

// The diversification class of a lecture session: which programme group it belongs to, its
// topic when that matters and whether it is a main lecture of the diversification group itself.
struct DiverSessionClass {
    qint64 diverGroupId = 0;
    std::optional<qint64> topicId;
    bool isMain = false;

    static std::optional<DiverSessionClass> of(const Session& session);
    static bool conflicts(const std::optional<DiverSessionClass>& a, const std::optional<DiverSessionClass>& b);
    // 100 for a conflict, 90 for the same topic, else 0.
    static double couplingWeight(const std::optional<DiverSessionClass>& a, const std::optional<DiverSessionClass>& b);

    friend bool operator==(const DiverSessionClass&, const DiverSessionClass&) = default;
};

}  // namespace kt::solver
