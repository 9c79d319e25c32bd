/*
 * Reads text as a base-10 integer, turning malformed or overflowing input into 0.
 */
#include "kt01/utils/conversion_utilities.h"

namespace kt {

qint64 ConversionUtilities::stringToInt(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

}  // namespace kt
