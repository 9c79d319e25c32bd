// The host program: creates the window, loads the application library and hands it the window.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QMainWindow>
#include <QScreen>

#include <cstdio>

namespace {

using AppStart = int (*)(QMainWindow*);

// Candidates for the application library: lib/ beside the executable, then beside it.
QString findAppLibrary()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
        {dir.filePath(QStringLiteral("lib/libApp.so")), dir.filePath(QStringLiteral("libApp.so"))}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrune Timetable"));
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrune Timetable"));
    sizeWindow(window);

    const QString path = findAppLibrary();
    QLibrary library(path);
    if (path.isEmpty() || !library.load()) {
        std::fprintf(stderr, "Cannot load the application library: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    const auto start = reinterpret_cast<AppStart>(library.resolve("kt_app_start"));
    if (!start || start(&window) != 0) {
        std::fprintf(stderr, "The application library did not start.\n");
        return 1;
    }
    window.show();
    return app.exec();
}
