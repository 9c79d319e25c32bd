/*
 * Checks which folder privateRuntimeFolder chooses when it is given a runtime path, a temporary
 * folder and a user id as plain arguments, so no environment has to be changed. A private runtime
 * folder is used as it is. Otherwise a folder named after the user id is made in the temporary
 * one, and problem says why the runtime folder was passed over. If that fallback is not private or
 * cannot be made, path is empty and problem says why.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "host/runtime_folder.h"

namespace kt {
namespace {

QFile::Permissions groupOrOther()
{
    return QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
}

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.isValid()); }

    // A folder inside the temporary one with the given mode.
    QString folder(const QString& name, mode_t mode)
    {
        const QString path = m_temp.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        // chmod sets the exact mode, which mkpath cannot promise because the process's umask takes
        // bits away.
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    // Has to match the name that privateRuntimeFolder builds, since the tests plant things at this
    // path.
    QString fallbackFor(uid_t user) const { return m_temp.filePath(QStringLiteral("kestrune-timetable-%1").arg(user)); }

    QTemporaryDir m_temp;
    const uid_t m_user = ::geteuid();
};

TEST_F(RuntimeFolderTest, APrivateRuntimeFolderIsUsedAsItIs)
{
    const QString runtime = folder(QStringLiteral("runtime"), 0700);
    const RuntimeFolder chosen = privateRuntimeFolder(runtime, m_temp.path(), m_user);
    EXPECT_EQ(chosen.path, runtime);
    EXPECT_TRUE(chosen.problem.isEmpty()) << chosen.problem.toStdString();
    // The fallback must not even be created when the runtime folder serves.
    EXPECT_FALSE(QFileInfo::exists(fallbackFor(m_user)));
}

TEST_F(RuntimeFolderTest, WithoutAUsableRuntimeFolderAPrivateOneIsMadeInTheTemporaryFolder)
{
    const QString shared = folder(QStringLiteral("shared"), 0777);
    const struct {
        const char* name;
        QString runtime;
        const char* problem;
    } cases[] = {
        {"unset", QString(), "XDG_RUNTIME_DIR is not set"},
        {"missing", m_temp.filePath(QStringLiteral("missing")), "cannot use"},
        {"writable by others", shared, "may be written by other users"},
        {"relative", QStringLiteral("run/user"), "is not an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row creates the fallback and the later rows find it in place, so an existing
        // private folder has to be accepted as well.
        const RuntimeFolder chosen = privateRuntimeFolder(c.runtime, m_temp.path(), m_user);
        EXPECT_EQ(chosen.path, fallbackFor(m_user));
        EXPECT_TRUE(chosen.problem.contains(QLatin1String(c.problem))) << chosen.problem.toStdString();
        const QFileInfo made(chosen.path);
        // isDir() follows links, so a link is ruled out separately.
        EXPECT_TRUE(made.isDir() && !made.isSymLink());
        EXPECT_EQ(made.permissions() & groupOrOther(), QFile::Permissions());
    }
}

TEST_F(RuntimeFolderTest, AFallbackFolderThatIsNotPrivateIsRefusedAndNothingIsShared)
{
    const QString own = folder(QStringLiteral("own"), 0700);
    const struct {
        const char* name;
        // Puts something unfit at the fallback path before the folder is asked for.
        std::function<void()> plant;
        uid_t user;
        const char* problem;
    } cases[] = {
        // The folder made by this process reads as another user's when the user differs.
        {"owned by another user", [this] { folder(QStringLiteral("kestrune-timetable-%1").arg(m_user + 1), 0700); },
            m_user + 1, "belongs to user id"},
        {"writable by the group", [this] { folder(QStringLiteral("kestrune-timetable-%1").arg(m_user), 0770); }, m_user,
            "may be written by other users"},
        {"a link to a private folder", [&] { QFile::link(own, fallbackFor(m_user)); }, m_user, "is not a folder"},
        {"a file",
            [&] {
                QFile file(fallbackFor(m_user));
                file.open(QIODevice::WriteOnly);
            },
            m_user, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row planted: remove() takes a file or a link,
        // removeRecursively() a folder. The link has to go first, so that the recursive removal
        // cannot reach the contents of the folder it points to.
        QFile::remove(fallbackFor(c.user));
        QDir(fallbackFor(c.user)).removeRecursively();
        c.plant();
        const RuntimeFolder chosen = privateRuntimeFolder(QString(), m_temp.path(), c.user);
        EXPECT_TRUE(chosen.path.isEmpty()) << chosen.path.toStdString();
        EXPECT_TRUE(chosen.problem.contains(QLatin1String(c.problem))) << chosen.problem.toStdString();
    }
    // The parent folder gone does not exist either, and it is not created along the way: the
    // request fails instead.
    const RuntimeFolder nowhere =
        privateRuntimeFolder(QString(), m_temp.filePath(QStringLiteral("gone/deeper")), m_user);
    EXPECT_TRUE(nowhere.path.isEmpty());
    EXPECT_TRUE(nowhere.problem.contains(QLatin1String("cannot create"))) << nowhere.problem.toStdString();
}

}  // namespace
}  // namespace kt
