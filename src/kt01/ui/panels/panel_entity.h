// What a panel is built for: nothing, one model object, or a list of model objects (the
// multi-selection panels). Non-owning: the school owns the objects.
#pragma once

#include <optional>

#include <QString>

#include "kt01/ui/panels/tree_selection_message.h"

namespace kt {

class PanelEntity {
public:
    PanelEntity() = default;
    // A null pointer is no object.
    PanelEntity(KTObject* object);  // NOLINT(google-explicit-constructor): reads as the object itself
    explicit PanelEntity(EntityList objects);

    bool isNone() const { return !m_object && !m_list; }
    bool isList() const { return m_list.has_value(); }
    // The single object, or nullptr for none or a list.
    KTObject* object() const { return m_object; }
    // The list, or empty when this is not a list.
    EntityList list() const { return m_list.value_or(EntityList{}); }
    // The list itself, or a one-element list of the object, or empty.
    EntityList asList() const;

    // The object's class name, "List" for a list, "null" for none.
    QString typeName() const;
    // The object's text form ("Professor: Ada (ID: 3)"), the list's ("[a, b]"), or "null".
    QString text() const;

private:
    KTObject* m_object = nullptr;
    std::optional<EntityList> m_list;
};

}  // namespace kt
