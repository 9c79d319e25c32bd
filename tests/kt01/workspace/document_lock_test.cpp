/*
 * Checks that a hidden lock file beside a document keeps a second holder out, both within one
 * process and between two. The lock lives as long as the object that took it, and one left behind
 * by a killed process can be taken over.
 */
#include "kt01/workspace/document_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/workspace/lock_holder.h"

namespace kt {
namespace {

class DocumentLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    // Built from the directory, so it must be declared after it.
    const QString document = dir.filePath(QStringLiteral("school.ktt"));
};

TEST_F(DocumentLockTest, EveryNameOfAFileFindsOneLockBesideIt)
{
    EXPECT_EQ(DocumentLock::lockPathFor(document), dir.filePath(QStringLiteral(".school.ktt.lock")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("links"))));
    const QString link = dir.filePath(QStringLiteral("links/other name.ktt"));
    // The link has another folder and another name. Unless it is followed to the file, the same
    // document would get two locks.
    ASSERT_TRUE(QFile::link(document, link));
    EXPECT_EQ(DocumentLock::lockPathFor(link), DocumentLock::lockPathFor(document));

    DocumentLock first(document);
    EXPECT_EQ(first.lock(), DocumentLock::Outcome::locked);
    EXPECT_TRUE(QFile::exists(first.lockPath()));
    // Two lock objects exclude each other even inside one process.
    DocumentLock second(link);
    EXPECT_EQ(second.lock(), DocumentLock::Outcome::heldElsewhere);
}

TEST_F(DocumentLockTest, TheLockGoesWithItsHolder)
{
    {
        DocumentLock held(document);
        ASSERT_EQ(held.lock(), DocumentLock::Outcome::locked);
    }
    EXPECT_FALSE(QFile::exists(DocumentLock::lockPathFor(document)));
    DocumentLock again(document);
    EXPECT_EQ(again.lock(), DocumentLock::Outcome::locked);
}

TEST_F(DocumentLockTest, AnotherProcessHoldsItUntilItEnds)
{
    test::LockHolder holder(document);
    ASSERT_TRUE(holder.locked());
    DocumentLock mine(document);
    EXPECT_EQ(mine.lock(), DocumentLock::Outcome::heldElsewhere);

    // Killed, the holder leaves its lock file: a stale lock is taken over.
    holder.kill();
    // A killed process cannot tidy up, so the file alone does not prove that the lock is held.
    EXPECT_TRUE(QFile::exists(DocumentLock::lockPathFor(document)));
    // The object that was refused before may simply try again.
    EXPECT_EQ(mine.lock(), DocumentLock::Outcome::locked);
    // The temporary helper process is refused, which shows that the takeover really holds.
    EXPECT_FALSE(test::LockHolder(document).locked());
}

TEST_F(DocumentLockTest, AFolderWithoutRoomForALockLeavesTheDocumentUnprotected)
{
    // Its folder does not exist, so no lock file can be made. The outcome differs from a lock held
    // by someone else.
    DocumentLock nowhere(dir.filePath(QStringLiteral("missing folder/school.ktt")));
    EXPECT_EQ(nowhere.lock(), DocumentLock::Outcome::unavailable);
    EXPECT_FALSE(nowhere.isLocked());
}

}  // namespace
}  // namespace kt
