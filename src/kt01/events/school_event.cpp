/*
 * Builds the text form of a school event from its type and its entity's class and name.
 */
#include "kt01/events/school_event.h"

#include "kt01/objects/kt_object.h"

namespace kt {

namespace {
QString typeText(SchoolEventType type)
{
    switch (type) {
    case SchoolEventType::create:
        return QStringLiteral("SchoolEventType.create");
    case SchoolEventType::update:
        return QStringLiteral("SchoolEventType.update");
    case SchoolEventType::del:
        // The enumerator is del, but the text says "delete".
        return QStringLiteral("SchoolEventType.delete");
    }
    return {};
}
}  // namespace

QString SchoolEvent::toString() const
{
    // A null entity is printed as "null()", since its name part stays empty.
    return QStringLiteral("SchoolEvent(type: %1, entity: %2(%3))")
        .arg(typeText(type), entity ? entity->className() : QStringLiteral("null"),
            entity ? entity->getName() : QString());
}

}  // namespace kt
