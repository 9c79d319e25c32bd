// The severity of a validation finding; the integer of each value is its position.
#pragma once

#include <QString>

namespace kt {

enum class ProblemSeverity { info = 0, warning = 1, error = 2 };

// "info", "warning", "error"
QString problemSeverityName(ProblemSeverity severity);
inline int problemSeverityIndex(ProblemSeverity severity)
{
    return static_cast<int>(severity);
}

}  // namespace kt
