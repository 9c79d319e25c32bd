#include "kt01/ui/dialogs/workspace_dialogs.h"

#include <QFileDialog>

#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/start_folder.h"

namespace kt {

WorkspaceDialogs::WorkspaceDialogs(QWidget* parent)
    : m_parent(parent)
{
}

ChoiceDialog* WorkspaceDialogs::unsavedChangesDialog(const QString& fileName, QWidget* parent)
{
    return new ChoiceDialog(prompt_text::kUnsavedChangesTitle, prompt_text::unsavedChanges(fileName),
        {{ChoiceDialog::cancelLabel(), kChoiceCancel}, {QStringLiteral("Discard"), kChoiceDiscard},
            {QStringLiteral("Save"), kChoiceSave, true}},
        parent);
}

ChoiceDialog* WorkspaceDialogs::pendingSolutionDialog(const QString& fileName, QWidget* parent)
{
    return new ChoiceDialog(prompt_text::kPendingSolutionTitle, prompt_text::pendingSolution(fileName),
        {{ChoiceDialog::cancelLabel(), kChoiceCancel}, {QStringLiteral("Ignore"), kChoiceIgnore},
            {QStringLiteral("Fix & Save"), kChoiceFix, true}},
        parent);
}

ChoiceDialog* WorkspaceDialogs::saveFailedDialog(const QString& fileName, QWidget* parent)
{
    return new ChoiceDialog(prompt_text::kSaveFailedTitle, prompt_text::saveFailed(fileName),
        {{QStringLiteral("Cancel Quit"), QStringLiteral("false")},
            {QStringLiteral("Quit Anyway"), QStringLiteral("true"), true}},
        parent);
}

ChoiceDialog* WorkspaceDialogs::restoreBackupDialog(const QString& fileName, QWidget* parent)
{
    return new ChoiceDialog(prompt_text::kRestoreBackupTitle, prompt_text::restoreBackup(fileName),
        {{QStringLiteral("Discard Backup"), kChoiceDiscard}, {QStringLiteral("Ignore"), kChoiceIgnore},
            {QStringLiteral("Restore"), kChoiceRestore, true}},
        parent);
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::ask(ChoiceDialog* dialog)
{
    QPointer<ChoiceDialog> guard(dialog);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog, m_openedHook);
    const std::optional<int> result = co_await std::move(answering);
    if (!result || !guard)
        co_return std::nullopt;
    co_return guard->answer();
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::askUnsavedChanges(const QString& fileName)
{
    if (!isMounted())
        co_return std::nullopt;
    co_return co_await ask(unsavedChangesDialog(fileName, m_parent));
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::askPendingSolution(const QString& fileName)
{
    if (!isMounted())
        co_return std::nullopt;
    co_return co_await ask(pendingSolutionDialog(fileName, m_parent));
}

QCoro::Task<bool> WorkspaceDialogs::askQuitAfterSaveFailure(const QString& fileName)
{
    if (!isMounted())
        co_return false;
    const auto answer = co_await ask(saveFailedDialog(fileName, m_parent));
    co_return answer == QStringLiteral("true");
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::askRestoreBackup(const QString& fileName)
{
    if (!isMounted())
        co_return std::nullopt;
    co_return co_await ask(restoreBackupDialog(fileName, m_parent));
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::chooseSavePath(
    const QString& title, const QString& suggestedName, const QString& extension)
{
    if (!isMounted())
        co_return std::nullopt;
    auto* dialog = new QFileDialog(m_parent, title);
    QPointer<QFileDialog> guard(dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Timetable (*.%1)").arg(extension));
    dialog->setDefaultSuffix(extension);
    dialog->setDirectory(documentStartFolder());
    dialog->selectFile(suggestedName);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog, m_openedHook);
    const std::optional<int> result = co_await std::move(answering);
    if (!result || !guard)
        co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (*result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}

}  // namespace kt
