// The one error the PDF export reports to its caller: a message, the category of what went
// wrong, and optionally the error that caused it and where it happened. Raised by the generators,
// caught by the export dialog.
#pragma once

#include <exception>
#include <optional>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

enum class ErrorCategory { configuration, data, generation };

class PDFGenerationException : public KTException {
public:
    // The settings are unusable (a save location that cannot be made or written).
    static PDFGenerationException configuration(const QString& message, std::exception_ptr cause = nullptr);
    // The school cannot be exported (no name, no usable time grid).
    static PDFGenerationException data(const QString& message, std::exception_ptr cause = nullptr);
    // Building or writing a document failed.
    static PDFGenerationException generation(
        const QString& message, std::exception_ptr cause, std::optional<QString> stackTrace = std::nullopt);

    ErrorCategory category() const { return m_category; }
    const std::exception_ptr& cause() const { return m_cause; }
    const std::optional<QString>& stackTrace() const { return m_stackTrace; }

    // "PDFGenerationException: <message> (category: ErrorCategory.data)", then
    // "\nCaused by: <cause>" and "\nStack trace:\n<trace>" when present.
    QString toString() const override;

private:
    PDFGenerationException(
        const QString& message, ErrorCategory category, std::exception_ptr cause, std::optional<QString> stackTrace);

    ErrorCategory m_category;
    std::exception_ptr m_cause;
    std::optional<QString> m_stackTrace;
};

}  // namespace kt
