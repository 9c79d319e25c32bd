// The application's end of the file-open channel: documents the user opens in the desktop while
// the application runs arrive with "openFiles"; those handed to the host before the application
// was ready are asked for once with "getPendingFiles", after the first frame. Each ".ktt" path
// (any letter case) is opened through the workspace, one after the other, and gets a maximised
// window unless it has one already. Failures are logged; the workspace shows its own messages.
#pragma once

#include <QObject>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include "channel/file_open_channel.h"

namespace kt {

class GUIEnvironment;

class FileOpenHandler : public QObject {
    Q_OBJECT
public:
    // The endpoint is the library's end of the host's channel; it must outlive the handler.
    FileOpenHandler(GUIEnvironment& workspace, FileOpenChannel::Endpoint& endpoint, QObject* parent = nullptr);
    ~FileOpenHandler() override;

    // Installs the call handler and asks for the pending files once the event loop turns.
    void setupFileOpenChannel();
    // Opens each document path of the list in order; other elements are skipped silently.
    QCoro::Task<> handleOpenedFiles(QVariantList files);

    static bool isDocumentPath(const QVariant& value);

private:
    void askForPendingFiles();

    GUIEnvironment& m_workspace;
    FileOpenChannel::Endpoint& m_endpoint;
};

}  // namespace kt
