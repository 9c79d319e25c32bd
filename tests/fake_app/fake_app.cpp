// A stand-in for the application library in the host program's tests. It serves the library's
// end of the file-open channel: prints what the host sends, asks for the pending documents once
// the event loop runs, then fails in an event handler and closes the window, so a test sees the
// documents arrive, the failure reported and the program end.
#include <cstdio>
#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include "channel/app_interface.h"
#include "channel/file_open_channel.h"

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class FailingRoot : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("fake failure");
        return QWidget::event(event);
    }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int kt_app_start(QMainWindow* window, kt::FileOpenChannel* channel)
{
    if (!window || !channel)
        return 1;
    auto* root = new FailingRoot;
    window->setCentralWidget(root);
    channel->library().setMethodCallHandler([](const kt::MethodCall& call, kt::FileOpenChannel::ReplyCallback reply) {
        say(call.method + QStringLiteral(": ") + call.arguments.toStringList().join(QStringLiteral(" | ")));
        reply(kt::MethodResult::success());
    });
    QTimer::singleShot(0, window, [window, root, channel] {
        say(QStringLiteral("shown: ") + (window->isVisible() ? QStringLiteral("yes") : QStringLiteral("no")));
        channel->library().invokeMethod(
            QStringLiteral("getPendingFiles"), {}, [window, root](const kt::MethodResult& result) {
                say(QStringLiteral("pending: ") + result.value().toStringList().join(QStringLiteral(" | ")));
                QCoreApplication::postEvent(root, new QEvent(QEvent::User));
                QTimer::singleShot(50, window, [window] {
                    say(QStringLiteral("closing"));
                    window->close();
                });
            });
    });
    return 0;
}

__attribute__((visibility("default"))) void kt_app_report_uncaught(const std::exception_ptr* error, const char* context)
{
    try {
        std::rethrow_exception(*error);
    } catch (const std::exception& e) {
        say(QStringLiteral("reported: ") + QString::fromUtf8(e.what()) + QStringLiteral(" in ")
            + QString::fromUtf8(context));
    }
}
}

static_assert(std::is_same_v<decltype(&kt_app_start), kt::AppStartFunction>);
static_assert(std::is_same_v<decltype(&kt_app_report_uncaught), kt::AppReportUncaughtFunction>);
