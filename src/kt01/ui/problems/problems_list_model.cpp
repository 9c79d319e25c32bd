/*
 * Serves the panel's filtered findings to Qt views as a flat list, from a copy of its own. The
 * constructor takes the first copy and subscribes; each notification runs reload, which replaces
 * the copy within a model reset. data looks the row up through problemAt and gets its texts from
 * the static functions. Without a panel the list stays empty.
 */
#include "kt01/ui/problems/problems_list_model.h"

#include "kt01/objects/kt_object.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/entity_kind_label.h"
#include "kt01/validation/problems_panel.h"

namespace kt {

ProblemsListModel::ProblemsListModel(ProblemsPanel* panel, QObject* parent)
    : QAbstractListModel(parent)
    , m_panel(panel)
{
    if (m_panel) {
        // No view can be attached during construction, so this first fill needs no model reset.
        m_rows = m_panel->filteredProblems();
        m_subscription = m_panel->subscribe([this] { reload(); });
    }
}

void ProblemsListModel::reload()
{
    // The rows change only between the begin and end calls, so that views drop their old indexes.
    // Pointers obtained from problemAt are invalid afterwards.
    beginResetModel();
    m_rows = m_panel ? m_panel->filteredProblems() : std::vector<TimetableProblem>();
    endResetModel();
}

int ProblemsListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

const TimetableProblem* ProblemsListModel::problemAt(int row) const
{
    // Out-of-range rows give null, which callers must check; data answers with an empty value
    // then.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

QVariant ProblemsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid())
        return {};
    const TimetableProblem* problem = problemAt(index.row());
    if (!problem)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(*problem);
    case Qt::ToolTipRole:
    case DescriptionRole:
        return descriptionOf(*problem);
    case EntityLabelRole:
        return entityLabelOf(*problem);
    case SeverityRole:
        return static_cast<int>(problem->severity());
    default:
        return {};
    }
}

QString ProblemsListModel::titleOf(const TimetableProblem& problem)
{
    if (problem.problemType() == ProblemType::validationNotPerformed)
        return appStrings()->validationNotPerformedTitle();
    return problem.title();
}

QString ProblemsListModel::descriptionOf(const TimetableProblem& problem)
{
    if (problem.problemType() == ProblemType::validationNotPerformed)
        return appStrings()->validationNotPerformedMessage();
    return problem.description();
}

QString ProblemsListModel::entityLabelOf(const TimetableProblem& problem)
{
    // Tested before the source, so a finding without an entity type gets no label even if it has a
    // named source.
    if (!problem.entityType())
        return {};
    if (const KTObject* source = problem.source()) {
        // A source without a name falls back to its type and id.
        if (const QString name = source->getName().trimmed(); !name.isEmpty())
            return name;
    }
    // Without an id the joined text ends in the separating space, which trimmed removes.
    return (entityKindLabel(*problem.entityType()) + QLatin1Char(' ') + problem.entityId().value_or(QString()))
        .trimmed();
}

}  // namespace kt
