/*
 * Maps each severity to its fixed lower-case English word; a value outside the enumeration gives a
 * null QString.
 */
#include "kt01/objects/problem_severity.h"

namespace kt {

QString problemSeverityName(ProblemSeverity severity)
{
    switch (severity) {
    case ProblemSeverity::info:
        return QStringLiteral("info");
    case ProblemSeverity::warning:
        return QStringLiteral("warning");
    case ProblemSeverity::error:
        return QStringLiteral("error");
    }
    return {};
}

}  // namespace kt
