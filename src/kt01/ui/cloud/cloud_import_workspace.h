// What the cloud import needs of the workspace: open the written file as a document, give it a
// window and start Save As for it. The workspace object implements it; tests give a fake.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace kt {

class DataEnvironment;

class CloudImportWorkspace {
public:
    virtual ~CloudImportWorkspace() = default;
    // Raises when the file cannot be opened.
    virtual QCoro::Task<DataEnvironment*> openFile(QString path) = 0;
    virtual bool hasDocumentWindows() = 0;
    virtual QCoro::Task<> createDocumentWindow(DataEnvironment& document, bool autoMaximize) = 0;
    virtual QCoro::Task<> saveDocumentAs(DataEnvironment& document) = 0;
};

}  // namespace kt
