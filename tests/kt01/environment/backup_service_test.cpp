#include "kt01/environment/backup_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class BackupServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ManualClock clock;
    ScopedClock useClock{clock};
    test::ConsoleCapture console;
    BackupService service{dir.filePath("school.ktt")};
};

TEST_F(BackupServiceTest, WritesTheEnvelopeWithItsTimeAndReadsItBack)
{
    EXPECT_EQ(service.backupFilePath(), dir.filePath("school.ktt.bak"));
    EXPECT_FALSE(service.checkForBackup());
    EXPECT_FALSE(service.restoreBackup());
    service.performBackup(Json{{"metadata", {{"fileName", "school.ktt"}}}, {"school", {{"name", "Lycée"}}}});
    ASSERT_TRUE(service.checkForBackup());
    EXPECT_TRUE(console.contains("BackupService: backup saved → " + service.backupFilePath()));
    const Json restored = *service.restoreBackup();
    std::vector<std::string> keys;
    for (const auto& item : restored.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"metadata", "school", "backupTimestamp"}));
    EXPECT_EQ(restored["school"]["name"], "Lycée");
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
    BackupService nowhere(dir.filePath("missing/school.ktt"));
    nowhere.performBackup(Json{{"school", Json::object()}});
    EXPECT_TRUE(console.contains("BackupService: backup write failed — "));
    EXPECT_FALSE(nowhere.checkForBackup());
}

TEST_F(BackupServiceTest, ADamagedBackupRaisesWhenRestored)
{
    QFile file(service.backupFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"school\": ");
    file.close();
    EXPECT_THROW(service.restoreBackup(), FormatException);
    EXPECT_TRUE(console.contains("BackupService: restore failed — "));
}

TEST_F(BackupServiceTest, EachScheduleReplacesThePendingOne)
{
    int runs = 0;
    service.scheduleAutoSave([&] { ++runs; });
    clock.advance(std::chrono::seconds(200));
    service.scheduleAutoSave([&] { runs += 10; });
    clock.advance(std::chrono::seconds(299));
    EXPECT_EQ(runs, 0);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(runs, 10);
    service.scheduleAutoSave([&] { ++runs; });
    service.dispose();
    clock.advance(std::chrono::seconds(600));
    EXPECT_EQ(runs, 10);
}

}  // namespace
}  // namespace kt
