// The 40-pixel title bar of a canvas window: the window controls at the left, the title centred
// in the rest. A press activates the window; a drag moves it through the window manager unless
// it is maximised. Owned by its CanvasSubWindow.
#pragma once

#include <optional>

#include <QPointF>
#include <QWidget>

#include "kt01/ui/canvas/platform_header_icons.h"

namespace kt {

class CanvasWorkspace;
class DocumentWindow;

class CanvasTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    CanvasTitleBar(CanvasWorkspace& workspace, DocumentWindow& window, QWidget* parent);

    // Takes the title, the active look and the maximised state; redraws.
    void setLook(const QString& title, bool active, bool isMaximized, bool canMaximize);
    const QString& title() const { return m_title; }
    PlatformHeaderIcons* controls() const { return m_controls; }
    bool isDragging() const { return m_lastPointer.has_value() && m_dragStarted; }
    // The title and control colour of the current look.
    QColor foreground() const;

Q_SIGNALS:
    // A title-bar drag ended; the manager does not notify for that.
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void endGesture();

    CanvasWorkspace& m_workspace;
    DocumentWindow& m_window;
    PlatformHeaderIcons* m_controls;
    QString m_title;
    bool m_active = false;
    bool m_isMaximized = false;
    std::optional<QPointF> m_lastPointer;
    bool m_dragStarted = false;
};

}  // namespace kt
