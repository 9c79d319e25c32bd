// What the school tree of a document window selected, as announced on the window's message bus
// under kTreeSelectionTopic. The map form carries the selected objects themselves (non-owning
// pointers; the school owns them and keeps removed objects alive until the document closes).
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include "kt01/objects/kt_object.h"
#include "kt01/ui/panels/tree_node_type.h"
#include "kt01/utils/timestamp.h"

namespace kt {

// The selected objects of a message, in selection order.
using EntityList = QList<KTObject*>;

inline const QString kTreeSelectionTopic = QStringLiteral("tree.selection.changed");

class TreeSelectionMessage {
public:
    TreeSelectionMessage(
        TreeNodeType nodeType, EntityList selectedEntities, bool isMultiSelection, Timestamp timestamp);

    // One selected object.
    static TreeSelectionMessage single(KTObject* entity, TreeNodeType nodeType);
    // Several selected objects; the caller passes a copy of its own selection.
    static TreeSelectionMessage multi(EntityList entities, TreeNodeType nodeType);
    // A collection node, without objects.
    static TreeSelectionMessage collection(TreeNodeType nodeType);

    // Decodes a map: a missing entity list is empty, an unknown or missing node type is
    // `school`, a missing flag is false and a time that does not read is now. Raises TypeError
    // when "selectedEntities" holds something other than an entity list.
    static TreeSelectionMessage fromMap(const QVariantMap& map);
    // "nodeType", "selectedEntities", "isMultiSelection" and "timestamp" (ISO-8601 text).
    QVariantMap toMap() const;

    TreeNodeType nodeType() const { return m_nodeType; }
    const EntityList& selectedEntities() const { return m_selectedEntities; }
    bool isMultiSelection() const { return m_isMultiSelection; }
    const Timestamp& timestamp() const { return m_timestamp; }

    // "TreeSelectionMessage(nodeType: TreeNodeType.x, entityCount: n, isMultiSelection: b)"
    QString toString() const;

private:
    TreeNodeType m_nodeType;
    EntityList m_selectedEntities;
    bool m_isMultiSelection;
    Timestamp m_timestamp;
};

}  // namespace kt
