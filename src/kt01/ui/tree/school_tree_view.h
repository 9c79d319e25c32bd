// The navigator on the left of a document window: the school tree with its header buttons
// (optional lectures, groups with sessions to place, Expand All, Collapse All). A touched row is reported to the window and
// published on the window's bus; the rows drawn selected follow the window's selection inputs,
// which the window gives back through setSelectionInputs. Owns its model and selection logic;
// the School, the strings and the bus belong to the document and its window.
#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QStringList>
#include <QWidget>

#include "kt01/ui/tree/school_tree_selection.h"

class QTreeView;
class QToolButton;
class QModelIndex;

namespace kt {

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateHeaderIcons();
    void onClicked(const QModelIndex& index);
    void applyExpansion();
    void applyHighlight();
    void autoSelectSchool();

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
};

}  // namespace kt
