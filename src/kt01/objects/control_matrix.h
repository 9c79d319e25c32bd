// The diversification control matrix of one diversification group: for every day and slot of
// its course's grid, which groups (the diversification group and its feeders) have a common
// lecture there and which topics are taught there. It answers whether a session may be placed
// at a cell and lists the cells where the programme is violated. A snapshot: computed when made
// and on recompute(); it holds non-owning pointers into the School, which owns everything.
#pragma once

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

namespace kt {

class Course;
class School;
class Session;
class StudentGroup;

// The groups of one cell: those with a common lecture, and per topic (in order of first use)
// those with a lecture of that topic.
struct DiverSlotState {
    std::set<qint64> commonGroups;
    std::vector<std::pair<qint64, std::set<qint64>>> topicGroups;

    // Adds the group under the topic, creating the topic's entry on first use.
    void addTopicGroup(qint64 topicId, qint64 groupId);
    // Whether the cell holds a topic other than `topic` (any topic when `topic` is none).
    bool hasOtherTopic(const std::optional<qint64>& topic) const;
};

enum class DiverPlacementVerdict { allowed, blockedByCommon, blockedTopicMismatch, blockedCommonOnTyped };

// A cell where the programme is violated: kind "commonAndDiver" or "multipleTopics".
struct DiverViolation {
    int day = 0;
    int slot = 0;
    QString kind;

    friend bool operator==(const DiverViolation&, const DiverViolation&) = default;
};

class ControlMatrix {
public:
    using Grid = std::vector<std::vector<DiverSlotState>>;

    // Computes the grid at once.
    ControlMatrix(Course& course, StudentGroup& diverGroup);

    // One computed matrix per diversification group of every course, courses and groups in
    // their order.
    static std::vector<ControlMatrix> forSchool(const School& school);

    Course& course() const { return *m_course; }
    StudentGroup& diverGroup() const { return *m_diverGroup; }
    // The course's groups named in the diversification group's feeder ids, in course order.
    const std::vector<StudentGroup*>& feeders() const { return m_feeders; }
    // One row per day of the course's grid, one cell per slot; empty without a grid.
    const Grid& states() const { return m_states; }

    void recompute();
    // Whether the session may start at the cell: judged on a grid computed afresh without the
    // session itself; states() is not changed. The first blocking cell decides.
    DiverPlacementVerdict canPlace(const Session& session, int day, int slot) const;
    // The violated cells, by day, then slot; at most one per cell.
    std::vector<DiverViolation> violations() const;

private:
    Grid computeStates(std::optional<qint64> excludeSessionId = std::nullopt) const;
    void markGroup(Grid& grid, const StudentGroup& group, const std::optional<qint64>& excludeSessionId) const;
    bool isConcerned(const StudentGroup* group) const;

    Course* m_course;
    StudentGroup* m_diverGroup;
    std::vector<StudentGroup*> m_feeders;
    Grid m_states;
};

}  // namespace kt
