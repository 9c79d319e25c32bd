#include "kt01/time/time_limits.h"

#include "kt01/exceptions/kt_exceptions.h"

namespace kt::time_limits {

int toBoundedInt(qint64 value, const QString& what)
{
    // Compared both ways: the magnitude of the smallest 64-bit value does not exist.
    if (value < -kMaxMagnitude || value > kMaxMagnitude)
        throw RangeError(QStringLiteral("%1 out of range: %2").arg(what).arg(value));
    return static_cast<int>(value);
}

int readBoundedInt(const Json& obj, std::string_view key, int fallback)
{
    return static_cast<int>(json::readBoundedInt(obj, key, -kMaxMagnitude, kMaxMagnitude, fallback));
}

}  // namespace kt::time_limits
