// The bounds a JSON text must respect before the parser builds a value from it, and the error
// that reports a breach.
#pragma once

#include <limits>

#include <QString>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt::json {

// Bounds that a text must respect before the parser builds any value from it.
struct ParseLimits {
    // The deepest container accepted; the top-level value is at depth 0.
    int maxDepth = 256;
    // The longest string value in UTF-16 code units; object keys are not bounded.
    qsizetype maxStringLength = std::numeric_limits<qsizetype>::max();
    // The most values of the whole text, containers and scalars alike: bounds the memory the
    // parsed value takes, which the text's size alone does not (a number is two bytes of text).
    qsizetype maxValues = std::numeric_limits<qsizetype>::max();
    // The most elements of any one list and members of any one object.
    qsizetype maxEntries = std::numeric_limits<qsizetype>::max();
};

// A text that breaks one of the ParseLimits; the parser stopped before building anything.
class ParseLimitError : public FormatException {
public:
    enum class Limit { depth, stringLength, values, listEntries, objectMembers };
    ParseLimitError(Limit limit, const QString& message)
        : FormatException(message)
        , limit(limit)
    {
    }
    Limit limit;
    // For a container over maxEntries: the key it stands under (a list inside a list, its outer
    // list's; empty for the top-level value) and how many entries it holds.
    QString key;
    qsizetype entries = 0;
};

}  // namespace kt::json
