// The host's side of the file-open channel: queues documents that arrive before the channel
// exists, sends later ones to the application library, shows the open dialog on request and
// answers the bookmark calls. Owned by the host's main(); it holds no school data.
//
// Bookmarks are inert on Linux: there is no sandbox, so no file access has to be started or
// kept. The calls check their arguments as on every platform and then answer null, so nothing
// is ever reported as resolved.
//
// The host registers no platform plug-ins: update checks, file pickers, sign-in, package and
// screen information, preferences, database access, the URL launcher and window control are
// services inside the application library on Linux.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "channel/file_open_channel.h"

class QWidget;

namespace kt {

// Shows an open dialog and calls back once with the chosen path, or an empty text on cancel.
using FilePicker = std::function<void(std::function<void(const QString& path)> done)>;

// The picker of the running program: a QFileDialog for one existing ".ktt" file over `parent`.
FilePicker dialogFilePicker(QWidget* parent);

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(FilePicker picker, QObject* parent = nullptr);

    // Documents handed over from the command line or by a later launch. Names not ending ".ktt"
    // are ignored; others that are not absolute paths of regular files are logged and dropped.
    // The rest go out at once with "openFiles" once the channel exists, else they are queued.
    void openFiles(const QStringList& names);

    // Takes the channel (once) and installs the host's call handler on it. The handler holds
    // this delegate weakly: a call that arrives after it is gone gets no answer.
    void applicationDidFinishLaunching(FileOpenChannel* channel);

    const QStringList& pendingFiles() const { return m_pendingFiles; }
    FileOpenChannel* methodChannel() const { return m_methodChannel; }

private:
    void handleCall(const MethodCall& call, const FileOpenChannel::ReplyCallback& reply);
    void openFileDialog(const FileOpenChannel::ReplyCallback& reply);
    static MethodResult createBookmark(const QVariant& argument);
    static MethodResult resolveBookmark(const QVariant& argument);

    QStringList m_pendingFiles;
    FileOpenChannel* m_methodChannel = nullptr;
    FilePicker m_picker;
};

}  // namespace kt
