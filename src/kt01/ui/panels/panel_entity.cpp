/*
 * Turns the three states of a panel's target into a list, a type name and a text; the list is
 * tested first, so even an empty one counts as a list and reads "[]".
 */
#include "kt01/ui/panels/panel_entity.h"

#include <QStringList>

#include "kt01/objects/kt_object.h"

namespace kt {

PanelEntity::PanelEntity(KTObject* object)
    : m_object(object)
{
}

PanelEntity::PanelEntity(EntityList objects)
    : m_list(std::move(objects))
{
}

EntityList PanelEntity::asList() const
{
    if (m_list)
        return *m_list;
    return m_object ? EntityList{m_object} : EntityList{};
}

QString PanelEntity::typeName() const
{
    if (m_list)
        return QStringLiteral("List");
    return m_object ? m_object->className() : QStringLiteral("null");
}

QString PanelEntity::text() const
{
    if (m_list) {
        QStringList parts;
        // Null elements are kept as "null", so the text has as many parts as the list.
        for (const KTObject* object : *m_list)
            parts << (object ? object->toString() : QStringLiteral("null"));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return m_object ? m_object->toString() : QStringLiteral("null");
}

}  // namespace kt
