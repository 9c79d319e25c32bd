/*
 * Tests the name with its blanks trimmed, but returns it as stored.
 */
#include "kt01/objects/school_display_name.h"

#include "kt01/objects/school.h"

namespace kt {

QString schoolDisplayName(const School& school, const QString& untitled)
{
    return school.name().trimmed().isEmpty() ? untitled : school.name();
}

}  // namespace kt
