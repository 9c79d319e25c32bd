// The document's writers on real file systems that refuse a small file part way: the save, Save
// As and the backup each report the system's reason, keep the old file and its backup, and leave
// no temporary file.
#include <QDir>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/workspace/file_dialog_service.h"
#include "kt01/workspace/user_message.h"
#include "kt01/workspace/workspace_prompts.h"
#include "support/console_capture.h"
#include "support/refused_writes.h"

namespace kt::test {
namespace {

// A school whose document is a few kilobytes: above the writers' file-size limit, well inside
// the 16 KiB a buffered write holds back.
std::unique_ptr<School> smallSchool()
{
    return std::make_unique<School>(QString(2000, QLatin1Char('L')));
}

// Save As always chooses `plan.ktt` in the folder it was given.
class SaveAsPrompts : public WorkspacePrompts {
public:
    explicit SaveAsPrompts(QString path)
        : m_path(std::move(path))
    {
    }
    QCoro::Task<std::optional<QString>> askUnsavedChanges(const QString&) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> askPendingSolution(const QString&) override { co_return std::nullopt; }
    QCoro::Task<bool> askQuitAfterSaveFailure(const QString&) override { co_return false; }
    QCoro::Task<std::optional<QString>> askRestoreBackup(const QString&) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QString&) override
    {
        co_return m_path;
    }

private:
    QString m_path;
};

std::optional<QString> saveDocument(const QString& folder)
{
    DataEnvironment document(QDir(folder).filePath(QStringLiteral("school.ktt")), smallSchool());
    document.markAsChanged();
    const qsizetype size = qsizetype(Json{{"school", document.school().toJson()}}.dump().size());
    EXPECT_GT(size, qsizetype(kRefusedWriteLimit));
    EXPECT_LT(size, 16 * 1024);
    try {
        waitForTask(document.saveToFile());
        return std::nullopt;
    } catch (const FileSystemException& error) {
        // Not saved: closing asks again, and the next save counts the same version.
        EXPECT_TRUE(document.hasUnsavedChanges());
        EXPECT_EQ(document.metadata().version, 1);
        return error.message();
    }
}

std::optional<QString> saveDocumentAs(const QString& folder)
{
    MessagesPanel messages;
    SaveAsPrompts prompts(QDir(folder).filePath(QStringLiteral("plan.ktt")));
    FileDialogService files(messages);
    files.setPrompts(&prompts);
    const DataEnvironment document(QStringLiteral("/nowhere/untitled.ktt"), smallSchool());
    const auto saved = waitForTask(files.saveDocumentAs(QStringLiteral("plan"), document.exportToJson()));
    const std::vector<UserMessage> shown = messages.messages();
    messages.disposePanel();
    if (saved || shown.empty())
        return std::nullopt;
    return shown.back().title() + QStringLiteral(": ") + shown.back().description().value_or(QString());
}

std::optional<QString> writeBackup(const QString& folder)
{
    const ConsoleCapture console;
    BackupService(QDir(folder).filePath(QStringLiteral("school.ktt")))
        .performBackup(Json{{"school", smallSchool()->toJson()}});
    for (const QString& line : console.lines()) {
        if (line.contains(QStringLiteral("backup write failed")))
            return line;
    }
    return std::nullopt;
}

QString savedDocumentReason(int errorNumber)
{
    return errorNumber == ENOSPC ? QStringLiteral("Disk full") : systemReason(errorNumber);
}

const RefusedWrite kDocumentWriters[] = {
    {"document save", {QStringLiteral("school.ktt"), QStringLiteral("school.ktt.bak")}, saveDocument,
        savedDocumentReason},
    {"Save As", {QStringLiteral("plan.ktt"), QStringLiteral("plan.ktt.bak")}, saveDocumentAs},
    {"backup", {QStringLiteral("school.ktt"), QStringLiteral("school.ktt.bak")}, writeBackup},
};

TEST(DocumentWritersOnARefusingDisk, PastAFileSizeLimit)
{
    const ConsoleCapture console;
    for (const RefusedWrite& row : kDocumentWriters)
        checkRefusedWrite(row, WriteRefusal::fileSizeLimit);
}

TEST(DocumentWritersOnARefusingDisk, OnAFullDisk)
{
    const ConsoleCapture console;
    for (const RefusedWrite& row : kDocumentWriters) {
        if (const std::optional<QString> skip = checkRefusedWrite(row, WriteRefusal::fullDisk))
            GTEST_SKIP() << skip->toStdString();
    }
}

}  // namespace
}  // namespace kt::test
