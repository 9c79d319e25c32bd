// The school tree as an item model: the rows of SchoolTreeBuilder, rebuilt once per turn of the
// event loop in which the school notified a change (an edit that adds hundreds of sessions lists
// the rows once). Selection and expansion live in the view; the model only lists rows.
// The School owns the objects the rows point to; the model holds the school by pointer and its
// change registration for as long as it lives.
#pragma once

#include <memory>
#include <unordered_map>

#include <QAbstractItemModel>

#include "kt01/ui/tree/school_tree_builder.h"
#include "kt01/utils/coalesced_call.h"
#include "kt01/utils/notifier.h"

namespace kt {

class SchoolTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        NodeStringRole = Qt::UserRole + 1,
        IdRole,
        ExpansionKeyRole,
        EntityRole,  // the KTObject* as a quintptr
        IndentRole,
        IconNameRole,  // the name of the row kind's icon in the icon font
    };

    SchoolTreeModel(School& school, const S& strings, QObject* parent = nullptr);

    School& school() const { return *m_school; }
    bool showOptionalLectures() const { return m_showOptionalLectures; }
    void setShowOptionalLectures(bool show);
    // Lists every row afresh from the model, now.
    void rebuild();
    // Whether a change of the school waits for its rebuild at the next turn of the event loop.
    bool isRebuildPending() const { return m_rebuild.isPending(); }

    const SchoolTreeNode* nodeAt(const QModelIndex& index) const;
    // The icon of the row's kind; diversification groups and multi-lectures have their own.
    static QString iconNameFor(const SchoolTreeNode& node);
    // The first row, depth first, with the node string and id; invalid when there is none.
    QModelIndex find(const QString& nodeString, const QString& id) const;
    // The row that expands with the key; invalid when none.
    QModelIndex findByExpansionKey(const QString& key) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Place {
        const SchoolTreeNode* parent;
        int row;
    };
    const std::vector<SchoolTreeNode>& childrenOf(const SchoolTreeNode* node) const;
    void indexPlaces(const SchoolTreeNode* parent, const std::vector<SchoolTreeNode>& children);
    QModelIndex indexOf(const SchoolTreeNode* node) const;
    template <typename Match>
    QModelIndex findFirst(const QModelIndex& parent, Match match) const;

    School* m_school;
    const S* m_strings;
    bool m_showOptionalLectures = true;
    std::vector<SchoolTreeNode> m_rows;
    std::unordered_map<const SchoolTreeNode*, Place> m_places;
    CoalescedCall m_rebuild{[this] { rebuild(); }};
    Subscription m_subscription;
};

}  // namespace kt
