/*
 * Builds the workspace's questions and awaits the user's answers as coroutines. The static
 * builders create a ChoiceDialog whose buttons each carry an answer text, and ask opens it and
 * returns the text of the chosen button. Every question first checks that the parent window still
 * exists and otherwise answers without opening anything. The opened hook is passed along for
 * choice dialogs and the save dialog alike.
 */
#include "kt01/ui/dialogs/workspace_dialogs.h"

#include <QFileDialog>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/start_folder.h"
#include "kt01/ui/welcome/file_dialogs.h"

namespace kt {

WorkspaceDialogs::WorkspaceDialogs(QWidget* parent)
    : m_parent(parent)
{
}

ChoiceDialog* WorkspaceDialogs::unsavedChangesDialog(const QString& fileName, QWidget* parent)
{
    const auto strings = appStrings();
    return new ChoiceDialog(strings->guiEnvUnsavedChangesTitle(), strings->guiEnvUnsavedChangesMessage(fileName),
        {{ChoiceDialog::cancelLabel(), kChoiceCancel}, {strings->guiEnvDiscard(), kChoiceDiscard},
            {strings->save(), kChoiceSave, true}},
        parent);
}

ChoiceDialog* WorkspaceDialogs::pendingSolutionDialog(const QString& fileName, QWidget* parent)
{
    const auto strings = appStrings();
    return new ChoiceDialog(strings->guiEnvPendingSolverTitle(), strings->guiEnvPendingSolverMessage(fileName),
        {{ChoiceDialog::cancelLabel(), kChoiceCancel}, {strings->welcomeScreenIgnore(), kChoiceIgnore},
            {strings->guiEnvFixAndSave(), kChoiceFix, true}},
        parent);
}

ChoiceDialog* WorkspaceDialogs::saveFailedDialog(const QString& fileName, QWidget* parent)
{
    const auto strings = appStrings();
    // The answers are the texts "false" and "true", which askQuitAfterSaveFailure compares
    // against; change them together.
    return new ChoiceDialog(strings->guiEnvSaveFailedTitle(), strings->guiEnvSaveFailedMessage(fileName),
        {{strings->guiEnvCancelQuit(), QStringLiteral("false")},
            {strings->guiEnvQuitAnyway(), QStringLiteral("true"), true}},
        parent);
}

ChoiceDialog* WorkspaceDialogs::restoreBackupDialog(const QString& fileName, QWidget* parent)
{
    const auto strings = appStrings();
    return new ChoiceDialog(strings->guiEnvRestoreBackupTitle(), strings->guiEnvRestoreBackupMessage(fileName),
        {{strings->guiEnvDiscardBackup(), kChoiceDiscard}, {strings->welcomeScreenIgnore(), kChoiceIgnore},
            {strings->guiEnvRestore(), kChoiceRestore, true}},
        parent);
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::ask(ChoiceDialog* dialog)
{
    // The dialog can be destroyed along with its parent while the coroutine is suspended, so it is
    // read afterwards only through this guard.
    QPointer<ChoiceDialog> guard(dialog);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog, m_openedHook);
    const std::optional<int> result = co_await std::move(answering);
    // No result means no answer, which callers must keep apart from the cancel choice's own text.
    if (!result || !guard)
        co_return std::nullopt;
    co_return guard->answer();
}

QCoro::Task<std::optional<QString>> WorkspaceDialogs::askUnsavedChanges(const QString& fileName)
{
    if (!isMounted())
        co_return std::nullopt;
    // The file name is a reference and is used only to build the dialog, before the coroutine
    // suspends; it may no longer be valid after the wait.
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
    // Without a window nobody can agree to lose the changes, so the answer is not to quit.
    if (!isMounted())
        co_return false;
    const auto answer = co_await ask(saveFailedDialog(fileName, m_parent));
    // Only an explicit "true" quits; an empty answer compares unequal and counts as no.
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
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    // With the extension "abc" the filter ends in "(*.abc)".
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(appStrings()->fileDialogTimetableFiles(), extension));
    // A name typed without a suffix gets the extension: "plan" becomes "plan.abc".
    dialog->setDefaultSuffix(extension);
    // The folder is set before the name, so a bare suggested name is proposed inside it.
    dialog->setDirectory(documentStartFolder());
    dialog->selectFile(suggestedName);
    QCoro::Task<std::optional<QString>> choosing = chosenPath(dialog, m_openedHook);
    co_return co_await std::move(choosing);
}

}  // namespace kt
