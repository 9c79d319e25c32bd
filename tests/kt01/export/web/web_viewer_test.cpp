#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "kt01/export/shared_lesson_school.h"
#include "kt01/export/web/static_http_server.h"
#include "kt01/export/web/web_export_fixture.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/solver_cpsat/wait_for_task.h"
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

// A bundle exported from a German interface shows German words whatever the browser's language:
// the list's headings, the search field, the day names, the grid's corner, the export line.
TEST_F(WebViewerInBrowser, ABundleFromAGermanInterfaceShowsGermanWords)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the viewer is not run here";
    ExportConfig german = config();
    german.labels = ViewerLabels::fromCatalogue(*lookupS(QLocale(QStringLiteral("de"))));
    ASSERT_TRUE(run(german).result.success);
    StaticHttpServer server(bundle());
    ASSERT_TRUE(server.isListening());
    const QString page = server.url(QStringLiteral("index.html#sg_") + QString::number(s.group1A->id));

    QDir().mkpath(screenshotDir());
    const QString shot = screenshotDir() + QStringLiteral("/web_viewer_german.png");
    QFile::remove(shot);
    runBrowser(browser,
        {QStringLiteral("--lang=en-US"), QStringLiteral("--window-size=1400,900"),
            QStringLiteral("--screenshot=") + shot, page});
    EXPECT_FALSE(QImage(shot).isNull()) << shot.toStdString();

    const QString dom =
        QString::fromUtf8(runBrowser(browser, {QStringLiteral("--lang=en-US"), QStringLiteral("--dump-dom"), page}));
    ASSERT_TRUE(dom.contains(QStringLiteral("ESO1: 1A"))) << dom.toStdString();
    for (const char* word : {"<html lang=\"de\"", "placeholder=\"Stundenplan suchen\"", ">Stundenplan suchen</span>",
             ">Schülergruppen</h2>", ">Lehrkräfte</h2>", ">Zeit</th>", ">Montag</th>", ">Freitag</th>",
             "Exportiert am ", "Schülergruppe · ESO1", ">Vollständige Texte der Einheiten</h3>"})
        EXPECT_TRUE(dom.contains(QString::fromUtf8(word))) << word << "\n" << dom.toStdString();
    for (const char* word :
        {"Find a timetable", "Monday", ">Time<", "Exported ", "Student Group", "Full session texts"})
        EXPECT_FALSE(dom.contains(QString::fromUtf8(word))) << word;
}

// A page beside the viewer that shows it in a frame, clicks the first item and at once the second,
// then copies what the viewer shows into its own body for --dump-dom: the chosen button, the
// title and the grid's text.
const char* const kRacePage = R"(<!DOCTYPE html>
<html><body><iframe id="viewer" src="index.html" width="1200" height="800"></iframe><pre id="result"></pre>
<script>
const frame = document.getElementById('viewer');
function button(doc, id) { return doc.querySelector('button.item[data-id="' + id + '"]'); }
function report() {
  const doc = frame.contentDocument;
  const chosen = doc.querySelector('button.item.selected');
  document.getElementById('result').textContent = 'chosen=' + (chosen ? chosen.dataset.id : '') + '\n'
    + 'title=' + doc.getElementById('timetable-title').textContent + '\n'
    + 'grid=' + doc.getElementById('timetable').textContent.replace(/\s+/g, ' ');
}
function clickBoth() {
  const doc = frame.contentDocument;
  if (!doc || !button(doc, '@FIRST@') || !button(doc, '@SECOND@')) { setTimeout(clickBoth, 50); return; }
  button(doc, '@FIRST@').click();
  button(doc, '@SECOND@').click();
  setTimeout(report, 4000);
}
frame.addEventListener('load', clickBoth);
</script></body></html>
)";

// A quick second click while the first item's timetable is still on its way: when the first answer
// arrives late, the second item's timetable stays, under its own highlight.
TEST_F(WebViewerInBrowser, ASecondQuickClickKeepsItsTimetableWhenTheFirstAnswerComesLate)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the viewer is not run here";
    ASSERT_TRUE(run(config()).result.success);
    const QString first = QStringLiteral("prof_") + QString::number(s.zoe->id);
    const QString second = QStringLiteral("sg_") + QString::number(s.group1A->id);
    QString page = QString::fromUtf8(kRacePage);
    page.replace(QStringLiteral("@FIRST@"), first).replace(QStringLiteral("@SECOND@"), second);
    writeFileBytes(QDir(bundle()).filePath(QStringLiteral("race.html")), page.toUtf8());
    StaticHttpServer server(bundle());
    ASSERT_TRUE(server.isListening());
    server.holdBack(QStringLiteral("timetables/tt_") + first + QStringLiteral(".json"), 1500);

    const QString dom =
        QString::fromUtf8(runBrowser(browser, {QStringLiteral("--dump-dom"), server.url(QStringLiteral("race.html"))}));
    const qsizetype at = dom.indexOf(QStringLiteral("chosen="));
    ASSERT_GE(at, 0) << dom.toStdString();
    const QString result = dom.mid(at, dom.indexOf(QStringLiteral("</pre>"), at) - at);
    EXPECT_TRUE(result.contains(QStringLiteral("chosen=") + second + QLatin1Char('\n'))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("title=ESO1: 1A\n"))) << result.toStdString();
    // Chemistry is taught by the teacher to 2B only: it is no lesson of 1A.
    EXPECT_TRUE(result.contains(QStringLiteral("Maths"))) << result.toStdString();
    EXPECT_FALSE(result.contains(QStringLiteral("Chemistry"))) << result.toStdString();
}

