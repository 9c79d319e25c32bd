// Where the placed sessions of a schedule hold their teachers, student groups and rooms, day by
// day, and which group lectures already have a session on a day: the conflict rule of
// ClusterSolver::isConsistent, and the placements a candidate collides with, asked of a few lists
// instead of every placed session. Built by the solver over one schedule and kept up to date as
// the solver places and removes sessions.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "kt01/solver_v2/solver_types.h"

namespace kt {
class Room;
class School;
}  // namespace kt

namespace kt::solver {

class ClusterSolver;
class Session;

class OccupancyIndex {
public:
    // An index of no placement, to be filled by addPlacement.
    OccupancyIndex(ClusterSolver& rules, const School& school);
    // Indexes every placement of the schedule whose session the solver knows.
    OccupancyIndex(ClusterSolver& rules, const Schedule& schedule, const School& school);

    // Records the schedule's placement of that id, with its room; one whose session the solver
    // does not know only as a block of time that no candidate may overlap.
    void addPlacement(const Schedule& schedule, const QString& id, const TimeSlot& slot);

    // Records a placement made after the index was built.
    void add(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId);
    // Forgets a placement that add or the constructor recorded.
    void remove(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId);
    // Whether a placed session already holds one of the session's teachers or groups, or the room,
    // while its block would run, or its group lecture (one session a day) already has that day.
    bool blocked(const Session& session, const TimeSlot& slot, const Room* room) const;
    // The ids of the placements the session would collide with at the slot in the room: those
    // holding one of its teachers or groups, or the room, while its block would run, and those of
    // one of its group lectures on that day; each once, the session's own placement left out.
    // None when a placement whose session the solver does not know overlaps the block.
    std::optional<std::vector<QString>> colliders(const Session& session, const TimeSlot& slot, const Room* room) const;
    // How many placements hold the room at some time of the span, on its day.
    int roomHolders(qint64 roomId, const TimeSlot& span) const;

    // A teacher's placements, as a schedule of their own: the profile rules read a teacher's week
    // from it instead of from every placed session.
    const Schedule& teacherWeek(qint64 professorId) const;
    // Where the placed sessions of a group lecture, and of the group lectures of a course
    // lecture, start.
    const std::vector<TimeSlot>& lectureSlots(qint64 groupLectureId) const;
    const std::vector<TimeSlot>& courseLectureSlots(const QString& courseLectureId) const;

private:
    // A resource (or group lecture) on one day.
    using Key = std::pair<qint64, int>;
    struct Span {
        int start;
        int end;
        // The number of the placement that holds the resource then (-1 in a span asked about).
        int holder;
        // Half-open minute ranges: touching spans do not overlap.
        bool overlaps(const Span& other) const { return start < other.end && other.start < end; }
        friend bool operator==(const Span&, const Span&) = default;
    };
    using Busy = QHash<Key, std::vector<Span>>;
    // The resources (and group lecture) one placement holds, and the block it holds them for.
    struct Holding {
        std::vector<Key> professors;
        std::vector<Key> groups;
        std::optional<Key> room;
        std::vector<Key> lectureDays;
        Span span;
    };

    // The slots the session's block holds from the slot (the slot itself where the block does not
    // fit).
    TimeSlot blockOf(const Session& session, const TimeSlot& slot) const;
    Holding holdingOf(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId);
    // The session's number among the holders, given at its first placement: the spans carry
    // numbers, cheaper than ids to copy with the index and to compare.
    int holderNumber(const QString& sessionId);
    static bool overlaps(const Busy& busy, const Key& key, const Span& span);
    // Appends the holders of the key's spans that overlap the span.
    static void addHolders(const Busy& busy, const Key& key, const Span& span, std::vector<int>& holders);
    static void forget(Busy& busy, const Key& key, const Span& span);
    template <typename K>
    static void forgetSlot(QHash<K, std::vector<TimeSlot>>& slots, const K& key, const TimeSlot& slot);

    ClusterSolver& m_rules;
    const School& m_school;
    Busy m_professors;
    Busy m_groups;
    Busy m_rooms;
    QHash<qint64, Schedule> m_teacherWeeks;
    QHash<qint64, std::vector<TimeSlot>> m_lectureSlots;
    QHash<QString, std::vector<TimeSlot>> m_courseSlots;
    // The placements (holder numbers) of a group lecture on a day. One at most where the rules
    // hold, kept in place; further ones (a schedule that breaks the rule, or a lecture whose
    // sessions may share a day) in a list, so that copying the index allocates nothing for them
    // in the usual case.
    struct LectureDay {
        int first = -1;
        std::vector<int> others;
    };
    QHash<Key, LectureDay> m_lectureDays;
    // The sessions' ids by holder number. Numbers are only ever added, so an index and its copies
    // share one table, and a copy costs no more than before.
    struct Holders {
        std::vector<QString> ids;
        QHash<QString, int> numbers;
    };
    std::shared_ptr<Holders> m_holders = std::make_shared<Holders>();
    // Placements whose session the solver does not know: no one can move them, and nothing may
    // overlap them.
    std::vector<TimeSlot> m_unknownPlacements;
};

}  // namespace kt::solver
