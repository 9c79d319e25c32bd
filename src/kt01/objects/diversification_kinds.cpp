#include "kt01/objects/diversification_kinds.h"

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
    for (DiverRole role : {DiverRole::substitute, DiverRole::main}) {
        if (name == diverRoleName(role))
            return role;
    }
    return DiverRole::common;
}

}  // namespace kt
