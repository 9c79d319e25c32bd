/*
 * Composes the title from the active document and passes it to a sink. Workspace notices may move
 * the document subscription and then refresh the title; document notices just refresh it.
 */
#include "kt01/ui/root/window_title.h"

#include "kt01/environment/data_environment.h"
#include "kt01/utils/error_logger.h"

namespace kt {

QString composeWindowTitle(const DataEnvironment* activeDocument)
{
    if (!activeDocument)
        return WindowTitleTracker::kProductName;
    const QString star = activeDocument->hasUnsavedChanges() ? QStringLiteral("* ") : QString();
    return WindowTitleTracker::kProductName + QStringLiteral(" - ") + star + activeDocument->metadata().fileName;
}

WindowTitleTracker::WindowTitleTracker(Notifier& workspace, ActiveDocument activeDocument, TitleSink setTitle)
    : m_activeDocument(std::move(activeDocument))
    , m_setTitle(std::move(setTitle))
{
    m_workspaceSubscription = workspace.subscribe([this] { onWorkspaceChanged(); });
    // A document already active at the start is listened to as well.
    onWorkspaceChanged();
}

// The subscription moves only when the active pointer differs from m_listened, so repeated notices
// do not pile up listeners. The old one is dropped before the new one is made, and with no active
// document none remains. The title is refreshed even if the document stayed the same.
void WindowTitleTracker::onWorkspaceChanged()
{
    DataEnvironment* active = m_activeDocument();
    if (active != m_listened) {
        m_documentSubscription.reset();
        if (active)
            m_documentSubscription = active->subscribe([this] { updateWindowTitle(); });
        m_listened = active;
    }
    updateWindowTitle();
}

void WindowTitleTracker::updateWindowTitle()
{
    const QString title = composeWindowTitle(m_activeDocument());
    m_setTitle(title);
    ErrorLogger::logDebug(QStringLiteral("KestruneApp"), QStringLiteral("Window title updated: ") + title);
}

}  // namespace kt
