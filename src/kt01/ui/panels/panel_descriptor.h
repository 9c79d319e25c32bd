// Which panels each kind of tree node shows, in which order and under which title, and the
// translation of a panel's title key into the text on its tab or header.
#pragma once

#include <QList>
#include <QString>

#include "kt01/ui/panels/tree_node_type.h"

namespace kt {

class S;

// One panel of a node type: the type name the panel factory dispatches on, the key of its
// title (may be empty) and its priority (higher first). Immutable.
class PanelDescriptor {
public:
    PanelDescriptor(QString type, QString titleKey, int priority);

    const QString& type() const { return m_type; }
    const QString& titleKey() const { return m_titleKey; }
    int priority() const { return m_priority; }

    // Type and title key; the priority is not compared.
    bool operator==(const PanelDescriptor& other) const;

private:
    QString m_type;
    QString m_titleKey;
    int m_priority;
};

size_t qHash(const PanelDescriptor& descriptor, size_t seed = 0);

// The static table of the panels of every node type, built on first use and never changed.
class PanelConfiguration {
public:
    // A new list of the node type's descriptors, highest priority first; equal priorities keep
    // the table's order. Changing the list changes nothing else.
    static QList<PanelDescriptor> getPanelsForNodeType(TreeNodeType type);
};

// The display text of a title key in the catalogue's language; an unknown key (letter case
// included) is returned unchanged.
QString localizedPanelTitle(const S& strings, const QString& titleKey);

}  // namespace kt
