/*
 * Checks where an exception goes when it escapes an event handler: to the reporter set on the
 * HostApplication, or to the host log when there is no reporter or the reporter throws too. The
 * tests post events to a widget that throws and let the event loop dispatch them. The reporter
 * sits on the application object both tests share, so each clears it before it ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QEvent>
#include <QTest>
#include <QWidget>

#include "host/host_application.h"
#include "host/host_test_support.h"

namespace kt {
namespace {

constexpr QEvent::Type kFailEvent = QEvent::User;

// A widget whose handler fails on a user event and counts the other user events it sees.
class FailingWidget : public QWidget {
public:
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == kFailEvent)
            throw std::runtime_error("handler failed");
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QWidget::event(event);
    }
};

HostApplication& hostApp()
{
    auto* app = qobject_cast<HostApplication*>(QCoreApplication::instance());
    EXPECT_NE(app, nullptr) << "the host's tests run in the host's application object";
    return *app;
}

TEST(HostApplication, AnErrorEscapingAnEventHandlerIsReportedAndTheWindowStaysOpen)
{
    QStringList reports;
    hostApp().setErrorReporter([&](std::exception_ptr error, const char* context) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reports.append(QString::fromUtf8(context) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    });
    FailingWidget window;
    window.show();
    QCoreApplication::postEvent(&window, new QEvent(kFailEvent));
    // Events of equal priority for one receiver arrive in posting order, so a count of 1 shows
    // that the loop went on after the failure.
    QCoreApplication::postEvent(&window, new QEvent(QEvent::Type(QEvent::User + 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.handled == 1; }));
    // The reporter refers to the local reports list, so it has to be removed before that list goes
    // away.
    hostApp().setErrorReporter({});

    EXPECT_EQ(reports, QStringList{QStringLiteral("QApplication.notify: handler failed")});
    EXPECT_TRUE(window.isVisible());
}

TEST(HostApplication, WithoutAReporterOrWhenItFailsTheErrorIsLogged)
{
    test::HostLogCapture log;
    FailingWidget window;
    // No reporter is set at this point, so the error has to end up in the log.
    QCoreApplication::postEvent(&window, new QEvent(kFailEvent));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.contains(QStringLiteral("AppDelegate: uncaught error in an event handler: handler failed")));

    hostApp().setErrorReporter([](std::exception_ptr, const char*) { throw std::logic_error("reporter failed"); });
    QCoreApplication::postEvent(&window, new QEvent(kFailEvent));
    QCoreApplication::processEvents();
    hostApp().setErrorReporter({});
    // The log names the handler's error, not the reporter's, so the original cause is kept.
    EXPECT_TRUE(log.contains(QStringLiteral("AppDelegate: the error reporter failed on: handler failed")));
}

}  // namespace
}  // namespace kt
