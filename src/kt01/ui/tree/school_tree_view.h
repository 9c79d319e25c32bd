// The navigator on the left of a document window: the school tree with its header buttons
// (optional lectures, groups with sessions to place, Expand All, Collapse All) and the rows'
// error and pending badges. A touched row is reported to the window and
// published on the window's bus; the rows drawn selected follow the window's selection inputs,
// which the window gives back through setSelectionInputs. Owns its model and selection logic;
// the School, the strings and the bus belong to the document and its window.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "kt01/ui/tree/school_tree_badges.h"
#include "kt01/ui/tree/school_tree_selection.h"

class QTreeView;
class QToolButton;
class QModelIndex;

namespace kt {

class ClockTimer;
class S;
class SchoolTreeModel;

class SchoolTreeView : public QWidget {
    Q_OBJECT
public:
    SchoolTreeView(School& school, const S& strings, MessageBus* messageBus,
        SchoolTreeSelection::SelectionCallback onSelectionChanged, QWidget* parent = nullptr);
    ~SchoolTreeView() override;

    // The window's selection: node string, selected ids (decimal text) and entities. A changed
    // selection is adopted, its path opened and its message published.
    void setSelectionInputs(
        const std::optional<QString>& entityType, const QStringList& ids, const std::vector<KTObject*>& entities);

    const QSet<QString>& expandedNodes() const { return m_expandedNodes; }
    void expandAll();
    void collapseAll();
    // Opens Courses, and every course whose groups have sessions to place, with its groups;
    // closes the other courses.
    void revealPendingGroups();
    void setShowOptionalLectures(bool show);

    SchoolTreeModel* model() const { return m_model; }
    QTreeView* treeView() const { return m_tree; }
    const SchoolTreeSelection& selection() const { return m_selection; }
    // Whether the row is drawn selected under the window's selection inputs.
    bool isHighlighted(const QModelIndex& index) const;

    // The document's findings; the error badges follow them from the next redraw on.
    void setProblems(const std::vector<TimetableProblem>& problems);
    // The errors the row's badge counts (its subtree's while it is a collapsed branch).
    std::vector<const TimetableProblem*> errorBadgeProblems(const QModelIndex& index) const;
    // The sessions still to place that a professor or group row shows; 0 for other rows.
    int pendingCount(const QModelIndex& index) const;
    // The pending badge's tooltip for the row; empty without badge.
    QString pendingTooltip(const QModelIndex& index) const;
    // The error badge's place in the tree's viewport; empty without badge.
    QRect errorBadgeRect(const QModelIndex& index) const;
    // Lists the row's errors in a menu under its badge; choosing one selects its object plainly.
    // The menu closes by itself after 3 s.
    void openProblemPopover(const QModelIndex& index);
    // The open popover, or none.
    QMenu* problemPopover() const { return m_popover; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateHeaderIcons();
    void onClicked(const QModelIndex& index);
    void applyExpansion();
    void applyHighlight();
    void autoSelectSchool();
    void selectProblemEntity(const TimetableProblem& problem);

    SchoolTreeModel* m_model;
    QTreeView* m_tree;
    QToolButton* m_optionalButton;
    QToolButton* m_pendingButton;
    QToolButton* m_expandButton;
    QToolButton* m_collapseButton;
    const S* m_strings;
    SchoolTreeSelection m_selection;
    SchoolTreeSelection::SelectionCallback m_onSelectionChanged;
    QSet<QString> m_expandedNodes;
    std::optional<QString> m_selectedType;
    QStringList m_selectedIds;
    std::vector<KTObject*> m_selectedEntities;
    bool m_applying = false;
    SchoolTreeBadges m_badges;
    QPointer<QMenu> m_popover;
    std::unique_ptr<ClockTimer> m_popoverTimer;
};

}  // namespace kt
