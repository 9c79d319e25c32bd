// Keeps the main window's title in step with the workspace's active document: the product name
// alone, followed by " - " and the document's file name, with "* " before the name while the
// document has unsaved changes. It listens to the workspace (document switches) and to the
// active document only (its dirty flag); switching documents moves the document listener.
#pragma once

#include <functional>

#include <QString>

#include "kt01/utils/notifier.h"

namespace kt {

class DataEnvironment;

// "Kestrune Timetable", "Kestrune Timetable - school.ktt" or "Kestrune Timetable - * school.ktt".
QString composeWindowTitle(const DataEnvironment* activeDocument);

class WindowTitleTracker {
public:
    static inline const QString kProductName = QStringLiteral("Kestrune Timetable");

    using ActiveDocument = std::function<DataEnvironment*()>;
    using TitleSink = std::function<void(const QString& title)>;

    // Sets the title once at once. The workspace must outlive the tracker.
    WindowTitleTracker(Notifier& workspace, ActiveDocument activeDocument, TitleSink setTitle);

    DataEnvironment* listenedEnvironment() const { return m_listened; }
    void updateWindowTitle();

private:
    void onWorkspaceChanged();

    ActiveDocument m_activeDocument;
    TitleSink m_setTitle;
    DataEnvironment* m_listened = nullptr;
    Subscription m_documentSubscription;
    Subscription m_workspaceSubscription;
};

}  // namespace kt
