// One document window floating on the canvas: a rounded frame with an elevation shadow and an
// outline (blue while active), the title bar, the window's content below it, and eight resize
// zones along its edges while it is not maximised. Its geometry, stacking and drag state belong
// to the window manager; it only shows them and forwards gestures. Keyed by the window id; owned
// by the CanvasWorkArea, which borrows the workspace and the document window.
#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "kt01/utils/notifier.h"

class QVariantAnimation;

namespace kt {

class CanvasResizeHandle;
class CanvasTitleBar;
class CanvasWorkspace;
class DocumentWindow;
class KTObject;
class PlatformHeaderIcons;

class CanvasSubWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the content of a document window (normally a DocumentWindowContent) under the given
    // parent, so that it finds the theme while it is built.
    using ContentFactory = std::function<QWidget*(DocumentWindow& window, QWidget* parent)>;

    static constexpr double kDraggedElevation = 12;
    static constexpr double kActiveElevation = 8;
    static constexpr double kInactiveElevation = 2;
    static constexpr double kCornerRadius = 8;
    static inline const QColor kActiveOutline = QColor(0x21, 0x96, 0xF3);

    CanvasSubWindow(CanvasWorkspace& workspace, DocumentWindow& window, const ContentFactory& factory, QWidget* parent);
    ~CanvasSubWindow() override;

    const QString& windowId() const { return m_windowId; }
    DocumentWindow& documentWindow() const { return m_window; }

    // Takes geometry, activity, drag state and title from the manager and the window.
    void refresh();
    // The elevation the frame moves to (12 dragged, 8 active, 2 inactive) and the one drawn now,
    // which follows over 200 ms.
    double targetElevation() const;
    double elevation() const { return m_elevation; }
    bool isActiveWindow() const { return m_active; }
    int outlineWidth() const { return m_active ? 2 : 1; }
    QString title() const;

    CanvasTitleBar* titleBar() const { return m_titleBar; }
    PlatformHeaderIcons* controls() const;
    QWidget* content() const { return m_content; }
    // The visible resize zones: eight, none while maximised.
    std::vector<CanvasResizeHandle*> resizeHandles() const;
    // A press in the content makes the window active.
    void activateFromContent();

    // ---- Titles ----
    static QString getWindowTitle(const DocumentWindow& window);
    static QString getBranchNodeLabel(const QString& entityType, const DocumentWindow& window);
    static QString getEntityDescription(const KTObject* entity);

Q_SIGNALS:
    void elevationChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void animateElevation();

    CanvasWorkspace& m_workspace;
    DocumentWindow& m_window;
    QString m_windowId;
    CanvasTitleBar* m_titleBar;
    QWidget* m_contentHost;
    QPointer<QWidget> m_content;
    std::vector<CanvasResizeHandle*> m_handles;
    QVariantAnimation* m_elevationAnimation;
    double m_elevation;
    bool m_active = false;
    bool m_maximized = false;
    Subscription m_windowSubscription;
    Subscription m_schoolSubscription;
};

}  // namespace kt