// A page beside the viewer that shows it in a frame and, once the chosen timetable is drawn, says
// whether its heading is wider than the heading's box (the part beyond it cannot be seen).
const char* const kHeadingPage = R"(<!DOCTYPE html>
<html><body><iframe id="viewer" src="index.html#@ITEM@" width="1200" height="800"></iframe><pre id="result"></pre>
<script>
const frame = document.getElementById('viewer');
function report() {
  const doc = frame.contentDocument;
  const title = doc.getElementById('timetable-title');
  if (!title || !title.textContent) { setTimeout(report, 50); return; }
  document.getElementById('result').textContent = 'length=' + title.textContent.length
    + ' overflow=' + (title.scrollWidth > title.clientWidth) + ' end';
}
frame.addEventListener('load', () => setTimeout(report, 500));
</script></body></html>
)";

// A name of 500 characters without a blank wraps in the timetable's heading rather than running
// past the view's edge, and is shown whole.
TEST_F(WebViewerInBrowser, ALongNameWrapsInTheHeading)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the viewer is not run here";
    s.group1A->setName(QStringLiteral("Solid") + QString(495, QLatin1Char('x')));
    ASSERT_TRUE(run(config()).result.success);
    QString page = QString::fromUtf8(kHeadingPage);
    page.replace(QStringLiteral("@ITEM@"), QStringLiteral("sg_") + QString::number(s.group1A->id));
    writeFileBytes(QDir(bundle()).filePath(QStringLiteral("heading.html")), page.toUtf8());
    StaticHttpServer server(bundle());
    ASSERT_TRUE(server.isListening());

    const QString dom = QString::fromUtf8(
        runBrowser(browser, {QStringLiteral("--dump-dom"), server.url(QStringLiteral("heading.html"))}));
    // The heading is "ESO1: " and the group's name.
    EXPECT_TRUE(dom.contains(QStringLiteral("length=506 overflow=false end"))) << dom.toStdString();
}

// A shared lesson prints its lines in the order of the other exports (subject, groups, teachers,
// rooms), and a group's page names the other groups that share it, as its data says.
TEST(WebViewerLines, ACellFollowsItsDataInTheOrderOfEveryExport)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the viewer is not run here";
    SharedLessonSchool s;
    const QTemporaryDir folder;
    const QTemporaryDir logos;
    ExportOrchestrator orchestrator(TemplateCopier(), LogoCopier(LogoStore(logos.path())));
    const ExportResult exported = waitForTask(orchestrator.exportBundle(
        ExportConfig{{ExportType::studentGroups, ExportType::professors}, folder.path(), QStringLiteral("bundle")},
        s.school()));
    ASSERT_TRUE(exported.success);
    StaticHttpServer server(QDir(folder.path()).filePath(QStringLiteral("bundle")));
    ASSERT_TRUE(server.isListening());
    const auto cellOf = [&](const QString& item) {
        return QString::fromUtf8(
            runBrowser(browser, {QStringLiteral("--dump-dom"), server.url(QStringLiteral("index.html#") + item)}));
    };
    const auto lines = [](std::initializer_list<const char*> texts) {
        QString html;
        for (const char* text : texts) {
            html += (html.isEmpty() ? QStringLiteral(R"(<span class="session-lecture">)")
                                    : QStringLiteral(R"(<span class="session-line">)"))
                + QString::fromUtf8(text) + QStringLiteral("</span>");
        }
        return html;
    };
    const QString group = cellOf(QStringLiteral("sg_") + QString::number(s.group9a->id));
    EXPECT_TRUE(group.contains(lines({"PE", "8", "Bruno, Chen", "Gym"}))) << group.toStdString();
    const QString teacher = cellOf(QStringLiteral("prof_") + QString::number(s.bruno->id));
    EXPECT_TRUE(teacher.contains(lines({"PE", "8, 9a", "Chen", "Gym"}))) << teacher.toStdString();
}

}  // namespace
}  // namespace kt::test
