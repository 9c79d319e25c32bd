// Save As: asks for a path with the platform's save dialog (through the workspace prompts),
// makes sure it ends in ".ktt" and its folder exists, and writes the document there atomically.
// Failures are shown as messages; a cancelled dialog is silent.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/utils/json.h"

namespace kt {

class MessagesPanel;
class WorkspacePrompts;

struct SaveAsResult {
    QString path;
};

class FileDialogService {
public:
    // Writes the bytes to the path, replacing it atomically; raises FileSystemException.
    using Writer = std::function<void(const QString& path, const QByteArray& data)>;

    explicit FileDialogService(MessagesPanel& messages);

    // The dialogs to ask through; none until the widget layer sets them.
    void setPrompts(WorkspacePrompts* prompts) { m_prompts = prompts; }
    WorkspacePrompts* prompts() const { return m_prompts; }
    void setWriter(Writer writer) { m_writer = std::move(writer); }

    // None when the dialog gave no path, the folder does not exist or the write failed.
    QCoro::Task<std::optional<SaveAsResult>> saveDocumentAs(QString defaultFileName, Json data);

    // The name without a final ".ktt", compared case-insensitively.
    static QString withoutKttExtension(const QString& name);

private:
    MessagesPanel& m_messages;
    WorkspacePrompts* m_prompts = nullptr;
    Writer m_writer;
};

}  // namespace kt
