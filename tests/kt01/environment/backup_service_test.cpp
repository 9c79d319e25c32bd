/*
 * Exercises the backup file kept beside a document, first through BackupService alone and then
 * through a DataEnvironment that owns one. Json goes into performBackup, lands in school.ktt.bak
 * and comes back through restoreBackup, which gives an empty result when there is no file and
 * throws when the file cannot be accepted. Timed behaviour runs on a ManualClock that ScopedClock
 * installs, so a delay passes when a test advances it and no test waits in real time. Failures
 * that are logged are read back from the captured console.
 */
#include "kt01/environment/backup_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <functional>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/document_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class BackupServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ManualClock clock;
    // Declared after the clock it refers to and before the service, so the manual clock is in
    // place when the service is built. Destruction runs in reverse, so the service goes while the
    // clock and the folder still exist.
    ScopedClock useClock{clock};
    test::ConsoleCapture console;
    BackupService service{dir.filePath("school.ktt")};
};

TEST_F(BackupServiceTest, WritesTheEnvelopeWithItsTimeAndReadsItBack)
{
    EXPECT_EQ(service.backupFilePath(), dir.filePath("school.ktt.bak"));
    EXPECT_FALSE(service.checkForBackup());
    EXPECT_FALSE(service.restoreBackup());
    // The é makes the round trip cover text outside ASCII, both in the file and in the value read
    // back.
    service.performBackup(Json{{"metadata", {{"fileName", "school.ktt"}}}, {"school", {{"name", "Lycée"}}}});
    ASSERT_TRUE(service.checkForBackup());
    EXPECT_TRUE(console.contains("BackupService: backup saved → " + service.backupFilePath()));
    // Dereferencing the result relies on the ASSERT above: without a backup file the optional is
    // empty, as the earlier restoreBackup call showed.
    const Json restored = *service.restoreBackup();
    std::vector<std::string> keys;
    for (const auto& item : restored.items())
        keys.push_back(item.key());
    // Keys come back in the order they were inserted, with the timestamp appended last. A Json
    // type that sorted its keys would put backupTimestamp first and fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"metadata", "school", "backupTimestamp"}));
    EXPECT_EQ(restored["school"]["name"], "Lycée");
    // Comparing with the current time works because nothing has advanced the manual clock since
    // the backup was written.
    EXPECT_EQ(restored["backupTimestamp"], toUtf8(clock.now().toIso()));
    // Nothing but the backup itself is left in the folder (the write went through a temporary file).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"school.ktt.bak"});

    service.discardBackup();
    EXPECT_FALSE(service.checkForBackup());
    EXPECT_TRUE(console.contains("BackupService: backup discarded"));
    service.discardBackup();  // no file: nothing to do
}

TEST_F(BackupServiceTest, AFailedWriteIsOnlyLogged)
{
    // The folder "missing" is not created, so the write cannot succeed. The call must return
    // normally, since an exception escaping performBackup would fail the test.
    BackupService nowhere(dir.filePath("missing/school.ktt"));
    nowhere.performBackup(Json{{"school", Json::object()}});
    EXPECT_TRUE(console.contains("BackupService: backup write failed — "));
    EXPECT_FALSE(nowhere.checkForBackup());
}

TEST_F(BackupServiceTest, ADamagedBackupRaisesWhenRestored)
{
    // A file that exists but stops in the middle of a value differs from an absent one:
    // restoreBackup throws instead of returning empty. Closing it first makes sure the bytes are
    // on disk before the service reads them.
    QFile file(service.backupFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"school\": ");
    file.close();
    EXPECT_THROW(service.restoreBackup(), FormatException);
    EXPECT_TRUE(console.contains("BackupService: restore failed — "));
}

