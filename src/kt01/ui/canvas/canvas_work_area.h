// The canvas below the toolbar on which every open document window floats. It shows one
// CanvasSubWindow per window of the manager's stacking order (front-most on top), follows the
// workspace and the manager as they change, reports its own size to the manager, and on a small
// canvas reduces the views so that each document keeps one window. Borrows the workspace; owns
// its sub-windows.
#pragma once

#include <map>

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/ui/canvas/canvas_sub_window.h"
#include "kt01/utils/notifier.h"

namespace kt {

class CanvasWorkspace;

class CanvasWorkArea : public QWidget {
    Q_OBJECT
public:
    CanvasWorkArea(
        CanvasWorkspace& workspace, CanvasSubWindow::ContentFactory contentFactory, QWidget* parent = nullptr);
    ~CanvasWorkArea() override;

    // The sub-window of a window id, or null when none is shown.
    CanvasSubWindow* subWindow(const QString& windowId) const;
    // The shown sub-windows from the back to the front.
    std::vector<CanvasSubWindow*> stackedSubWindows() const;
    bool isCollapsing() const { return m_collapsing; }
    // The "Views Reduced" notice while it is open.
    QDialog* viewsReducedDialog() const { return m_viewsReduced; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the sub-windows in line with the workspace and the manager.
    void sync();
    void reportCanvasSize();
    void scheduleCollapseIfNeeded();
    bool needsCollapse() const;
    QCoro::Task<> collapseToSingleView();
    QCoro::Task<> showViewsReduced();
    void paintShadow(QPainter& painter, const CanvasSubWindow& window) const;

    CanvasWorkspace& m_workspace;
    CanvasSubWindow::ContentFactory m_contentFactory;
    std::map<QString, CanvasSubWindow*> m_subWindows;
    Subscription m_workspaceSubscription;
    Subscription m_managerSubscription;
    bool m_collapsing = false;
    bool m_sizeReportPending = false;
    QPointer<QDialog> m_viewsReduced;
};

}  // namespace kt
