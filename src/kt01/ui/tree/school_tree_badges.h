// The badges of the school tree's rows: the error findings a row counts (its own while it is
// expanded or a leaf, its whole subtree while collapsed) and the sessions still to place of
// professors and student groups. Rebuilt from the document's findings on every redraw; keeps a
// copy of the findings and a non-owning pointer to the school.
#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "kt01/validation/timetable_problem.h"

namespace kt {

class Professor;
class School;
class StudentGroup;

class SchoolTreeBadges {
public:
    explicit SchoolTreeBadges(const School& school);

    // Keeps the findings of severity error and files each under its badge keys.
    void setProblems(const std::vector<TimetableProblem>& problems);

    // The keys a finding badges: its own row's first, then every branch above it; none without
    // entity id. The entity type is matched without regard to case.
    QStringList problemNodeKeys(const TimetableProblem& problem) const;
    // The badge key of a row; empty for rows that carry no error badge (the school header,
    // room categories, topics and group sub-lectures).
    static QString badgeKey(const QString& nodeString, const QString& id);
    // The errors a row counts: of its whole subtree while it is a collapsed branch, else its own.
    std::vector<const TimetableProblem*> errorsFor(const QString& key, bool collapsedBranch) const;

    // Sessions not yet on the grid (day or slot below 0).
    static int pendingSessionsForProfessor(const Professor& professor);
    // The same for a group, not counting the sessions of its Lunch and Break lectures.
    static int pendingSessionsForGroup(const StudentGroup& group);

private:
    const School* m_school;
    std::vector<TimetableProblem> m_errors;
    QHash<QString, std::vector<int>> m_primary;
    QHash<QString, std::vector<int>> m_subtree;
};

}  // namespace kt
