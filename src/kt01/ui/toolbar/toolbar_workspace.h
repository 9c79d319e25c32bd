// What the canvas toolbar needs of the workspace: the active document and window, the windows,
// the canvas window manager, the messages panel, opening, creating and saving documents, the
// solver state of a document and the address of the online service. The workspace object
// implements it; tests give a fake.
#pragma once

#include <memory>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/services/online/service_endpoint.h"
#include "kt01/ui/import/import_wizard_workspace.h"
#include "kt01/utils/json.h"

namespace kt {

class CanvasWindowManager;
class DocumentWindow;
class Notifier;
class School;
class SolverRunView;

class ToolbarWorkspace : public ImportWizardWorkspace {
public:
    virtual DataEnvironment* activeDataEnvironment() = 0;
    virtual DocumentWindow* activeWindow() = 0;
    virtual int documentWindowCount() = 0;
    virtual CanvasWindowManager& canvasWindowManager() = 0;
    virtual QCoro::Task<DataEnvironment*> createDataEnvironment(QString path, std::unique_ptr<School> school) = 0;
    // A new window of the document with that configuration; raises at the per-document limit.
    virtual QCoro::Task<> createConfiguredWindow(DataEnvironment& document, Json configuration) = 0;
    // The solver state of the document; null when the document offers none.
    virtual SolverRunView* solverRun(DataEnvironment& document) = 0;
    virtual ServiceEndpoint onlineEndpoint() = 0;
    // Told when documents, windows or the active ones change.
    virtual Notifier& changes() = 0;
};

}  // namespace kt
