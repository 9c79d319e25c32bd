// Checks on names from users and foreign files before they become one component of a path.
#pragma once

#include <QString>

namespace kt {

// True when the name is one safe path component: not empty, at most 255 UTF-16 units, no
// separator, no control character, and not "." or "..".
bool isSafePathComponent(const QString& name);

}  // namespace kt
