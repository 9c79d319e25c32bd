// Opens the dialogs and screens of other parts of the application that the toolbar offers: the
// import wizard, the export dialog and the account screens. Whoever builds one registers it; a
// dialog nobody registered cannot be opened and its command is shown disabled.
#pragma once

#include <functional>
#include <map>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kt {

class DataEnvironment;

enum class LaunchedDialog { importWizard, exportDialog, profile, checkUpdates };

class DialogLauncher {
public:
    // Shows the dialog over `parent`; `document` is the active document (null when none) and is
    // only used by the dialogs that work on one. The task ends when the dialog closes.
    using Opener = std::function<QCoro::Task<>(QWidget* parent, DataEnvironment* document)>;

    void registerDialog(LaunchedDialog dialog, Opener opener) { m_openers[dialog] = std::move(opener); }
    bool canOpen(LaunchedDialog dialog) const { return m_openers.contains(dialog); }
    // Does nothing for a dialog nobody registered.
    QCoro::Task<> open(LaunchedDialog dialog, QWidget* parent, DataEnvironment* document) const;

private:
    std::map<LaunchedDialog, Opener> m_openers;
};

}  // namespace kt
