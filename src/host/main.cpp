// The host program: creates the application and the window, settles which launch is the running
// instance, opens the file-open channel, loads the application library and hands it both.
#include <QDir>
#include <QMainWindow>
#include <QScreen>

#include "channel/file_open_channel.h"
#include "host/app_delegate.h"
#include "host/app_library.h"
#include "host/document_paths.h"
#include "host/host_application.h"
#include "host/host_log.h"
#include "host/huge_page_heap.h"
#include "host/runtime_folder.h"
#include "host/single_instance.h"
#include "kt_version.h"

namespace {

void sizeWindow(QMainWindow& window)
{
    window.setMinimumSize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size(std::max(800, area.width() * 8 / 10), std::max(600, area.height() * 8 / 10));
        window.resize(size);
        window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    kt::restartWithHugePageHeap(argv);
    kt::HostApplication app(argc, argv);
    kt::HostApplication::setApplicationName(QStringLiteral("Kestrune Timetable"));
    kt::HostApplication::setOrganizationName(QStringLiteral("Kestrune"));
    kt::HostApplication::setApplicationVersion(QString::fromLatin1(kt::build::kVersion));
    const QStringList documents = kt::absoluteArguments(app.arguments().mid(1), QDir::currentPath());

    // A later launch hands its documents to the running instance and ends. Without a folder
    // private to the user there is no running instance to find: this launch runs on its own.
    const kt::RuntimeFolder runtime = kt::privateRuntimeFolder();
    if (!runtime.problem.isEmpty())
        kt::hostLog(runtime.path.isEmpty()
                ? QStringLiteral("no private runtime folder, running on its own: ") + runtime.problem
                : QStringLiteral("running instance folder %1 (%2)").arg(runtime.path, runtime.problem));
    kt::SingleInstance instance(runtime.path);
    const bool first = runtime.path.isEmpty() || instance.claim();
    if (!first) {
        if (kt::SingleInstance::sendToRunningInstance(runtime.path, documents)) {
            kt::hostLog(QStringLiteral("handed to the running instance: ") + kt::formatPathList(documents));
            return 0;
        }
        kt::hostLog(QStringLiteral("the running instance did not answer; starting on its own"));
    }

    kt::FileOpenChannel channel;  // outlives the window and everything the library builds in it
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrune Timetable"));
    sizeWindow(window);

    kt::AppDelegate delegate(kt::dialogFilePicker(&window));
    if (!documents.isEmpty())
        delegate.openFiles(documents);  // queued until the library asks for them
    delegate.applicationDidFinishLaunching(&channel);
    if (first && instance.listen()) {
        QObject::connect(&instance, &kt::SingleInstance::filesReceived, &delegate, [&](const QStringList& paths) {
            delegate.openFiles(paths);
            window.raise();
            window.activateWindow();
        });
    }

    kt::AppLibrary library;
    if (!library.load(QCoreApplication::applicationDirPath())) {
        kt::hostLog(QStringLiteral("cannot load the application library: ") + library.errorString());
        return 1;
    }
    if (const kt::AppReportUncaughtFunction report = library.reportUncaught()) {
        app.setErrorReporter([report](std::exception_ptr error, const char* context) { report(&error, context); });
    }
    if (library.start()(&window, &channel) != 0) {
        kt::hostLog(QStringLiteral("the application library did not start"));
        return 1;
    }
    window.show();
    return kt::HostApplication::exec();
}
