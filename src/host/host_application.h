// The host's application object. An exception that escapes an event handler is caught at the
// edge of the event loop, handed to the reporter (the application library's crash reporting
// once the library is loaded) and the program carries on with the next event.
#pragma once

#include <exception>
#include <functional>

#include <QApplication>

namespace kt {

class HostApplication : public QApplication {
    Q_OBJECT
public:
    // Receives the escaped error and the name of the hook that caught it. Must not raise.
    using ErrorReporter = std::function<void(std::exception_ptr error, const char* context)>;

    static constexpr const char* kNotifyContext = "QApplication.notify";

    HostApplication(int& argc, char** argv);

    // Installs the reporter; without one an escaped error is only logged.
    void setErrorReporter(ErrorReporter reporter);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(std::exception_ptr error);

    ErrorReporter m_reporter;
};

}  // namespace kt
