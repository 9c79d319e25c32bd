// The rows of the problems panel: the findings that pass the panel model's filters, in its order,
// with the texts a row shows (a finding of the "validation not performed" kind reads as the
// checklist reminder in the user's language, whatever its own texts are).
#pragma once

#include <vector>

#include <QAbstractListModel>

#include "kt01/utils/notifier.h"
#include "kt01/validation/timetable_problem.h"

namespace kt {

class ProblemsPanel;

class ProblemsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DescriptionRole = Qt::UserRole + 1,  // text, may be empty
        EntityLabelRole,  // text, empty when the finding names no entity type
        SeverityRole,  // int of ProblemSeverity
    };

    explicit ProblemsListModel(ProblemsPanel* panel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const TimetableProblem* problemAt(int row) const;

    static QString titleOf(const TimetableProblem& problem);
    static QString descriptionOf(const TimetableProblem& problem);
    // The source object's name when it has a non-empty one; else "<entityType> <entityId>"
    // trimmed; empty when the finding has no entity type.
    static QString entityLabelOf(const TimetableProblem& problem);

private:
    void reload();

    ProblemsPanel* m_panel;
    std::vector<TimetableProblem> m_rows;
    Subscription m_subscription;
};

}  // namespace kt
