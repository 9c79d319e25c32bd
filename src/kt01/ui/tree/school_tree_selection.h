// The selection logic of the school tree: what a touched row reports to its window and publishes
// on the window's message bus, how Ctrl gathers several entities of one kind, how ids resolve to
// model objects and which branches open to reveal a selection made elsewhere. No widgets; the
// tree view drives it. Holds non-owning pointers (the School owns the objects, the window content
// owns the bus).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "kt01/ui/panels/tree_node_type.h"

namespace kt {

class KTObject;
class MessageBus;
class School;

class SchoolTreeSelection {
public:
    // The window's selection callback: node string, id, action (1 plain, 2 with Ctrl held) and
    // the tree's multi-selection after the change.
    using SelectionCallback = std::function<void(const QString& nodeString, const std::optional<QString>& id,
        int action, const std::vector<KTObject*>& multiSelectedEntities)>;

    SchoolTreeSelection(School& school, MessageBus* messageBus, SelectionCallback onSelectionChanged);

    // A touch on a row: the window is told first, then the message is published. `multi` absent
    // means "whether Ctrl is held", which the view passes in.
    void handleSelection(
        const QString& nodeString, const std::optional<QString>& id, bool multi, KTObject* entity = nullptr);
    // Publishes the message of the current multi-selection under the node string.
    void publishSelectionMessage(const QString& nodeString);
    // Takes the window's selection over as the multi-selection.
    void adopt(const std::optional<QString>& nodeString, const std::vector<KTObject*>& entities);

    const std::vector<KTObject*>& multiSelection() const { return m_multiSelection; }
    const std::optional<QString>& multiSelectionType() const { return m_multiType; }
    bool selectionMadeHere() const { return m_madeHere; }
    // Reads and clears the "selection made in this tree" flag.
    bool takeSelectionMadeHere();

    static bool canMultiSelectTogether(const std::optional<QString>& a, const QString& b);
    static QString effectiveMultiType(const QString& nodeString);
    // The node type a node string publishes; none for a string without one.
    static std::optional<TreeNodeType> nodeTypeFor(const QString& nodeString);
    // The entity behind a row, found among the school's objects by decimal id; none on no match.
    KTObject* entityById(const QString& nodeString, const QString& id) const;
    // The branch keys that reveal the selected entity's row.
    QSet<QString> pathKeys(const QString& nodeString, const QString& id, const KTObject* entity) const;

private:
    void updateMultiSelection(const QString& nodeString, bool multi, KTObject* entity);

    School* m_school;
    MessageBus* m_messageBus;
    SelectionCallback m_onSelectionChanged;
    std::vector<KTObject*> m_multiSelection;
    std::optional<QString> m_multiType;
    bool m_madeHere = false;
};

}  // namespace kt
