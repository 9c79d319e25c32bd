/*
 * Builds the exceptions and turns caught errors into text.
 */
#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

// The UTF-8 copy is kept as a member because what() returns a pointer into it.
KTException::KTException(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

FileSystemException::FileSystemException(QString message, QString path, int osErrorCode)
    : KTException(std::move(message))
    , m_path(std::move(path))
    , m_osErrorCode(osErrorCode)
{
}

QString errorText(const std::exception& error)
{
    // Our own kinds go through toString(), which keeps a prefix such as "ValidationException: "
    // that what() lacks.
    if (const auto* own = dynamic_cast<const KTException*>(&error))
        return own->toString();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace kt
