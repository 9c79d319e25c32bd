// Where the placed sessions of a schedule hold their teachers, student groups and rooms, day by
// day, and which group lectures already have a session on a day. A quick test rules out most
// candidates of a nearly full timetable before the full rules run: it rejects only placements
// that the conflict rule of ClusterSolver::isConsistent rejects too. Built by the solver for one
// repair of one schedule and kept up to date by the caller as it places sessions.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>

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
    // Indexes every placement of the schedule whose session the solver knows.
    OccupancyIndex(ClusterSolver& rules, const Schedule& schedule, const School& school);

    // Records a placement made after the index was built.
    void add(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId);
    // Whether a placed session already holds one of the session's teachers or groups, or the room,
    // while its block would run, or its group lecture (one session a day) already has that day.
    bool blocked(const Session& session, const TimeSlot& slot, const Room* room) const;

private:
    // A resource (or group lecture) on one day.
    using Key = std::pair<qint64, int>;
    struct Span {
        int start;
        int end;
    };
    using Busy = QHash<Key, std::vector<Span>>;

    static bool overlaps(const Busy& busy, const Key& key, const Span& span);

    ClusterSolver& m_rules;
    const School& m_school;
    Busy m_professors;
    Busy m_groups;
    Busy m_rooms;
    QSet<Key> m_lectureDays;
};

}  // namespace kt::solver
