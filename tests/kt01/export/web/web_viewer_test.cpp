#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "kt01/export/web/static_http_server.h"
#include "kt01/export/web/web_export_fixture.h"
#include "kt01/ui/support/screenshot.h"
#include "support/file_bytes.h"

namespace kt::test {
namespace {

// The viewer shows names and colours taken from imported files: nothing of them may reach the
// page as markup or script, and the page fetches nothing from elsewhere.
TEST(WebViewerFiles, WriteOnlyTextAndLoadNothingFromElsewhere)
{
    const QString script = QString::fromUtf8(fileBytes(QStringLiteral(":/assets/html_export/js/viewer.js")));
    ASSERT_TRUE(script.contains(QStringLiteral("textContent")));
    for (const char* markupSink : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write", "eval(",
             "new Function", "srcdoc", "setAttribute('style'", "cssText"})
        EXPECT_FALSE(script.contains(QString::fromLatin1(markupSink))) << markupSink;
    for (const QString& file : TemplateCopier::getTemplateFiles()) {
        if (file.endsWith(QLatin1String(".ico")))
            continue;
        const QString text = QString::fromUtf8(fileBytes(QStringLiteral(":/assets/html_export/") + file));
        EXPECT_FALSE(text.contains(QStringLiteral("http://")) || text.contains(QStringLiteral("https://")))
            << file.toStdString();
    }
}

// Runs the browser to its end while the event loop keeps serving the bundle; its output.
QByteArray runBrowser(const QString& browser, QStringList arguments)
{
    QTemporaryDir profile;
    arguments =
        QStringList({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--hide-scrollbars"), QStringLiteral("--no-first-run"),
            QStringLiteral("--virtual-time-budget=10000"), QStringLiteral("--user-data-dir=") + profile.path()})
        + arguments;
    QProcess process;
    process.setProgram(browser);
    process.setArguments(arguments);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(90'000, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the browser did not finish";
    }
    return process.readAllStandardOutput();
}

bool holdsColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        }
    }
    return false;
}

class WebViewerInBrowser : public WebExportFixture { };

TEST_F(WebViewerInBrowser, ShowsTheItemsAColouredGridAndNamesAsText)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the viewer is not rendered here (the golden data files and the "
                        "static check of the viewer still run)";
    const Professor* hostile = s.builder.addTeacher(QStringLiteral("<img src=x onerror=alert(1)>"));
    ASSERT_TRUE(run(config()).result.success);
    StaticHttpServer server(bundle());
    ASSERT_TRUE(server.isListening());

    QDir().mkpath(screenshotDir());
    const QString shot = screenshotDir() + QStringLiteral("/web_viewer_group_1A.png");
    QFile::remove(shot);
    runBrowser(browser,
        {QStringLiteral("--window-size=1400,900"), QStringLiteral("--screenshot=") + shot,
            server.url(QStringLiteral("index.html#sg_") + QString::number(s.group1A->id))});
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << shot.toStdString();
    EXPECT_TRUE(holdsColour(image, qRgb(0xAA, 0xBB, 0xCC))) << "Maths (#abc) is not drawn";
    EXPECT_TRUE(holdsColour(image, qRgb(0x19, 0x76, 0xD2))) << "the top bar is not drawn";

    const QString dom = QString::fromUtf8(runBrowser(browser,
        {QStringLiteral("--dump-dom"), server.url(QStringLiteral("index.html#prof_") + QString::number(hostile->id))}));
    EXPECT_TRUE(dom.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;"))) << dom.toStdString();
    EXPECT_FALSE(dom.contains(QStringLiteral("<img src=\"x\"")) || dom.contains(QStringLiteral("<img src=x")));
    EXPECT_TRUE(dom.contains(QStringLiteral("ESO1: 1A")));
    EXPECT_TRUE(dom.contains(QStringLiteral("src=\"logo.png\"")));
}

}  // namespace
}  // namespace kt::test
