/*
 * Stores the findings and the user's filters and tells listeners about changes. Setters write
 * their field before calling notifyListeners(), so a listener that reads back sees the new state.
 * The full list is kept untouched by the filters; filteredProblems() applies them anew on each
 * call through passes(), while countOf() ignores them.
 */
#include "kt01/validation/problems_panel.h"

#include <algorithm>

namespace kt {

void ProblemsPanel::updateProblems(const std::vector<TimetableProblem>& problems)
{
    m_problems = problems;
    notifyListeners();
}

void ProblemsPanel::clearProblems()
{
    m_problems.clear();
    notifyListeners();
}

void ProblemsPanel::setAutoCheckSchedule(const std::optional<Timestamp>& start)
{
    if (start == m_autoCheckStart)
        return;
    m_autoCheckStart = start;
    m_autoCheckInterval = std::chrono::seconds(300);
    notifyListeners();
}

void ProblemsPanel::setSeverityFilter(std::vector<ProblemSeverity> severities)
{
    m_visibleSeverities = std::move(severities);
    notifyListeners();
}

void ProblemsPanel::setSearchFilter(const QString& text)
{
    m_searchText = text;
    notifyListeners();
}

void ProblemsPanel::setEntityTypeFilter(const std::optional<QString>& type)
{
    m_entityTypeFilter = type;
    notifyListeners();
}

void ProblemsPanel::setHeight(double height)
{
    m_height = std::clamp(height, kMinHeight, kMaxHeight);
    notifyListeners();
}

std::vector<TimetableProblem> ProblemsPanel::filteredProblems() const
{
    std::vector<TimetableProblem> kept;
    std::copy_if(m_problems.begin(), m_problems.end(), std::back_inserter(kept),
        [this](const TimetableProblem& problem) { return passes(problem); });
    return kept;
}

// The filters are combined with "and", so failing one is enough to be hidden. An empty severity
// list hides everything, whereas an empty search text or an unset entity type lets everything
// through.
bool ProblemsPanel::passes(const TimetableProblem& problem) const
{
    if (std::find(m_visibleSeverities.begin(), m_visibleSeverities.end(), problem.severity())
        == m_visibleSeverities.end())
        return false;
    if (!m_searchText.isEmpty()) {
        const QString search = m_searchText.toLower();
        if (!problem.title().toLower().contains(search) && !problem.description().toLower().contains(search))
            return false;
    }
    if (m_entityTypeFilter) {
        const auto& type = problem.entityType();
        // A problem without an entity type is hidden as soon as this filter is set.
        if (!type || !type->startsWith(*m_entityTypeFilter, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

int ProblemsPanel::countOf(ProblemSeverity severity) const
{
    return static_cast<int>(std::count_if(m_problems.begin(), m_problems.end(),
        [severity](const TimetableProblem& problem) { return problem.severity() == severity; }));
}

}  // namespace kt
