// The value types the heuristic solver, the decomposition and the result upload exchange: the
// solver's start position in the weekly grid (distinct from the display time slot of the model),
// the solver's result and the configuration of one run.
// The folder solver_v2 holds the heuristic solver (no other version lives beside it); it keeps its
// name because the build layout, the folder map, the solve pipeline, the exact solver, the tests
// and the benchmarks all include it by that path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <chrono>

#include "kt01/solver_v2/keyed_list.h"
#include "kt01/utils/json.h"

namespace kt::solver {

class Session;

// The solver only produces everyWeek, written as 2.
enum class WeekPattern { evenWeeks = 0, oddWeeks = 1, everyWeek = 2 };

// Where a session starts: one slot of a time collection (day, start and length of that slot).
class TimeSlot {
public:
    TimeSlot(int dayOfWeek, int startMinute, int durationMinutes, WeekPattern weekPattern = WeekPattern::everyWeek)
        : m_day(dayOfWeek)
        , m_start(startMinute)
        , m_duration(durationMinutes)
        , m_pattern(weekPattern)
    {
    }

    int dayOfWeek() const { return m_day; }
    int startMinute() const { return m_start; }
    int durationMinutes() const { return m_duration; }
    int endMinute() const { return m_start + m_duration; }
    WeekPattern weekPattern() const { return m_pattern; }

    // Same day and half-open minute ranges that intersect: touching slots do not overlap.
    bool overlaps(const TimeSlot& other) const
    {
        return m_day == other.m_day && m_start < other.endMinute() && endMinute() > other.m_start;
    }
    // "Mon 08:30-09:30".
    QString toString() const;
    // {"dayOfWeek", "startMinute", "durationMinutes", "weekPattern": 2}
    Json toJson() const;

    // The week pattern takes no part: the solver only knows one.
    friend bool operator==(const TimeSlot& a, const TimeSlot& b)
    {
        return a.m_day == b.m_day && a.m_start == b.m_start && a.m_duration == b.m_duration;
    }

private:
    int m_day;
    int m_start;
    int m_duration;
    WeekPattern m_pattern;
};

std::size_t qHash(const TimeSlot& slot, std::size_t seed = 0);

// The placements of one solver run, keyed by session id in insertion order. Rooms are kept by
// id: a schedule outlives the run and must not point into a document that may have changed.
class Schedule {
public:
    // Stores both entries under the session's id; a re-assignment keeps the entries' positions.
    void assign(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId);
    void assign(const QString& sessionId, const TimeSlot& slot, std::optional<qint64> roomId);
    // Every placement of the other schedule; its entries replace this one's of the same id.
    void addAll(const Schedule& other);
    void unassign(const Session& session);

    bool isPlaced(const QString& sessionId) const { return m_assignments.contains(sessionId); }
    const KeyedList<TimeSlot>& assignments() const { return m_assignments; }
    const KeyedList<std::optional<qint64>>& roomAssignments() const { return m_roomAssignments; }
    // The room the session is placed in; none where it has no room or is not placed.
    std::optional<qint64> roomOf(const QString& sessionId) const
    {
        const std::optional<qint64>* room = m_roomAssignments.find(sessionId);
        return room ? *room : std::nullopt;
    }
    int assignedCount() const { return static_cast<int>(m_assignments.size()); }
    bool isEmpty() const { return assignedCount() == 0; }
    // No component records violations: the list is always empty.
    double softConstraintScore() const { return m_score; }
    // Which state the placements are in: every change takes a number no earlier state of any
    // schedule had, and a copy keeps its original's. An index built over a schedule compares it
    // to know whether it still describes the schedule.
    std::uint64_t revision() const { return m_revision; }

    // An independent schedule with the same placements and score 0.0.
    Schedule copy() const;
    // {"assignments": {...}, "roomAssignments": {id: "room id" or null}, "violations": [],
    //  "softConstraintScore": 0.0}
    Json toJson() const;

private:
    KeyedList<TimeSlot> m_assignments;
    KeyedList<std::optional<qint64>> m_roomAssignments;
    double m_score = 0.0;
    std::uint64_t m_revision = 0;
};

// The configuration of one heuristic run.
struct SolverConfig {
    int minClusterSize = 5;
    int maxClusterSize = 50;
    std::chrono::milliseconds backtrackingTimeout = std::chrono::seconds(60);
    std::map<QString, int> constraintWeights;
    // The seed of the run's random choices: with one, the greedy attempts and the swapper draw
    // from generators seeded from it, so the same school and seed give the same timetable;
    // without one (the default) they are unseeded and runs differ.
    std::optional<quint32> seed;

    static SolverConfig defaultConfig();
};

}  // namespace kt::solver
