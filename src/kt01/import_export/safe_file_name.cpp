#include "kt01/import_export/safe_file_name.h"

namespace kt {

bool isSafePathComponent(const QString& name)
{
    constexpr qsizetype kMaxLength = 255;
    if (name.isEmpty() || name.size() > kMaxLength)
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

}  // namespace kt
