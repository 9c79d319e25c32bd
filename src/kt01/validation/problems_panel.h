// The model behind the problems panel and the problems rail: the active document's findings, the
// user's filters (severities, entity type, search text), the start of the current automatic-check
// cycle for the countdown, and the panel's height. The workspace owns one and feeds it.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <QString>

#include "kt01/utils/notifier.h"
#include "kt01/utils/timestamp.h"
#include "kt01/validation/timetable_problem.h"

namespace kt {

class ProblemsPanel : public Notifier {
public:
    static constexpr double kMinHeight = 160.0;
    static constexpr double kMaxHeight = 200.0;

    const std::vector<TimetableProblem>& problems() const { return m_problems; }
    // A copy of the list replaces the shown problems.
    void updateProblems(const std::vector<TimetableProblem>& problems);
    void clearProblems();

    const std::optional<Timestamp>& autoCheckStart() const { return m_autoCheckStart; }
    std::chrono::seconds autoCheckInterval() const { return m_autoCheckInterval; }
    // Stores the cycle start; the same start again changes nothing and notifies nobody.
    void setAutoCheckSchedule(const std::optional<Timestamp>& start);

    // Copies: later changes of the model do not change them.
    std::vector<ProblemSeverity> visibleSeverities() const { return m_visibleSeverities; }
    void setSeverityFilter(std::vector<ProblemSeverity> severities);
    const QString& searchText() const { return m_searchText; }
    void setSearchFilter(const QString& text);
    const std::optional<QString>& entityTypeFilter() const { return m_entityTypeFilter; }
    void setEntityTypeFilter(const std::optional<QString>& type);

    double height() const { return m_height; }
    // Kept between 160 and 200.
    void setHeight(double height);

    // The problems that pass the three filters, in list order. The entity-type filter is a
    // prefix compared without regard to case, so "Course" also finds "course_lecture".
    std::vector<TimetableProblem> filteredProblems() const;
    // Counted over every problem, whatever the filters.
    int errorCount() const { return countOf(ProblemSeverity::error); }
    int warningCount() const { return countOf(ProblemSeverity::warning); }
    int infoCount() const { return countOf(ProblemSeverity::info); }

private:
    int countOf(ProblemSeverity severity) const;
    bool passes(const TimetableProblem& problem) const;

    std::vector<TimetableProblem> m_problems;
    std::vector<ProblemSeverity> m_visibleSeverities{
        ProblemSeverity::error, ProblemSeverity::warning, ProblemSeverity::info};
    QString m_searchText;
    std::optional<QString> m_entityTypeFilter;
    std::optional<Timestamp> m_autoCheckStart;
    std::chrono::seconds m_autoCheckInterval{300};
    // Below the lower limit until the first setHeight.
    double m_height = 150.0;
};

}  // namespace kt
