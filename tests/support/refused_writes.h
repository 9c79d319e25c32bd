// Real file systems that refuse a write part way, for the tests of the program's writers: a limit
// on the size of the files this process writes (needs no privilege; the signal that would end the
// process is ignored meanwhile) and a small tmpfs filled to its last byte (needs the right to
// mount one; where that is missing the test skips and says why). checkRefusedWrite runs one
// writer on either and checks what every writer owes: it reports the system's reason, the files
// it would replace keep their bytes, and no temporary file is left behind.
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/file_bytes.h"

namespace kt::test {

// Limits the size of the files this process writes while it lives: a write past the limit fails
// with EFBIG, the signal that would end the process being ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// A tmpfs of a few pages mounted on a fresh folder for the life of the object.
class SmallTmpfs {
public:
    explicit SmallTmpfs(int kilobytes = 256)
    {
        if (!m_folder.isValid()) {
            m_failure = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) != 0)
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
        else
            m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_folder.path()).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the tmpfs could not be mounted (the system's reason).
    const QString& failure() const { return m_failure; }
    QString path() const { return m_folder.path(); }

    // Takes every byte still free with a file of its own; false when the disk did not end in ENOSPC.
    bool fill() const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (;;) {
            errno = 0;
            if (filler.write(block) != block.size())
                return errno == ENOSPC || filler.error() == QFileDevice::ResourceError;
        }
    }
    // Frees what fill() took.
    void release() const { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return QDir(m_folder.path()).filePath(QStringLiteral(".filler")); }

    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_failure;
};

enum class WriteRefusal { fileSizeLimit, fullDisk };

// The system's error a refusal gives: EFBIG past the file-size limit, ENOSPC on a full disk.
inline int errorNumberOf(WriteRefusal refusal)
{
    return refusal == WriteRefusal::fileSizeLimit ? EFBIG : ENOSPC;
}

inline QString systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// The writers' file-size limit: below every file a row writes, far below the 16 KiB a buffered
// write holds back until it is committed.
inline constexpr rlim_t kRefusedWriteLimit = 1024;

// One writer of a table: it replaces the `kept` files of the folder it is given (names; before it
// runs each holds "old <name>"), and returns what it reported of its failure (an error's message,
// a message shown, a log line), or none when it reported nothing.
struct RefusedWrite {
    const char* writer;
    QStringList kept;
    std::function<std::optional<QString>(const QString& folder)> write;
    // The text the report must hold for the system's error: its reason by default.
    std::function<QString(int errorNumber)> reason = systemReason;
};

// Runs the writer in a fresh folder on a file system that refuses its write and checks the
// report, the kept bytes and that nothing else is left in the folder. Returns a reason to skip
// when the refusal cannot be made here (a tmpfs without the right to mount), else none.
inline std::optional<QString> checkRefusedWrite(const RefusedWrite& row, WriteRefusal refusal)
{
    SCOPED_TRACE(std::string(row.writer) + (refusal == WriteRefusal::fullDisk ? " on a full disk" : " past a limit"));
    std::optional<SmallTmpfs> disk;
    std::optional<QTemporaryDir> scratch;
    QString folder;
    if (refusal == WriteRefusal::fullDisk) {
        disk.emplace();
        if (!disk->isMounted())
            return QStringLiteral("cannot mount a tmpfs here (%1); the full-disk rows are skipped")
                .arg(disk->failure());
        folder = QDir(disk->path()).filePath(QStringLiteral("writer"));
        EXPECT_TRUE(QDir().mkpath(folder));
    } else {
        scratch.emplace();
        folder = scratch->path();
    }
    for (const QString& name : row.kept)
        writeFileBytes(QDir(folder).filePath(name), "old " + name.toUtf8());
    std::optional<QString> reported;
    {
        std::optional<FileSizeLimit> limit;
        if (refusal == WriteRefusal::fileSizeLimit)
            limit.emplace(kRefusedWriteLimit);
        else
            EXPECT_TRUE(disk->fill());
        reported = row.write(folder);
        if (disk)
            disk->release();
    }
    const int errorNumber = errorNumberOf(refusal);
    if (!reported) {
        ADD_FAILURE() << "the failure was not reported";
    } else {
        EXPECT_TRUE(reported->contains(row.reason(errorNumber))) << reported->toStdString();
        EXPECT_FALSE(reported->contains(QStringLiteral("Unknown error"))) << reported->toStdString();
    }
    for (const QString& name : row.kept)
        EXPECT_EQ(fileBytes(QDir(folder).filePath(name)).left(80).toStdString(), "old " + name.toStdString());
    QStringList expected = row.kept;
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(),
        expected.join(u' ').toStdString());
    return std::nullopt;
}

}  // namespace kt::test
