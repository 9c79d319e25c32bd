// How a course lecture's weekly load is split into sessions: the session lengths in slots, in
// session order (1, 1, 2 for four slots a week in three sessions). A value held by its course
// lecture, which rebuilds its group lectures' sessions from it.
#pragma once

#include <vector>

#include <QString>

#include "kt01/utils/json.h"

namespace kt {

class SessionDistributor {
public:
    // Raises ArgumentError "Distribution array cannot be empty" for an empty list; the lengths
    // themselves are not checked.
    explicit SessionDistributor(std::vector<int> distribution);
    // The empty distribution of a lecture that has no sessions in the week.
    static SessionDistributor forNoWeeklySessions() { return SessionDistributor(); }

    const std::vector<int>& distribution() const { return m_distribution; }
    bool isEmpty() const { return m_distribution.empty(); }

    // {"distribution": [...]}
    Json toJson() const;
    // "SessionDistributor(distribution: [1, 1, 2])"
    QString toString() const;

    bool operator==(const SessionDistributor&) const = default;

private:
    SessionDistributor() = default;

    std::vector<int> m_distribution;
};

}  // namespace kt
