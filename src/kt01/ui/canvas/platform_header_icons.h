// The window controls at the left of a canvas window's title bar, drawn in the manner of the
// host platform: three coloured circles (close, minimise, maximise) on Apple platforms, two icon
// buttons (maximise or restore, close) elsewhere. On Linux the second set is drawn; a switch
// draws the Apple set anyway, for screenshots and tests.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QToolButton;

namespace kt {

// One circle of the Apple set: filled with its colour, showing its icon while hovered.
class MacCircleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 12;

    MacCircleButton(const QColor& fill, char16_t icon, const QString& label, QWidget* parent = nullptr);

    void setLook(const QColor& fill, char16_t icon, const QString& label);
    QColor fill() const { return m_fill; }
    char16_t icon() const { return m_icon; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_fill;
    char16_t m_icon;
    bool m_hovered = false;
};

class PlatformHeaderIcons : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool isMaximized = false;
        bool canMaximize = true;
        QColor iconColor;
    };

    PlatformHeaderIcons(
        std::function<void()> onClose, std::function<void()> onMaximize, State state, QWidget* parent = nullptr);

    // True on macOS, or while the test switch asks for the Apple set.
    static bool isApplePlatform();
    static void setAppleStyleForTesting(bool apple);

    void setState(const State& state);
    const State& state() const { return m_state; }
    bool isAppleStyle() const { return m_apple; }

    // The controls by their function, in either set; the minimise control exists only in the
    // Apple set.
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* maximizeButton() const { return m_maximize; }
    QAbstractButton* minimizeButton() const { return m_minimize; }

private:
    void buildMacIcons();
    void buildWindowsIcons();
    void applyState();
    void onMaximizeClicked();

    std::function<void()> m_onClose;
    std::function<void()> m_onMaximize;
    State m_state;
    bool m_apple;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_maximize = nullptr;
    QAbstractButton* m_minimize = nullptr;
};

}  // namespace kt
