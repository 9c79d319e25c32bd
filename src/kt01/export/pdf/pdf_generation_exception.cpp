/*
 * Builds the export's error and its text form. The constructor is private, so callers go through
 * three factories, each fixing one category; only generation() accepts a stack trace.
 */
#include "kt01/export/pdf/pdf_generation_exception.h"

#include <array>
#include <utility>

namespace kt {

PDFGenerationException::PDFGenerationException(
    const QString& message, ErrorCategory category, std::exception_ptr cause, std::optional<QString> stackTrace)
    : KTException(message)
    , m_category(category)
    , m_cause(std::move(cause))
    , m_stackTrace(std::move(stackTrace))
{
}

PDFGenerationException PDFGenerationException::configuration(const QString& message, std::exception_ptr cause)
{
    return {message, ErrorCategory::configuration, std::move(cause), std::nullopt};
}

PDFGenerationException PDFGenerationException::data(const QString& message, std::exception_ptr cause)
{
    return {message, ErrorCategory::data, std::move(cause), std::nullopt};
}

PDFGenerationException PDFGenerationException::generation(
    const QString& message, std::exception_ptr cause, std::optional<QString> stackTrace)
{
    return {message, ErrorCategory::generation, std::move(cause), std::move(stackTrace)};
}

QString PDFGenerationException::toString() const
{
    // The category's number is the index, so this order must follow ErrorCategory: data is 1 and
    // reads "data". A new category needs its entry here too.
    static const std::array<const char*, 3> kCategories = {"configuration", "data", "generation"};
    QString text = QStringLiteral("PDFGenerationException: ") + message() + QStringLiteral(" (category: ErrorCategory.")
        + QString::fromLatin1(kCategories[static_cast<std::size_t>(m_category)]) + QStringLiteral(")");
    // A null cause means none was given, and its line is left out; a missing stack trace is
    // treated alike.
    if (m_cause)
        text += QStringLiteral("\nCaused by: ") + errorText(m_cause);
    if (m_stackTrace)
        text += QStringLiteral("\nStack trace:\n") + *m_stackTrace;
    return text;
}

}  // namespace kt
