// Opens the dialogs and screens of other parts of the application that the toolbar and its
// account menu offer: the import wizard, the export dialog, the account screens and the update
// check. KestruneApp owns the one launcher (KestruneApp::dialogLauncher) and registers every
// dialog that exists in its constructor, where the launcher is made; a dialog nobody registered
// cannot be opened and its command is shown disabled, with a tooltip saying it is not available
// yet. Registering one later enables its command at once: the toolbar listens to changes().
//
//     launcher.registerDialog(LaunchedDialog::exportDialog,
//         [](QWidget* parent, DataEnvironment* document) -> QCoro::Task<> { co_await ...; });
#pragma once

#include <functional>
#include <map>

#include <qcoro/qcorotask.h>

#include "kt01/utils/notifier.h"

class QWidget;

namespace kt {

class DataEnvironment;

enum class LaunchedDialog { importWizard, exportDialog, profile, checkUpdates, signIn };

class DialogLauncher {
public:
    // Shows the dialog over `parent`; `document` is the active document (null when none) and is
    // only used by the dialogs that work on one. The task ends when the dialog closes.
    using Opener = std::function<QCoro::Task<>(QWidget* parent, DataEnvironment* document)>;

    // Replaces an earlier registration of the dialog; an empty opener removes it. Notifies.
    void registerDialog(LaunchedDialog dialog, Opener opener);
    bool canOpen(LaunchedDialog dialog) const { return m_openers.contains(dialog); }
    // Does nothing for a dialog nobody registered.
    QCoro::Task<> open(LaunchedDialog dialog, QWidget* parent, DataEnvironment* document) const;

    // Told after every registration, so commands can follow what can be opened.
    Notifier& changes() const { return m_changes; }

private:
    std::map<LaunchedDialog, Opener> m_openers;
    mutable Notifier m_changes;
};

}  // namespace kt
