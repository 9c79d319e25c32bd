// The questions the workspace asks the user while it saves, closes, quits and restores: the
// widget layer answers them with modal dialogs, tests with a script. An object of this interface is also the
// "context" of an operation: once it is no longer mounted (its window is gone), nothing more is
// asked through it.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

namespace kt {

// Answers of the unsaved-changes question.
inline const QString kChoiceCancel = QStringLiteral("cancel");
inline const QString kChoiceDiscard = QStringLiteral("discard");
inline const QString kChoiceSave = QStringLiteral("save");
// Answers of the pending-solution question ("cancel" too).
inline const QString kChoiceIgnore = QStringLiteral("ignore");
inline const QString kChoiceFix = QStringLiteral("fix");
// Answers of the restore question ("discard" and "ignore" too).
inline const QString kChoiceRestore = QStringLiteral("restore");

class WorkspacePrompts {
public:
    virtual ~WorkspacePrompts() = default;

    virtual bool isMounted() const { return true; }

    // "Unsaved Changes": "cancel", "discard", "save", or none when closed otherwise.
    virtual QCoro::Task<std::optional<QString>> askUnsavedChanges(const QString& fileName) = 0;
    // "Pending Solver Solution": "cancel", "ignore", "fix", or none.
    virtual QCoro::Task<std::optional<QString>> askPendingSolution(const QString& fileName) = 0;
    // "Save Failed": true to quit anyway.
    virtual QCoro::Task<bool> askQuitAfterSaveFailure(const QString& fileName) = 0;
    // "Restore Backup?": "discard", "ignore", "restore", or none.
    virtual QCoro::Task<std::optional<QString>> askRestoreBackup(const QString& fileName) = 0;
    // The platform's save dialog: the chosen path, or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& extension) = 0;
};

}  // namespace kt
