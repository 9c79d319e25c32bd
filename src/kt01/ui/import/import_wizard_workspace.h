// What the import wizard needs of the workspace besides opening a file with a window: whether a
// path is already open, the backup question for the new document and the messages panel. The
// toolbar's workspace implements it; tests give a fake.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/ui/cloud/cloud_import_workspace.h"

namespace kt {

class MessagesPanel;

class ImportWizardWorkspace : public CloudImportWorkspace {
public:
    virtual MessagesPanel& messagesPanel() = 0;
    // Canonical paths compared, ".ktt" matched without case.
    virtual bool isFileOpen(const QString& path) = 0;
    // Offers to restore a newer backup of the document.
    virtual QCoro::Task<> promptForRestore(DataEnvironment& document) = 0;
};

}  // namespace kt
