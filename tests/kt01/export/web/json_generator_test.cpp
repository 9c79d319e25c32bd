/*
 * Checks the generator that writes a web bundle's JSON files, from exact encoded bytes to the
 * wording of errors. The write tests drive its asynchronous steps to their end with waitForTask,
 * then look at the files on disk or at the exception that comes out. Failures are provoked in
 * three ways: a plain file in place of the bundle folder, a file-size limit and a full tmpfs.
 * ExportError carries the step's own prefix, and the exception as a whole feeds the sentence shown
 * to the user.
 */
#include "kt01/export/web/json_generator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/export/export_failure.h"
#include "kt01/export/export_models.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/error_message.h"
#include "support/file_bytes.h"
#include "support/refused_writes.h"

namespace kt::test {
namespace {

TEST(JsonGenerator, EncodesWithTwoSpacesAndNonAsciiAsItIs)
{
    const TimetableData timetable{
        QStringLiteral("prof_1"), QStringLiteral("Zoë Núñez"), QStringLiteral("professor"), {}, {}, std::nullopt};
    // The literal is split before "ez" because a hex escape takes every hex digit that follows:
    // unsplit, \xB1 would swallow the "e". The null at the end shows that an unset optional keeps
    // its key.
    EXPECT_EQ(JsonGenerator::encode(timetable.toJson()),
        QByteArray("{\n  \"id\": \"prof_1\",\n  \"name\": \"Zo\xC3\xAB N\xC3\xBA\xC3\xB1"
                   "ez\",\n  \"type\": \"professor\",\n  \"timeCollectionIds\": [],\n  \"sessions\": [],\n"
                   "  \"multiSessionDetails\": null\n}"));
}

TEST(JsonGenerator, WritesEachFileUnderItsFolder)
{
    QTemporaryDir bundle;
    const JsonGenerator generator;
    ManifestData manifest;
    manifest.version = QStringLiteral("1.0");
    // The test creates no subfolders itself, so the steps below must make timecollections and
    // timetables on their own.
    waitForTask(generator.generateManifest(bundle.path(), manifest));
    waitForTask(generator.generateTimeCollections(bundle.path(), {{QStringLiteral("4"), 5, {}}}));
    // The id goes into the file name unchanged behind "tt_": "sg_2" gives tt_sg_2.json, while the
    // collection id "4" above gives tc_4.json.
    waitForTask(generator.generateTimetables(bundle.path(),
        {{QStringLiteral("sg_2"), QStringLiteral("A"), QStringLiteral("studentGroup"), {}, {}, std::nullopt},
            {QStringLiteral("room_3"), QStringLiteral("B"), QStringLiteral("room"), {}, {}, std::nullopt}}));
    const QDir dir(bundle.path());
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("manifest.json"))), JsonGenerator::encode(manifest.toJson()));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("timecollections/tc_4.json"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("timetables/tt_sg_2.json"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("timetables/tt_room_3.json"))));
}

TEST(JsonGenerator, FailuresNameTheFileKind)
{
    QTemporaryDir base;
    // A file where the bundle folder should be: nothing can be written under it.
    const QString blocked = QDir(base.path()).filePath(QStringLiteral("blocked"));
    // Opening for writing is enough to create the file; it stays empty.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const JsonGenerator generator;
    // Each step is started inside the loop's errorMessageOf call, so an error is caught whether it
    // arises on starting or on waiting. The timetables case passes an empty list and must still
    // fail, so the error cannot hinge on a timetable being written.
    const struct {
        std::function<QCoro::Task<>()> step;
        const char* prefix;
    } cases[] = {
        {[&] { return generator.generateManifest(blocked, {}); }, "Failed to generate manifest.json: "},
        {[&] {
             return generator.generateTimeCollections(blocked, {{QStringLiteral("1"), 1, {}}});
         },
            "Failed to generate time collections: "},
        {[&] { return generator.generateTimetables(blocked, {}); }, "Failed to generate timetables: "},
    };
    for (const auto& c : cases) {
        const QString message = errorMessageOf<ExportError>([&] { waitForTask(c.step()); });
        EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.prefix))) << message.toStdString();
        EXPECT_TRUE(message.contains(blocked)) << message.toStdString();
    }
}

// A manifest the disk refuses part way says why, not "Unknown error": past a file-size limit,
// and on a full tmpfs where one can be mounted.
TEST(JsonGenerator, ARefusedManifestNamesTheSystemsReason)
{
    ManifestData manifest;
    // Each S encodes to one byte, so the manifest exceeds 3000 bytes; the test needs that to be
    // more than kRefusedWriteLimit.
    manifest.schoolName = QString(3000, QLatin1Char('S'));
    const JsonGenerator generator;
    const auto refusalOf = [&](const QString& bundle) {
        return errorMessageOf<ExportError>([&] { waitForTask(generator.generateManifest(bundle, manifest)); });
    };
    // What the user reads: the step's error keeps the system's error as its cause.
    const auto sentenceOf = [&](const QString& bundle) {
        try {
            waitForTask(generator.generateManifest(bundle, manifest));
        } catch (...) {
            return exportFailureMessage(*appStrings(), std::current_exception());
        }
        // Reached only if the write succeeded; the empty text then fails the endsWith checks
        // below.
        return QString();
    };
    {
        QTemporaryDir bundle;
        QString message;
        QString sentence;
        {
            // The limit object lives for this block only, so both texts are gathered here and
            // compared after it is gone.
            const FileSizeLimit limited(kRefusedWriteLimit);
            message = refusalOf(bundle.path());
            sentence = sentenceOf(bundle.path());
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to generate manifest.json: ") + systemReason(EFBIG)))
            << message.toStdString();
        EXPECT_TRUE(sentence.endsWith(QStringLiteral(": the file is too large."))) << sentence.toStdString();
    }
    const SmallTmpfs disk;
    // Skipping returns from the test here, after the file-size checks have already run.
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.failure().toStdString() << "); the full disk is skipped";
    ASSERT_TRUE(disk.fill());
    const QString message = refusalOf(disk.path());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to generate manifest.json: ") + systemReason(ENOSPC)))
        << message.toStdString();
    const QString sentence = sentenceOf(disk.path());
    EXPECT_TRUE(sentence.endsWith(QStringLiteral(": the disk is full."))) << sentence.toStdString();
}

}  // namespace
}  // namespace kt::test
