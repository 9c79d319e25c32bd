/*
 * Keeps a set of floating sub-windows in step with the workspace and the window manager, and
 * paints their shadows. A notification from either one leads to sync(), which reuses, creates or
 * retires sub-windows and restacks them. Both sync() and a resize may schedule a collapse, which
 * closes surplus views of a document and then shows a notice. Size reports and collapses run from
 * the event loop, each behind a pending flag, so that bursts of changes do not pile up.
 */
#include "kt01/ui/canvas/canvas_work_area.h"

#include <algorithm>
#include <set>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/canvas/canvas_workspace.h"
#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_window.h"

namespace kt {

namespace {

// For each document, the window it keeps when the views are reduced: its active window, else
// its last one.
std::set<DocumentWindow*> windowsToKeep(const std::vector<DocumentWindow*>& windows)
{
    std::map<const DataEnvironment*, DocumentWindow*> kept;
    for (DocumentWindow* window : windows) {
        DocumentWindow*& slot = kept[&window->dataEnvironment()];
        // A later window replaces the slot until an active one holds it. With A1 (active) and A2
        // of one document and B1 and B2 of another, none of them active, A1 and B2 are kept.
        if (!slot || !slot->isActive())
            slot = window;
    }
    std::set<DocumentWindow*> result;
    for (const auto& [document, window] : kept)
        result.insert(window);
    return result;
}

}  // namespace

CanvasWorkArea::CanvasWorkArea(
    CanvasWorkspace& workspace, CanvasSubWindow::ContentFactory contentFactory, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_contentFactory(std::move(contentFactory))
{
    setAutoFillBackground(false);
    m_workspaceSubscription = workspace.workspaceChanges().subscribe([this] { sync(); });
    m_managerSubscription = workspace.windowManager().subscribe([this] { sync(); });
    // The filter sits on the application because a press goes to the innermost widget of a
    // window's content, which the canvas would not see otherwise.
    qApp->installEventFilter(this);
    sync();
}

CanvasWorkArea::~CanvasWorkArea() = default;

CanvasSubWindow* CanvasWorkArea::subWindow(const QString& windowId) const
{
    const auto found = m_subWindows.find(windowId);
    return found == m_subWindows.end() ? nullptr : found->second;
}

std::vector<CanvasSubWindow*> CanvasWorkArea::stackedSubWindows() const
{
    std::vector<CanvasSubWindow*> stacked;
    // Qt keeps child widgets in stacking order and raise() moves one to the end, so this order is
    // back to front. The lookup below skips sub-windows that are retired but not yet deleted.
    for (QObject* child : children()) {
        auto* window = qobject_cast<CanvasSubWindow*>(child);
        if (window && subWindow(window->windowId()) == window)
            stacked.push_back(window);
    }
    return stacked;
}

void CanvasWorkArea::sync()
{
    const CanvasWindowManager& manager = m_workspace.windowManager();
    std::map<QString, DocumentWindow*> open;
    for (DocumentWindow* window : m_workspace.documentWindows())
        open[window->id()] = window;
    std::map<QString, CanvasSubWindow*> shown;
    const std::vector<QString> order = manager.windowZOrder();
    // Back to front, so that each raise puts the next window above the previous.
    for (auto id = order.rbegin(); id != order.rend(); ++id) {
        // An id needs both an open window and a geometry to be shown; one that lacks either stays
        // in m_subWindows and is retired after the loop.
        const auto window = open.find(*id);
        if (window == open.end() || !manager.getWindowGeometry(*id))
            continue;
        CanvasSubWindow* sub = subWindow(*id);
        if (sub && &sub->documentWindow() != window->second)
            sub = nullptr;
        if (!sub) {
            sub = new CanvasSubWindow(m_workspace, *window->second, m_contentFactory, this);
            // The shadow is painted by the canvas, not by the sub-window, so a new elevation needs
            // a repaint here.
            connect(sub, &CanvasSubWindow::elevationChanged, this, qOverload<>(&QWidget::update));
            sub->show();
        } else {
            sub->refresh();
        }
        sub->raise();
        shown[*id] = sub;
        m_subWindows.erase(*id);
    }
    // A window may be gone while one of its own handlers is still running: hide it now, delete
    // it once control is back in the event loop.
    for (auto& [id, stale] : m_subWindows) {
        stale->hide();
        stale->deleteLater();
    }
    m_subWindows = std::move(shown);
    scheduleCollapseIfNeeded();
    update();
}

void CanvasWorkArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reportCanvasSize();
    scheduleCollapseIfNeeded();
}

void CanvasWorkArea::reportCanvasSize()
{
    // Several resizes before the timer fires make one report, which reads the size current at that
    // time.
    if (m_sizeReportPending)
        return;
    m_sizeReportPending = true;
    // Handed over after the layout pass, never from inside it.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the manager is told, so that a resize caused by its reaction can schedule
        // a new report.
        m_sizeReportPending = false;
        const QSizeF current(size());
        if (current != m_workspace.windowManager().canvasSize())
            m_workspace.windowManager().setCanvasSize(current);
    });
}

