// The workspace's questions as modal dialogs: unsaved changes, pending solver solution, failed
// save while quitting, leftover backup, and the save dialog of Save As. Each dialog opens
// window-modal over the parent and is awaited without a nested event loop. The application
// installs one instance on the workspace (GUIEnvironment::setPrompts) and passes it as the
// context of close and quit.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "kt01/workspace/workspace_prompts.h"

namespace kt {

class ChoiceDialog;

class WorkspaceDialogs : public WorkspacePrompts {
public:
    explicit WorkspaceDialogs(QWidget* parent);

    bool isMounted() const override { return !m_parent.isNull(); }

    QCoro::Task<std::optional<QString>> askUnsavedChanges(const QString& fileName) override;
    QCoro::Task<std::optional<QString>> askPendingSolution(const QString& fileName) override;
    QCoro::Task<bool> askQuitAfterSaveFailure(const QString& fileName) override;
    QCoro::Task<std::optional<QString>> askRestoreBackup(const QString& fileName) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& extension) override;

    // The dialogs built for each question, for the widget tests and screenshots.
    static ChoiceDialog* unsavedChangesDialog(const QString& fileName, QWidget* parent);
    static ChoiceDialog* pendingSolutionDialog(const QString& fileName, QWidget* parent);
    static ChoiceDialog* saveFailedDialog(const QString& fileName, QWidget* parent);
    static ChoiceDialog* restoreBackupDialog(const QString& fileName, QWidget* parent);

    // Called with each dialog right after it opens (tests answer it from here).
    void setOpenedHook(std::function<void(QDialog*)> hook) { m_openedHook = std::move(hook); }

private:
    QCoro::Task<std::optional<QString>> ask(ChoiceDialog* dialog);

    QPointer<QWidget> m_parent;
    std::function<void(QDialog*)> m_openedHook;
};

}  // namespace kt
