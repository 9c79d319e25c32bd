// Raised when a value fails a model rule, such as a distribution that does not fit a lecture's
// weekly load. Its text form is "ValidationException: " + message.
#pragma once

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

class ValidationException : public KTException {
public:
    using KTException::KTException;
    QString toString() const override { return QStringLiteral("ValidationException: ") + message(); }
};

}  // namespace kt
