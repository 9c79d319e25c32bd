/*
 * Packs a tree selection into a variant map and unpacks it again. toMap and fromMap share the key
 * constants, and small readers turn missing values into defaults or reject mistyped ones before
 * the message is constructed. Selected objects travel as raw pointers, so a decoded message refers
 * to the same objects as the encoded one.
 */
#include "kt01/ui/panels/tree_selection_message.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/kt_object.h"

namespace kt {

namespace {

const QString kNodeTypeKey = QStringLiteral("nodeType");
const QString kEntitiesKey = QStringLiteral("selectedEntities");
const QString kMultiKey = QStringLiteral("isMultiSelection");
const QString kTimestampKey = QStringLiteral("timestamp");

EntityList readEntities(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // The stored type must be exactly EntityList; a QVariantList holding the same pointers throws
    // too, since no conversion is tried.
    if (value.metaType() != QMetaType::fromType<EntityList>())
        throw TypeError(QStringLiteral("selectedEntities is not a list of model objects but ")
            + QString::fromUtf8(value.metaType().name()));
    return value.value<EntityList>();
}

bool readFlag(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Text such as "true" or the number 1 throws as well instead of being converted.
    if (value.metaType() != QMetaType::fromType<bool>())
        throw TypeError(QStringLiteral("isMultiSelection is not a boolean"));
    return value.toBool();
}

Timestamp readTimestamp(const QVariant& value)
{
    // Anything but a QString is parsed as empty text, where the other two readers would raise
    // TypeError.
    const QString text = value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
    return Timestamp::parseIso(text).value_or(Timestamp::now());
}

}  // namespace

TreeSelectionMessage::TreeSelectionMessage(
    TreeNodeType nodeType, EntityList selectedEntities, bool isMultiSelection, Timestamp timestamp)
    : m_nodeType(nodeType)
    , m_selectedEntities(std::move(selectedEntities))
    , m_isMultiSelection(isMultiSelection)
    , m_timestamp(timestamp)
{
}

TreeSelectionMessage TreeSelectionMessage::single(KTObject* entity, TreeNodeType nodeType)
{
    return TreeSelectionMessage(nodeType, EntityList{entity}, false, Timestamp::now());
}

TreeSelectionMessage TreeSelectionMessage::multi(EntityList entities, TreeNodeType nodeType)
{
    return TreeSelectionMessage(nodeType, std::move(entities), true, Timestamp::now());
}

TreeSelectionMessage TreeSelectionMessage::collection(TreeNodeType nodeType)
{
    return TreeSelectionMessage(nodeType, EntityList{}, false, Timestamp::now());
}

TreeSelectionMessage TreeSelectionMessage::fromMap(const QVariantMap& map)
{
    EntityList entities = readEntities(map.value(kEntitiesKey));
    // The bare name is expected: "course" matches, while "TreeNodeType.course", as
    // treeNodeTypeText writes it, falls back to school. The entities read above are kept even
    // then.
    const TreeNodeType nodeType =
        treeNodeTypeFromName(map.value(kNodeTypeKey).toString()).value_or(TreeNodeType::school);
    const bool isMulti = readFlag(map.value(kMultiKey));
    return TreeSelectionMessage(nodeType, std::move(entities), isMulti, readTimestamp(map.value(kTimestampKey)));
}

QVariantMap TreeSelectionMessage::toMap() const
{
    // The bare name and the EntityList variant are the forms fromMap accepts; changing either here
    // breaks the round trip.
    return QVariantMap{
        {kNodeTypeKey, treeNodeTypeName(m_nodeType)},
        {kEntitiesKey, QVariant::fromValue(m_selectedEntities)},
        {kMultiKey, m_isMultiSelection},
        {kTimestampKey, m_timestamp.toIso()},
    };
}

QString TreeSelectionMessage::toString() const
{
    return QStringLiteral("TreeSelectionMessage(nodeType: %1, entityCount: %2, isMultiSelection: %3)")
        .arg(treeNodeTypeText(m_nodeType))
        .arg(m_selectedEntities.size())
        .arg(m_isMultiSelection ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace kt
