/*
 * Wraps Qt's event delivery in a catch-all: notify() passes whatever a handler throws to report(),
 * which gives it to the installed reporter or, when there is none or it throws too, to the log.
 */
#include "host/host_application.h"

#include "host/host_log.h"

namespace kt {

namespace {

// An exception_ptr cannot be inspected directly, so it is thrown again to reach its text; it must
// not be null.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return QString::fromUtf8(known.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

HostApplication::HostApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

void HostApplication::setErrorReporter(ErrorReporter reporter)
{
    m_reporter = std::move(reporter);
}

bool HostApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report(std::current_exception());
        return false;
    }
}

void HostApplication::report(std::exception_ptr error)
{
    if (!m_reporter) {
        hostLog(QStringLiteral("uncaught error in an event handler: ") + describe(error));
        return;
    }
    try {
        m_reporter(error, kNotifyContext);
    } catch (...) {
        hostLog(QStringLiteral("the error reporter failed on: ") + describe(error));
    }
}

}  // namespace kt
