/*
 * Runs whole web exports into the fixture's base folder and checks the bundle on disk, the
 * progress events and the result. Each test adjusts a config or the school, passes it to run, and
 * reads the ExportRun that comes back; some also pass their own viewer files, a cancellation token
 * or a listener. The tests hold the export to one rule about the disk: a successful run replaces
 * an earlier bundle whole, and a failed or cancelled one leaves the base folder as it was.
 */
#include "kt01/export/web/export_orchestrator.h"

#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/export/export_failure.h"
#include "kt01/export/web/bundle_folder.h"
#include "kt01/export/web/web_export_fixture.h"
#include "kt01/services/localization/message_lookup.h"
#include "support/console_capture.h"
#include "support/file_bytes.h"

namespace kt::test {
namespace {

// The result's errorMessage embeds the error's own text behind "Export failed: ", so each file
// system failure starts with these words.
const QString kFailurePrefix = QStringLiteral("Export failed: ExportError(ExportErrorType.fileSystem): ");

QString goldenFolder()
{
    // KT_TEST_FIXTURES has to be a string literal, because it is joined with the path at compile
    // time.
    return QStringLiteral(KT_TEST_FIXTURES "/export/web");
}

// The data files of a bundle, relative to it, sorted.
QStringList dataFiles(const QString& bundle)
{
    QStringList files;
    QDirIterator it(bundle, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(bundle).relativeFilePath(it.next());
    // QDirIterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

class WebExport : public WebExportFixture { };

// The golden files hold "@EXPORT_DATE@" where the export's date goes. KT_UPDATE_GOLDEN=1 writes
// them from the export instead of comparing (look at the difference before committing it).
TEST_F(WebExport, DataFilesMatchTheGoldenFiles)
{
    const ExportRun done = run(config());
    ASSERT_TRUE(done.result.success) << done.result.errorMessage.value_or(QString()).toStdString();
    const QStringList files = dataFiles(bundle());
    // Comparing the full list catches an extra file as well as a missing one, which the loop below
    // could not notice.
    EXPECT_EQ(files,
        QStringList(
            {"manifest.json", "timecollections/tc_0.json", "timecollections/tc_1.json", "timetables/tt_prof_1.json",
                "timetables/tt_sg_1.json", "timetables/tt_sg_2.json", "timetables/tt_sg_3.json"}));
    // The date is searched for as bytes in the written JSON, so the clock must still give the
    // instant the export used.
    const QByteArray date = clock.now().toIso().toUtf8();
    for (const QString& file : files) {
        // The golden files lie flat in one folder: timetables/tt_sg_1.json is kept as
        // timetables_tt_sg_1.json.
        const QString golden = QDir(goldenFolder()).filePath(QString(file).replace(QLatin1Char('/'), QLatin1Char('_')));
        QByteArray actual = fileBytes(QDir(bundle()).filePath(file));
        // An unset or non-numeric variable reads as 0, so only the number 1 overwrites the golden
        // files. Updating puts the placeholder in place of the date, and the comparison below does
        // the reverse.
        if (qEnvironmentVariableIntValue("KT_UPDATE_GOLDEN") == 1) {
            writeFileBytes(golden, actual.replace(date, "@EXPORT_DATE@"));
            continue;
        }
        EXPECT_EQ(actual.toStdString(), fileBytes(golden).replace("@EXPORT_DATE@", date).toStdString())
            << file.toStdString();
    }
}

// The viewer's words travel in the manifest: those of the run's settings, not English ones.
TEST_F(WebExport, ManifestCarriesTheViewerWordsOfTheRun)
{
    ExportConfig german = config();
    german.labels = ViewerLabels::fromCatalogue(*lookupS(QLocale(QStringLiteral("de"))));
    // Keeps the test meaningful: were the German labels equal to the default ones, the comparison
    // with the manifest would prove nothing about the run's settings.
    ASSERT_NE(german.labels, ViewerLabels());
    ASSERT_TRUE(run(german).result.success);
    const Json manifest =
        Json::parse(fileBytes(QDir(bundle()).filePath(QStringLiteral("manifest.json"))).toStdString());
    EXPECT_EQ(manifest["labels"], german.labels.toJson());
    // Literal words as well, since the comparison above takes both sides from the same labels
    // object.
    EXPECT_EQ(manifest["labels"]["dayNames"][0], "Montag");
    EXPECT_EQ(manifest["labels"]["language"], "de");
}

// The run's steps and its refusal of a folder reach the user in the interface's language.
TEST_F(WebExport, StepsAndAFolderRefusalSpeakTheLanguageOfTheRun)
{
    const auto de = lookupS(QLocale(QStringLiteral("de")));
    ExportConfig german = config(QStringLiteral("Timetable"), {ExportType::studentGroups});
    german.progressTexts = BundleProgressTexts::fromCatalogue(*de);
    const ExportRun done = run(german);
    ASSERT_TRUE(done.result.success);
    const QStringList lines = done.messages();
    EXPECT_EQ(lines.first(), de->exportStartingProgress());
    EXPECT_TRUE(lines.contains(QStringLiteral("ESO1: 1A exportiert"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Export abgeschlossen"));
    EXPECT_EQ(lines.filter(QStringLiteral("Generating")), QStringList());

    // Even an empty folder is refused when no export wrote it.
    QDir(base.path()).mkpath(QStringLiteral("Eigene Dateien"));
    german.folderName = QStringLiteral("Eigene Dateien");
    const ExportRun refused = run(german);
    ASSERT_FALSE(refused.result.success);
    EXPECT_EQ(refused.messages().last(), QStringLiteral("Export fehlgeschlagen"));
    // The user's message is built from the error and the catalogue, with the folder's full path in
    // it, and not from the result's errorMessage.
    EXPECT_EQ(exportFailureMessage(*de, refused.result.error), de->exportFolderNotAnExport(bundle(german.folderName)));
}

TEST_F(WebExport, BundleHoldsTheViewerLogoAndMarker)
{
    const ExportRun done = run(config());
    ASSERT_TRUE(done.result.success);
    EXPECT_EQ(done.result.outputPath, bundle());
    // Items are timetables: one teacher and three groups, the four tt_ files of the golden list.
    EXPECT_EQ(done.result.itemCount, 4);
    EXPECT_FALSE(done.result.errorMessage.has_value());
    // The viewer's files must arrive byte for byte as they are in the application's resources.
    for (const QString& file : TemplateCopier::getTemplateFiles())
        EXPECT_EQ(fileBytes(QDir(bundle()).filePath(file)), fileBytes(QStringLiteral(":/assets/html_export/") + file))
            << file.toStdString();
    EXPECT_EQ(fileBytes(QDir(bundle()).filePath(QStringLiteral("logo.png"))),
        fileBytes(QStringLiteral(":/assets/media/logo_transparent.png")));
    EXPECT_TRUE(QFile::exists(QDir(bundle()).filePath(QString::fromLatin1(BundleFolder::kMarkerFile))));
    // The bundle is the sole entry, so nothing the run needed on the way stays beside it.
    EXPECT_EQ(baseEntries(), QStringList{QStringLiteral("Timetable")});
}

TEST_F(WebExport, ProgressRunsFromZeroToOneBeforeTheResult)
{
    const ExportRun done = run(config(QStringLiteral("Timetable"), {ExportType::studentGroups}));
    ASSERT_TRUE(done.result.success);
    // Writing the data files reports each file written: one step of its own, over 0.7 to 0.8.
    QStringList steps;
    std::vector<double> fractions;
    for (const ExportProgress& event : done.events) {
        // Folds repeated reports of the data files into one step. A repeat of another message
        // still adds a step and so fails the comparison of the step list.
        if (!steps.isEmpty() && steps.last() == event.message
            && event.message == QLatin1String("Writing the data files...")) {
            // Repeats are not pushed, so back() remains the step's first fraction. Each report is
            // checked against that one and not against the report before it.
            EXPECT_GE(event.progress, fractions.back());
            EXPECT_LE(event.progress, 0.8);
            continue;
        }
        steps << event.message;
        fractions.push_back(event.progress);
    }
    EXPECT_EQ(steps,
        QStringList({"Starting export...", "Created the export folder", "Copied the viewer's files",
            "Reading the timetables...", "Adding the school's logo...", "Checking the export's data...",
            "Writing the data files...", "Exported No Course: Guests", "Exported ESO1: 1A", "Exported ESO2: 2B",
            "Export finished"}));
    // The manifest, two time grids and three timetables.
    EXPECT_EQ(done.events.size(), steps.size() + 6);
    // The three groups report 0.8 + 0.1 * i / 3 with i from 0, which gives 0.8, about 0.833 and
    // about 0.867. The closing step then goes straight to 1.0.
    const std::vector<double> expected = {0.0, 0.1, 0.2, 0.3, 0.5, 0.6, 0.7, 0.8, 0.8 + 0.1 / 3, 0.8 + 0.2 / 3, 1.0};
    // Has to stop the test on a mismatch, because the loop indexes fractions by the size of
    // expected.
    ASSERT_EQ(fractions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(fractions[i], expected[i]) << i;
    // The progress must have ended by the time the run is over, with no event trailing behind.
    EXPECT_TRUE(done.closed);
    EXPECT_FALSE(done.eventAfterClose);
}

TEST_F(WebExport, FolderNameMustBeOneSafeComponent)
{
    // A backslash is an ordinary file name character outside Windows, yet it is refused like the
    // slash. An empty name, the two dot names and a control character are refused as well.
    for (const QString& name : {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"), QString(),
             QStringLiteral("a\\b"), QStringLiteral("tab\there")}) {
        const ExportRun done = run(config(name));
        EXPECT_FALSE(done.result.success);
        EXPECT_TRUE(done.result.errorMessage->startsWith(kFailurePrefix + QStringLiteral("The folder name \"") + name))
            << done.result.errorMessage->toStdString();
        EXPECT_TRUE(done.result.error) << "the error itself, for the dialog's own words";
        EXPECT_FALSE(done.result.outputPath.has_value());
        // The refusal comes before the folder step, so nothing has been created that would need
        // removing.
        EXPECT_EQ(done.messages(), QStringList({"Starting export...", "Export failed"}));
        EXPECT_TRUE(baseEntries().isEmpty()) << baseEntries().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(WebExport, EarlierBundleIsReplacedWhole)
{
    ASSERT_TRUE(run(config()).result.success);
    // A file the export does not know shows whether the old folder is replaced or merely written
    // over.
    writeFileBytes(QDir(bundle()).filePath(QStringLiteral("notes.txt")), "added by hand");
    // The second run leaves the teachers out, so the first run's teacher file must go too: seven
    // data files become six.
    const ExportRun again = run(config(QStringLiteral("Timetable"), {ExportType::studentGroups}));
    ASSERT_TRUE(again.result.success) << again.result.errorMessage.value_or(QString()).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(bundle()).filePath(QStringLiteral("notes.txt"))));
    EXPECT_FALSE(dataFiles(bundle()).contains(QStringLiteral("timetables/tt_prof_1.json")));
    EXPECT_EQ(dataFiles(bundle()).size(), 6);
    EXPECT_EQ(baseEntries(), QStringList{QStringLiteral("Timetable")});
}

TEST_F(WebExport, FolderNotWrittenByAnExportIsRefusedAndKept)
{
    QDir(base.path()).mkpath(QStringLiteral("Timetable/photos"));
    writeFileBytes(QDir(bundle()).filePath(QStringLiteral("keep.txt")), "mine");
    // A plain file under the bundle's name is refused like a foreign folder, with the same
    // message.
    writeFileBytes(QDir(base.path()).filePath(QStringLiteral("plain file")), "mine too");
    for (const QString& name : {QStringLiteral("Timetable"), QStringLiteral("plain file")}) {
        const ExportRun done = run(config(name));
        EXPECT_FALSE(done.result.success);
        EXPECT_EQ(done.result.errorMessage,
            kFailurePrefix + QStringLiteral("The folder \"") + bundle(name)
                + QStringLiteral("\" already exists and was not written by a timetable export; choose another folder "
                                 "name. Nothing in it was changed."));
    }
    // The refusal must leave everything in place: the file's bytes, the subfolder and the plain
    // file.
    EXPECT_EQ(fileBytes(QDir(bundle()).filePath(QStringLiteral("keep.txt"))), "mine");
    EXPECT_TRUE(QFileInfo(QDir(bundle()).filePath(QStringLiteral("photos"))).isDir());
    EXPECT_EQ(fileBytes(bundle(QStringLiteral("plain file"))), "mine too");
    EXPECT_EQ(baseEntries(), QStringList({QStringLiteral("Timetable"), QStringLiteral("plain file")}));
}

TEST_F(WebExport, FailingStepLeavesNoFolderAndKeepsTheEarlierBundle)
{
    ASSERT_TRUE(run(config()).result.success);
    // Kept to prove below that the earlier bundle is still the old one and was not rewritten by
    // the failing run.
    const QByteArray earlierManifest = fileBytes(QDir(bundle()).filePath(QStringLiteral("manifest.json")));
    // A viewer without its page: index.html cannot be written.
    QTemporaryDir viewer;
    for (const QString& file : {QStringLiteral("js/viewer.js"), QStringLiteral("css/styles.css")}) {
        QDir(viewer.path()).mkpath(QFileInfo(file).path());
        writeFileBytes(QDir(viewer.path()).filePath(file), "x");
    }
    // One name has an earlier bundle to keep, the other has none, so after both failures the base
    // folder must still hold "Timetable" alone.
    for (const QString& folderName : {QStringLiteral("Timetable"), QStringLiteral("Fresh")}) {
        const ExportRun done = run(config(folderName), TemplateCopier(viewer.path()));
        EXPECT_FALSE(done.result.success);
        EXPECT_TRUE(done.result.errorMessage->startsWith(kFailurePrefix
            + QStringLiteral("Failed to copy templates: ExportError(ExportErrorType.fileSystem): Failed "
                             "to copy file index.html: ")))
            << done.result.errorMessage->toStdString();
        EXPECT_EQ(done.result.itemCount, 0);
        // The run fails after its folder was created, so there is work on disk that it has to
        // remove.
        EXPECT_EQ(done.messages(), QStringList({"Starting export...", "Created the export folder", "Export failed"}));
    }
    EXPECT_EQ(fileBytes(QDir(bundle()).filePath(QStringLiteral("manifest.json"))), earlierManifest);
    EXPECT_EQ(baseEntries(), QStringList{QStringLiteral("Timetable")});
}

TEST_F(WebExport, CancelledRunRemovesItsWorkAndSaysSo)
{
    CancellationToken token;
    const ExportRun done = run(config(), TemplateCopier(), token, [&](const ExportProgress& event) {
        // Cancels from inside the run once the folder exists, so that there is something to clean
        // up. The checks leave open whether the viewer's files are still copied, but the
        // timetables must not be read any more.
        if (event.message == QStringLiteral("Created the export folder"))
            token.cancel();
    });
    EXPECT_FALSE(done.result.success);
    EXPECT_TRUE(done.result.cancelled);
    EXPECT_FALSE(done.result.error) << "a cancellation is no error";
    EXPECT_EQ(done.result.errorMessage, QStringLiteral("Export cancelled"));
    EXPECT_EQ(done.messages().last(), QStringLiteral("Export cancelled"));
    EXPECT_FALSE(done.messages().contains(QStringLiteral("Reading the timetables...")));
    EXPECT_TRUE(baseEntries().isEmpty());

    // The token stays cancelled, so a second run with it stops right after its first step and
    // never creates a folder.
    const ExportRun early = run(config(), TemplateCopier(), token);
    EXPECT_TRUE(early.result.cancelled);
    EXPECT_EQ(early.messages(), QStringList({"Starting export...", "Export cancelled"}));
    EXPECT_TRUE(baseEntries().isEmpty());
}

// An unnamed school's bundle carries the title the school tree shows for it.
TEST_F(WebExport, AnUnnamedSchoolIsTitledAsTheTreeShowsIt)
{
    s.school().setName(QString());
    ExportConfig german = config();
    // The title travels in the run's config; the school itself stays unnamed.
    german.untitledSchool = QStringLiteral("Neuer Stundenplan");
    const ExportRun done = run(german);
    ASSERT_TRUE(done.result.success) << done.result.errorMessage.value_or(QString()).toStdString();
    const Json manifest =
        Json::parse(fileBytes(QDir(bundle()).filePath(QStringLiteral("manifest.json"))).toStdString());
    EXPECT_EQ(manifest["schoolName"], "Neuer Stundenplan");
}

TEST_F(WebExport, SevenProblemsListThreeAndCountTheRest)
{
    // Neither a name nor a title for an unnamed school: the manifest's own check speaks.
    s.school().setName(QString());
    for (StudentGroup* group : {s.group1A, s.guests}) {
        for (Session* session : group->getSessions()) {
            // Unplaced sessions are left alone. Day 9 lies outside the 0 to 6 that the validator
            // accepts, while the hour is kept so that the day is the part that is wrong.
            if (session->isScheduled())
                session->setLocation(9, session->getHour());
        }
    }
    ExportConfig untitled = config(QStringLiteral("Timetable"), {ExportType::studentGroups});
    // Both sources of a title are now empty, which adds the manifest's problem to those of the
    // sessions.
    untitled.untitledSchool.clear();
    const ExportRun done = run(untitled);
    EXPECT_FALSE(done.result.success);
    // The first three of the seven problems are printed in the order found, and the remaining 7 -
    // 3 = 4 are only counted.
    EXPECT_EQ(done.result.errorMessage,
        QStringLiteral("Export validation failed (7 errors):\nManifest schoolName is empty\n"
                       "Session in timetable \"No Course: Guests\" has invalid dayOfWeek: 9\n"
                       "Session in timetable \"No Course: Guests\" has invalid dayOfWeek: 9\n... and 4 more errors"));
    // Unlike the file system failures above, a failed check sends no closing "Export failed" step:
    // the check itself is the last event.
    EXPECT_EQ(done.messages().last(), QStringLiteral("Checking the export's data..."));
    EXPECT_TRUE(baseEntries().isEmpty());
}

struct LogoCase {
    const char* name;
    const char* storedAs;  // the school's logo file in the logo folder; null for none
    const char* imageFormat;  // what the file holds; null for text that is no image
    const char* expected;  // the bundle's logo file; null for none
};

// WebExportFixture already is a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class WebExportLogo : public WebExportFixture, public testing::WithParamInterface<LogoCase> { };

TEST_P(WebExportLogo, CopiesTheLogoItCanShow)
{
    const LogoCase& c = GetParam();
    // Stays empty when the case stores no logo, which below means that the built-in one is
    // expected.
    QByteArray source;
    if (c.storedAs) {
        const QString path = QDir(logoFolder.path()).filePath(QString::fromLatin1(c.storedAs));
        if (c.imageFormat) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            // The format is passed explicitly, so the content need not match the file's extension.
            ASSERT_TRUE(image.save(path, c.imageFormat));
        } else {
            writeFileBytes(path, "not an image");
        }
        source = fileBytes(path);
        s.school().setLogoPath(QString::fromLatin1(c.storedAs));
    }
    ConsoleCapture console;
    const ExportRun done = run(config());
    ASSERT_TRUE(done.result.success);
    const Json manifest =
        Json::parse(fileBytes(QDir(bundle()).filePath(QStringLiteral("manifest.json"))).toStdString());
    // The pattern takes any extension, so a logo copied under an unexpected name would show up.
    const QStringList logos = QDir(bundle()).entryList({QStringLiteral("logo.*")}, QDir::Files);
    // A stored logo that cannot be shown does not fail the export and is not replaced by the
    // built-in one: the manifest says null and the bundle has no logo file.
    if (!c.expected) {
        EXPECT_TRUE(manifest["branding"]["logoFile"].is_null());
        EXPECT_TRUE(logos.isEmpty());
        return;
    }
    EXPECT_EQ(manifest["branding"]["logoFile"], c.expected);
    EXPECT_EQ(logos, QStringList{QString::fromLatin1(c.expected)});
    const QByteArray expectedBytes =
        source.isEmpty() ? fileBytes(QStringLiteral(":/assets/media/logo_transparent.png")) : source;
    EXPECT_EQ(fileBytes(QDir(bundle()).filePath(QString::fromLatin1(c.expected))), expectedBytes);
}

// Extension and content both count. The .gif is turned down although it holds a valid PNG, and the
// .png because it holds plain text. An accepted "crest.JPEG" is copied unchanged but named
// logo.jpg.
INSTANTIATE_TEST_SUITE_P(Cases, WebExportLogo,
    testing::Values(LogoCase{"NoLogo", nullptr, nullptr, "logo.png"},
        LogoCase{"UpperCaseJpeg", "crest.JPEG", "JPEG", "logo.jpg"}, LogoCase{"Png", "crest.png", "PNG", "logo.png"},
        LogoCase{"Gif", "crest.gif", "PNG", nullptr}, LogoCase{"NotAnImage", "crest.png", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A path to a file that does not exist is treated like no logo at all, in contrast to an existing
// file that cannot be shown.
TEST_F(WebExport, MissingLogoFileFallsBackToTheBuiltInLogo)
{
    s.school().setLogoPath(QStringLiteral("gone.png"));
    const ExportRun done = run(config());
    ASSERT_TRUE(done.result.success);
    EXPECT_EQ(fileBytes(QDir(bundle()).filePath(QStringLiteral("logo.png"))),
        fileBytes(QStringLiteral(":/assets/media/logo_transparent.png")));
}

}  // namespace
}  // namespace kt::test
