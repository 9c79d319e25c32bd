// The application's root widget inside the host's main window; shows the welcome screen until
// a document is open. It receives the host's file-open channel (owned by the host), the library's
// end of which it serves.
#pragma once

#include <QWidget>

namespace kt {

class FileOpenChannel;

class RootWidget : public QWidget {
    Q_OBJECT
public:
    explicit RootWidget(QWidget* parent = nullptr);
    // `channel` may be null when the library runs without a host.
    explicit RootWidget(FileOpenChannel* channel, QWidget* parent = nullptr);

    FileOpenChannel* fileOpenChannel() const { return m_fileOpenChannel; }

private:
    FileOpenChannel* m_fileOpenChannel = nullptr;
};

}  // namespace kt
