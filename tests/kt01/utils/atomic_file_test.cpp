/*
 * These tests check that a file is replaced as a whole or not at all. Each works in its own
 * temporary folder, writes through the function under test and reads the bytes back. For failures
 * they also check the exception's message, error number and path, that the old content survives
 * and that no extra file remains.
 */
#include "kt01/utils/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/refused_writes.h"

namespace kt::test {
namespace {

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingElse)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    // The long content comes first, so an overwrite that did not shorten the file would leave some
    // of its 40000 bytes behind the five of the next write.
    writeFileAtomically(path, QByteArray(40000, 'a'));
    writeFileAtomically(path, QByteArrayLiteral("short"));
    EXPECT_EQ(fileBytes(path), QByteArrayLiteral("short"));
    writeFileAtomically(path, QByteArray());
    EXPECT_EQ(fileBytes(path), QByteArray());
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.bin")});
}

// A write the system refuses at the first byte, inside Qt's 16 KiB write buffer, and past it:
// each names the system's reason with its number, and the old file stays whole.
TEST(AtomicFile, ARefusedWriteKeepsTheOldFileAndGivesTheSystemsReason)
{
    // 2000 and 16000 bytes both fit in the 16384 byte buffer, so the refusal comes only when it is
    // flushed; 1 << 20 bytes exceed it.
    const struct {
        rlim_t limit;
        qsizetype bytes;
    } cases[] = {{0, 100}, {1024, 2000}, {1024, 16000}, {4096, 1 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("school.ktt"));
        writeFileBytes(path, "old content");
        try {
            // Starts after the old content is written, which a limit of 0 would prevent, and ends
            // with the try block, before the files are checked.
            const FileSizeLimit limited(c.limit);
            writeFileAtomically(path, QByteArray(c.bytes, 'x'), QStringLiteral("Cannot write: "));
            ADD_FAILURE() << "written under a limit of " << c.limit;
        } catch (const FileSystemException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot write: ") + systemReason(EFBIG));
            EXPECT_EQ(error.osErrorCode(), EFBIG);
            EXPECT_EQ(error.path(), path);
        }
        EXPECT_EQ(fileBytes(path), QByteArray("old content"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("school.ktt")});
    }
}

TEST(AtomicFile, AFolderThatIsMissingOrAFileIsRefusedWithItsReason)
{
    const QTemporaryDir dir;
    writeFileBytes(dir.filePath(QStringLiteral("plain")), "plain");
    const struct {
        const char* path;
        int errorNumber;
    } cases[] = {{"missing/out.ktt", ENOENT}, {"plain/out.ktt", ENOTDIR}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.path));
        try {
            writeFileAtomically(path, QByteArrayLiteral("new"));
            ADD_FAILURE() << c.path << " written";
        } catch (const FileSystemException& error) {
            EXPECT_EQ(error.osErrorCode(), c.errorNumber) << c.path;
            // No prefix was passed, so the message is the system's reason alone.
            EXPECT_EQ(error.message(), systemReason(c.errorNumber)) << c.path;
        }
    }
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("plain"))), QByteArray("plain"));
}

}  // namespace
}  // namespace kt::test
