// Forgiving conversions for values read from foreign files (the profile wizard's attributes).
#pragma once

#include <QString>

namespace kt {

class ConversionUtilities {
public:
    // The trimmed text read as a decimal integer; 0 when it is not one (" 42 " -> 42, "4.5" -> 0).
    static qint64 stringToInt(const QString& text);
};

}  // namespace kt
