/*
 * Runs the host executable as a separate process and checks its exit code, its standard output and
 * its log on standard error. SetUp copies the program into a fresh folder; installLibrary puts the
 * application library into lib beside it, and one test leaves that step out to see the load fail.
 * run() sets the environment, waits for the end and fills m_output and m_log, which the tests read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "host/host_test_support.h"

namespace kt {
namespace {

// The real host program, copied beside a stand-in application library into a fresh folder.
class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid() && m_runtime.isValid() && m_documents.isValid());
        m_program = m_install.filePath(QStringLiteral("Kestrune_Timetable"));
        // Copying keeps the file's permissions, so the copy can be executed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KT_HOST_EXE), m_program));
    }

    void installLibrary()
    {
        ASSERT_TRUE(QDir(m_install.path()).mkdir(QStringLiteral("lib")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KT_FAKE_APP), m_install.filePath(QStringLiteral("lib/libApp.so"))));
    }

    // Runs the program to its end; gives its exit code (-1 when it crashed or hung). Without a
    // runtime folder XDG_RUNTIME_DIR is unset and the temporary folder is m_runtime.
    int run(const QStringList& arguments, bool withRuntimeFolder = true)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A runtime folder of the test's own keeps the run apart from an instance that is open on
        // the same machine; otherwise the program could hand its documents to that one and exit.
        if (withRuntimeFolder) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        } else {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            // Qt takes its temporary folder from TMPDIR on Unix, so the fallback folder is made
            // inside m_runtime and goes away with it.
            environment.insert(QStringLiteral("TMPDIR"), m_runtime.path());
        }
        // The offscreen platform lets the window show on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_documents.path());
        process.start(m_program, arguments);
        // A hung program is killed and then waited for, so that no process is left behind.
        // m_output and m_log keep their former contents in that case.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        m_output = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        m_log = QString::fromUtf8(process.readAllStandardError());
        // The exit code has a meaning just after a normal exit, so a crash is mapped to -1.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir m_install;
    QTemporaryDir m_runtime;
    QTemporaryDir m_documents;
    QString m_program;
    QStringList m_output;
    QString m_log;
};

TEST_F(HostProgramTest, CommandLineDocumentsReachTheLibraryAndClosingTheWindowEndsWithZero)
{
    installLibrary();
    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    const QString other = test::createFile(m_documents, QStringLiteral("Other.KTT"));
    test::createFile(m_documents, QStringLiteral("notes.txt"));

    // The same document is given as a relative and as an absolute path. The relative one is
    // resolved against the working folder, notes.txt is dropped, and the duplicate is kept:
    // school, other, school.
    EXPECT_EQ(run({QStringLiteral("school.ktt"), other, QStringLiteral("notes.txt"), school}), 0)
        << m_log.toStdString();
    EXPECT_EQ(m_output,
        (QStringList{QStringLiteral("shown: yes"), QStringLiteral("pending: %1 | %2 | %1").arg(school, other),
            QStringLiteral("reported: fake failure in QApplication.notify"), QStringLiteral("closing")}))
        << m_log.toStdString();
    EXPECT_TRUE(m_log.contains(QStringLiteral("AppDelegate: applicationDidFinishLaunching")));
    EXPECT_TRUE(m_log.contains(
        QStringLiteral("AppDelegate: channel not ready, queueing files: [\"%1\", \"%2\", \"%1\"]").arg(school, other)));
    // The prefix is required of the whole error output, so a stray warning from Qt or the platform
    // would fail the test too.
    for (const QString& line : m_log.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QLatin1String("AppDelegate: "))) << line.toStdString();
}

TEST_F(HostProgramTest, WithoutARuntimeFolderTheInstanceKeepsToAPrivateFolderOfItsOwn)
{
    installLibrary();
    // The name carries the effective user id, so users who share a temporary folder get different
    // folders.
    const QString folder = m_runtime.filePath(QStringLiteral("kestrune-timetable-%1").arg(::geteuid()));
    EXPECT_EQ(run({}, false), 0) << m_log.toStdString();
    const QFileInfo made(folder);
    EXPECT_TRUE(made.isDir());
    // The mask keeps the group and other bits; none of them may be set.
    EXPECT_EQ(made.permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                | QFile::ExeOther),
        QFile::Permissions());
    EXPECT_TRUE(m_log.contains(QStringLiteral("running instance folder %1 (XDG_RUNTIME_DIR is not set)").arg(folder)))
        << m_log.toStdString();
    EXPECT_FALSE(m_log.contains(QStringLiteral("did not answer")));
    EXPECT_TRUE(m_output.contains(QStringLiteral("shown: yes")));
}

TEST_F(HostProgramTest, AFallbackFolderOthersMayWriteIsRefusedAndTheLaunchRunsOnItsOwn)
{
    installLibrary();
    const QString folder = m_runtime.filePath(QStringLiteral("kestrune-timetable-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Qt's flags use one hex digit each for owner, user, group and other, so 0x7777 grants read,
    // write and execute to each, which is mode 0777 on disk.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
    EXPECT_EQ(run({}, false), 0) << m_log.toStdString();
    EXPECT_TRUE(m_log.contains(QStringLiteral("no private runtime folder, running on its own: XDG_RUNTIME_DIR is not "
                                              "set; %1 may be written by other users")
                                   .arg(folder)))
        << m_log.toStdString();
    // The launch still shows its window and ends with 0, but it leaves neither a lock nor a socket
    // in the refused folder.
    EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing is placed in a folder others may write";
    EXPECT_TRUE(m_output.contains(QStringLiteral("shown: yes")));
}

TEST_F(HostProgramTest, WithoutTheApplicationLibraryItEndsWithAnError)
{
    // installLibrary is not called, so there is no lib folder beside the program.
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(m_log.contains(QStringLiteral("AppDelegate: cannot load the application library")))
        << m_log.toStdString();
}

}  // namespace
}  // namespace kt
