// How this build introduces itself to the online service and the update feed.
#pragma once

#include <QString>

namespace kt {

struct ClientPlatform {
    // Value of the "X-Client-Platform" header.
    static QString name();
    // The tail of the update feed address for this platform.
    static QString appcastPath();
};

}  // namespace kt
