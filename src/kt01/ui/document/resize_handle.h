// The splitter between a document window's tree and its detail area: an 8-pixel strip with a
// small bar that the user drags sideways to change the tree's width. It lights up in the primary
// colour while hovered or dragged, in amber when the width is at a limit. Borrows the controller.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include "kt01/utils/notifier.h"

namespace kt {

class ResizablePanelController;

class ResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 8;
    static inline const QColor kLimitBar = QColor(0xFF, 0xA0, 0x00);
    static inline const QColor kLimitStrip = QColor(0xFF, 0xC1, 0x07, 102);

    // `onResizeEnd` runs when a drag ends or is cancelled.
    ResizeHandle(ResizablePanelController& controller, std::function<void()> onResizeEnd, QWidget* parent = nullptr);
    ~ResizeHandle() override;

    // Listens to another controller from now on.
    void setController(ResizablePanelController& controller);
    bool isHovered() const { return m_hovered; }
    // Hovered, or a drag is under way.
    bool isHighlighted() const;
    QColor stripColor() const;
    QColor barColor() const;
    QSize sizeHint() const override { return {kThickness, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void finishDrag();

    ResizablePanelController* m_controller;
    std::function<void()> m_onResizeEnd;
    Subscription m_subscription;
    bool m_hovered = false;
    std::optional<double> m_lastX;
};

}  // namespace kt