bool CanvasWorkArea::needsCollapse() const
{
    // The manager's rule, on the size the canvas has now (the manager learns it a moment later).
    if (!CanvasWindowManager::isCompactSize(QSizeF(size())))
        return false;
    const std::vector<DocumentWindow*> windows = m_workspace.documentWindows();
    // Three windows on two documents keep two, and 2 < 3 asks for a collapse.
    return windowsToKeep(windows).size() < windows.size();
}

void CanvasWorkArea::scheduleCollapseIfNeeded()
{
    if (m_collapsing || !isVisible() || !needsCollapse())
        return;
    // Set here rather than in the coroutine, because each close may bring on another sync() that
    // would schedule a second collapse. It stays set until the notice has been answered.
    m_collapsing = true;
    QTimer::singleShot(0, this, [this] { runDetached(collapseToSingleView(), QStringLiteral("CanvasWorkArea")); });
}

QCoro::Task<> CanvasWorkArea::collapseToSingleView()
{
    // The canvas may be destroyed during an await. The code after it therefore works on locals and
    // checks this pointer before it touches a member.
    QPointer<CanvasWorkArea> self(this);
    CanvasWorkspace& workspace = m_workspace;
    const std::vector<DocumentWindow*> windows = workspace.documentWindows();
    const std::set<DocumentWindow*> keep = windowsToKeep(windows);
    // Windows may have closed between the scheduling and this call, leaving nothing to reduce.
    if (keep.size() == windows.size()) {
        m_collapsing = false;
        co_return;
    }
    DocumentWindow* front = nullptr;
    for (DocumentWindow* window : windows) {
        // Picks the active window among those kept, or the last of them when none is active.
        if (keep.contains(window) && (!front || !front->isActive()))
            front = window;
    }
    // Closes without asking. Each document keeps a window in the set, so no document loses its
    // last view here.
    for (DocumentWindow* window : windows) {
        if (!keep.contains(window))
            co_await workspace.closeDocumentWindow(*window);
    }
    if (front) {
        CanvasWindowManager& manager = workspace.windowManager();
        const auto geometry = manager.getWindowGeometry(front->id());
        // The title bar's restore control makes this same call, so a window that is maximised
        // already is left alone.
        if (geometry && !geometry->isMaximized)
            manager.maximizeWindow(front->id());
    }
    if (!self)
        co_return;
    co_await showViewsReduced();
    if (self)
        m_collapsing = false;
}

QCoro::Task<> CanvasWorkArea::showViewsReduced()
{
    const auto strings = appStrings();
    auto* dialog = new ChoiceDialog(strings->viewsReducedTitle(), strings->viewsReducedMessage(),
        {{strings->close(), QStringLiteral("close"), true}}, this);
    m_viewsReduced = dialog;
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    co_await std::move(answering);
}

bool CanvasWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter also sees objects that are not widgets; the check makes the casts
    // below valid.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    // A press in a window's content makes the window active; the press still reaches the content.
    for (auto* widget = static_cast<QWidget*>(watched); widget && widget != this; widget = widget->parentWidget()) {
        auto* sub = qobject_cast<CanvasSubWindow*>(widget);
        // Climbs on until it meets a direct child of this canvas, so a sub-window of another
        // canvas does not count.
        if (!sub || sub->parentWidget() != this)
            continue;
        // A press on the title bar is not content; the bar activates its window itself.
        if (sub->content()
            && (watched == sub->content() || sub->content()->isAncestorOf(static_cast<QWidget*>(watched))))
            sub->activateFromContent();
        break;
    }
    return false;
}

void CanvasWorkArea::paintEvent(QPaintEvent*)
{
    const ThemeRoles& roles = AppTheme::of(this).roles;
    QPainter painter(this);
    painter.fillRect(rect(), roles.surfaceContainerHighest.isValid() ? roles.surfaceContainerHighest : roles.surface);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted on the canvas, the shadows lie beneath all sub-windows and never darken a window
    // further back.
    for (const CanvasSubWindow* window : stackedSubWindows()) {
        if (window->isVisible())
            paintShadow(painter, *window);
    }
}

void CanvasWorkArea::paintShadow(QPainter& painter, const CanvasSubWindow& window) const
{
    // Layers of a faint rounded rectangle, each a little larger, build a soft shadow whose reach
    // and offset grow with the elevation.
    const double elevation = window.elevation();
    // Elevation 8 gives 12 layers, moved down by 4. At least one layer is kept, because the alpha
    // below divides by the count.
    const int layers = std::max(1, static_cast<int>(elevation * 1.5));
    const QRectF base = QRectF(window.geometry()).translated(0, elevation / 2);
    const bool dark = AppTheme::of(this).isDark;
    const double strength = dark ? 0.5 : 0.22;
    painter.setPen(Qt::NoPen);
    for (int i = layers; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(255 * strength / layers)));
        const double spread = i;
        // The layers overlap near the window and thin out away from it. With 12 layers in the
        // light theme each has alpha 4 (255 * 0.22 / 12, cut to a whole number), and the outermost
        // reaches 12 pixels to the sides and below but 6 above.
        painter.drawRoundedRect(base.adjusted(-spread, -spread / 2, spread, spread),
            CanvasSubWindow::kCornerRadius + spread, CanvasSubWindow::kCornerRadius + spread);
    }
}

}  // namespace kt
