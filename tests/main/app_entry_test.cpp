#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include <QFile>
#include <QLibrary>
#include <QMainWindow>
#include <QTemporaryFile>

#include <unistd.h>

#include "channel/app_interface.h"
#include "channel/file_open_channel.h"
#include "kt01/ui/screens/root_widget.h"

namespace {

QFunctionPointer resolveInApp(const char* symbol)
{
    QLibrary library(QStringLiteral(KT_LIB_DIR "/libApp.so"));
    EXPECT_TRUE(library.load()) << library.errorString().toStdString();
    return library.resolve(symbol);
}

// Runs `action` with the process's standard error sent to a file and gives what it wrote: the
// library keeps its own console, which writes there.
QString standardErrorOf(const std::function<void()>& action)
{
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    action();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile written(capture.fileName());
    EXPECT_TRUE(written.open(QIODevice::ReadOnly));
    return QString::fromUtf8(written.readAll());
}

}  // namespace

// The host loads App at run time by file name and calls its C entry point with its window and
// its file-open channel, which the application's root receives.
TEST(AppEntry, HostCanLoadTheLibraryAndStartItInAWindowWithTheChannel)
{
    const auto start = reinterpret_cast<kt::AppStartFunction>(resolveInApp(kt::kAppStartSymbol));
    ASSERT_NE(start, nullptr);

    kt::FileOpenChannel channel;
    QMainWindow window;
    EXPECT_EQ(start(nullptr, &channel), 1);
    EXPECT_EQ(start(&window, &channel), 0);
    ASSERT_NE(window.centralWidget(), nullptr);
    ASSERT_STREQ(window.centralWidget()->metaObject()->className(), "kt::RootWidget");
    // The library has its own copy of the class, so the widget is not cast through its meta-object.
    EXPECT_EQ(static_cast<kt::RootWidget*>(window.centralWidget())->fileOpenChannel(), &channel);

    QMainWindow withoutHost;
    EXPECT_EQ(start(&withoutHost, nullptr), 0);
}

// An error that escaped one of the host's event handlers goes through the library's
// uncaught-error path (its log line, then the registered crash reporting).
TEST(AppEntry, ErrorsFromTheHostsEventLoopAreReportedAsUncaught)
{
    const auto report = reinterpret_cast<kt::AppReportUncaughtFunction>(resolveInApp(kt::kAppReportUncaughtSymbol));
    ASSERT_NE(report, nullptr);
    const std::exception_ptr error = std::make_exception_ptr(std::runtime_error("handler failed"));
    const std::exception_ptr none;
    const QString written = standardErrorOf([&] {
        report(&error, "QApplication.notify");
        report(&none, "QApplication.notify");
        report(nullptr, "QApplication.notify");
    });
    EXPECT_EQ(written, QStringLiteral("[Uncaught] QApplication.notify: handler failed\n"));
}
