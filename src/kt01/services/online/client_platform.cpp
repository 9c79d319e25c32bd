/*
 * Supplies the fixed Linux values for the header and the feed.
 */
#include "kt01/services/online/client_platform.h"

namespace kt {

QString ClientPlatform::name()
{
    return QStringLiteral("linux");
}

QString ClientPlatform::appcastPath()
{
    return QStringLiteral("/appcast-linux.xml");
}

}  // namespace kt