TEST_F(BackupServiceTest, AHostileBackupIsRefusedUnderTheDocumentsLimits)
{
    struct Case {
        const char* label;
        std::function<void(QFile&)> write;
        QString refusal;
    };
    // Inputs that just pass a limit. The first opens 2 objects and 65 arrays, 67 levels against
    // 64. The second writes one 0 and then kMaxValues times ",0", which is one number more than
    // permitted even if the containers are not counted. The third is a single byte over
    // kMaxDocumentBytes; the message still reads 256 MB on both sides because the extra byte
    // disappears in the rounding.
    const Case cases[] = {
        {"nested too deeply",
            [](QFile& file) {
                file.write(R"({"school":{"extra":)" + QByteArray(65, '[') + QByteArray(65, ']') + "}}");
            },
            QStringLiteral("Document is nested too deeply (max 64 levels).")},
        {"too many values",
            [](QFile& file) {
                file.write(R"({"school":{"x":[0)" + QByteArray(",0").repeated(DocumentValidator::kMaxValues) + "]}}");
            },
            QStringLiteral("Document holds too many values (max 10000000).")},
        {"too large", [](QFile& file) { file.resize(DocumentFile::kMaxDocumentBytes + 1); },  // sparse: no disk used
            QStringLiteral("The file is too large to open: 256 MB (at most 256 MB).")},
    };
    for (const Case& c : cases) {
        {
            // The inner block closes the file before restoreBackup opens it. Truncating matters
            // because the cases share one path, and remains of a longer earlier file would change
            // what is tested.
            QFile file(service.backupFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            c.write(file);
        }
        try {
            service.restoreBackup();
            // Reached when restoreBackup returns normally, which would mean that the input was
            // accepted.
            ADD_FAILURE() << c.label << ": restored";
        } catch (const KTException& error) {
            EXPECT_EQ(error.message(), c.refusal) << c.label;
        }
        EXPECT_TRUE(console.contains(QStringLiteral("BackupService: restore failed — "))) << c.label;
        EXPECT_TRUE(console.contains(c.refusal)) << c.label;
    }
}

// The callbacks add different amounts, so the total tells which one ran: 1 for the first, 10 for
// the second, 11 for both.
TEST_F(BackupServiceTest, EachScheduleReplacesThePendingOne)
{
    int runs = 0;
    service.scheduleAutoSave([&] { ++runs; });
    clock.advance(std::chrono::seconds(200));
    service.scheduleAutoSave([&] { runs += 10; });
    // Now 499 s after the first schedule and 299 s after the second. The first would have fired at
    // 300 s had it still been pending; one more second completes the delay of the second.
    clock.advance(std::chrono::seconds(299));
    EXPECT_EQ(runs, 0);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(runs, 10);
    service.scheduleAutoSave([&] { ++runs; });
    // Disposing drops the pending callback. The 600 s that follow are twice the delay, so a
    // surviving timer would have raised the total to 11.
    service.dispose();
    clock.advance(std::chrono::seconds(600));
    EXPECT_EQ(runs, 10);
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

// Has no service of its own: a test builds its DataEnvironment on a path in the temporary folder
// and reaches the service through backup().
class DocumentBackupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ManualClock clock;
    ScopedClock useClock{clock};
    test::ConsoleCapture console;
};

TEST_F(DocumentBackupTest, ADocumentBacksUpItsEnvelopeUnlessSavingOrDisposed)
{
    DataEnvironment document(dir.filePath("school.ktt"), std::make_unique<School>(QStringLiteral("Lycée")));
    QCoro::waitFor(document.doBackup());
    ASSERT_TRUE(document.checkForBackup());
    const Json backup = *document.backup().restoreBackup();
    EXPECT_TRUE(backup.contains("metadata"));
    EXPECT_EQ(backup["school"], document.school().toJson());

    // The first backup has to go before the document is disposed; otherwise the last check would
    // find that old file and could not show that doBackup wrote nothing.
    document.backup().discardBackup();
    document.dispose();
    QCoro::waitFor(document.doBackup());
    EXPECT_FALSE(document.checkForBackup());
}

TEST_F(DocumentBackupTest, HandingOverTheSchoolCutsTheOldDocumentOff)
{
    DataEnvironment old(dir.filePath("old.ktt"), std::make_unique<School>(QStringLiteral("Kept")));
    // Taken before the handover, to show that the same School object moves to the new document
    // without being copied. The old document is left with a different school, so its school()
    // still returns a valid reference.
    School* school = &old.school();
    DataEnvironment fresh(dir.filePath("new.ktt"), old.handOverSchool());
    EXPECT_EQ(&fresh.school(), school);
    EXPECT_NE(&old.school(), school);
    school->setName(QStringLiteral("Renamed"));
    EXPECT_TRUE(fresh.hasUnsavedChanges());
    EXPECT_FALSE(old.hasUnsavedChanges());
}

TEST_F(DocumentBackupTest, RestoringTakesTheBackupsSchoolAndHeaderButKeepsTheDocumentsName)
{
    const QString path = dir.filePath("school.ktt");
    {
        // Leaves a backup behind and is then destroyed. The second document uses the same path, so
        // it finds that file as its own backup.
        DataEnvironment earlier(path, std::make_unique<School>(QStringLiteral("From the backup")));
        // A version chosen to be recognisable later: seeing 7 in the second document proves that
        // the header came from the backup.
        earlier.metadata().version = 7;
        QCoro::waitFor(earlier.doBackup());
    }
    DataEnvironment document(path, std::make_unique<School>(QStringLiteral("On disk")));
    School* before = &document.school();
    int notified = 0;
    int historyCleared = 0;
    document.addListener([&] { ++notified; });
    document.undoRedoService().addListener([&] { ++historyCleared; });

    QCoro::waitFor(document.restoreBackup());

    // Restoring replaces the School object, so pointers taken earlier must not be used afterwards.
    // Here the old address is compared and not dereferenced.
    EXPECT_NE(&document.school(), before);
    EXPECT_EQ(document.school().name(), QStringLiteral("From the backup"));
    EXPECT_EQ(document.metadata().version, 7);
    EXPECT_EQ(document.metadata().fileName, QStringLiteral("school.ktt"));
    EXPECT_EQ(document.metadata().filePath, path);
    EXPECT_TRUE(document.hasUnsavedChanges());
    EXPECT_EQ(historyCleared, 1);
    EXPECT_GE(notified, 1);
    // A restore is no edit: nothing is recorded in the change history.
    EXPECT_TRUE(document.changeHistory().empty());
    // The restored school is the one the document listens to: an edit schedules a backup.
    EXPECT_FALSE(document.backup().hasPendingAutoSave());
    // The check just above found no pending backup, so the one found next must come from this edit
    // and not from the restore.
    document.school().setName(QStringLiteral("Edited"));
    EXPECT_TRUE(document.backup().hasPendingAutoSave());
}

TEST_F(DocumentBackupTest, RestoringWithoutOrFromADamagedBackupChangesNothing)
{
    const QString path = dir.filePath("school.ktt");
    DataEnvironment document(path, std::make_unique<School>(QStringLiteral("On disk")));
    School* before = &document.school();
    // With no backup file the restore completes without an exception and leaves the document as it
    // was.
    QCoro::waitFor(document.restoreBackup());
    EXPECT_EQ(&document.school(), before);
    EXPECT_FALSE(document.hasUnsavedChanges());

    QFile damaged(document.backup().backupFilePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The school part is complete but the text breaks off inside metadata. The unchanged pointer
    // and name below show that nothing is taken over from a backup that fails to parse.
    damaged.write(R"({"school": {"name": 3}, "metadata": {)");
    damaged.close();
    EXPECT_THROW(test::waitForTask(document.restoreBackup()), FormatException);
    EXPECT_EQ(&document.school(), before);
    EXPECT_EQ(document.school().name(), QStringLiteral("On disk"));
    EXPECT_FALSE(document.hasUnsavedChanges());
}

}  // namespace
}  // namespace kt
