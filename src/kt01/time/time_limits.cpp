#include "kt01/time/time_limits.h"

#include <cstdlib>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt::time_limits {

int toBoundedInt(qint64 value, const QString& what)
{
    if (std::llabs(value) > kMaxMagnitude)
        throw RangeError(QStringLiteral("%1 out of range: %2").arg(what).arg(value));
    return static_cast<int>(value);
}

int readBoundedInt(const Json& obj, std::string_view key, int fallback)
{
    const QString what =
        QStringLiteral("\"%1\"").arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    return toBoundedInt(json::readInt(obj, key, fallback), what);
}

}  // namespace kt::time_limits
