/*
 * Translates diversification roles and topics to and from their document form, using one set of
 * role names for both directions.
 */
#include "kt01/objects/diversification_kinds.h"

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

QString diverRoleName(DiverRole role)
{
    switch (role) {
    case DiverRole::substitute:
        return QStringLiteral("substitute");
    case DiverRole::main:
        return QStringLiteral("main");
    case DiverRole::common:
        break;
    }
    return QStringLiteral("common");
}

DiverRole diverRoleFromName(const QString& name)
{
    // Comparing with diverRoleName's own output keeps reading and writing in step. "common" needs
    // no turn in the loop, since it is also the result for unknown text.
    for (DiverRole role : {DiverRole::substitute, DiverRole::main}) {
        if (name == diverRoleName(role))
            return role;
    }
    return DiverRole::common;
}

Json DiversificationTopic::toJson() const
{
    return Json{{"id", id}, {"name", name}};
}

DiversificationTopic DiversificationTopic::fromJson(const Json& json)
{
    // Up to this magnitude a double holds every integer exactly. The bound is inclusive:
    // 9007199254740992 passes and 9007199254740993 raises RangeError.
    constexpr qint64 kMaxMagnitude = qint64(1) << 53;
    DiversificationTopic topic;
    topic.id = json::readId(json, "id");
    if (topic.id < -kMaxMagnitude || topic.id > kMaxMagnitude)
        throw RangeError(QStringLiteral("Invalid value (id): Not in inclusive range %1..%2: %3")
                             .arg(-kMaxMagnitude)
                             .arg(kMaxMagnitude)
                             .arg(topic.id));
    topic.name = json::readString(json, "name");
    return topic;
}

}  // namespace kt
