/*
 * Builds one of two sets of window controls and keeps its look in line with a State. The set is
 * chosen once, in the constructor, which installs the row layout, builds the buttons into it and
 * then applies the state; applyState() relies on those buttons being there. Clicks leave through
 * the two callbacks, and the maximise click first passes a check of canMaximize.
 */
#include "kt01/ui/canvas/platform_header_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"

namespace kt {

namespace {

// Read when controls are constructed, so a change affects those built afterwards and not the ones
// already on screen.
bool g_appleForTesting = false;

const QColor kCloseFill(0xFF, 0x5F, 0x57);
const QColor kMinimizeFill(0xFE, 0xBC, 0x2E);
const QColor kMaximizeFill(0x28, 0xC8, 0x40);
const QColor kDisabledFill(0x9E, 0x9E, 0x9E);
constexpr int kControlIconPixels = 18;

// Shows what a click will do, not the present state: a maximised window gets the icon for leaving
// full size.
char16_t maximizeIcon(bool isMaximized)
{
    return isMaximized ? icons::fullscreenExit : icons::fullscreen;
}

QString maximizeLabel(bool isMaximized)
{
    const auto strings = appStrings();
    return isMaximized ? strings->guiEnvRestore() : strings->platformHeaderIconsMaximize();
}

}  // namespace

MacCircleButton::MacCircleButton(const QColor& fill, char16_t icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_fill(fill)
    , m_icon(icon)
{
    setFixedSize(kDiameter, kDiameter);
    setCursor(Qt::ArrowCursor);
    // Without focus, a click on a control does not take the keyboard away from the document.
    setFocusPolicy(Qt::NoFocus);
    setLook(fill, icon, label);
}

void MacCircleButton::setLook(const QColor& fill, char16_t icon, const QString& label)
{
    m_fill = fill;
    m_icon = icon;
    setAccessibleName(label);
    setToolTip(label);
    update();
}

void MacCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = m_fill;
    outline.setAlphaF(0.8f);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(m_fill);
    // Inset by half the 0.5-pixel pen, so the outline stays inside the widget: an ellipse 11.5
    // wide plus 0.25 on each side fills the 12 pixels.
    painter.drawEllipse(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    if (m_hovered) {
        painter.setFont(Icons::font(8));
        painter.setPen(QColor(0, 0, 0, 128));
        painter.drawText(rect(), Qt::AlignCenter, materialIconName(m_icon));
    }
}

void MacCircleButton::enterEvent(QEnterEvent* event)
{
    // paintEvent() draws the icon from this flag, so each change of it needs an update().
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MacCircleButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

PlatformHeaderIcons::PlatformHeaderIcons(
    std::function<void()> onClose, std::function<void()> onMaximize, State state, QWidget* parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_onMaximize(std::move(onMaximize))
    , m_state(std::move(state))
    , m_apple(isApplePlatform())
{
    // Must be installed before either build method runs, since both fetch it through layout() and
    // cast it to QHBoxLayout.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_apple)
        buildMacIcons();
    else
        buildWindowsIcons();
    applyState();
}

bool PlatformHeaderIcons::isApplePlatform()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return g_appleForTesting;
#endif
}

void PlatformHeaderIcons::setAppleStyleForTesting(bool apple)
{
    g_appleForTesting = apple;
}

void PlatformHeaderIcons::buildMacIcons()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setSpacing(8);
    auto* close = new MacCircleButton(kCloseFill, icons::close, QStringLiteral("Close"), this);
    auto* minimize = new MacCircleButton(kMinimizeFill, icons::remove, QStringLiteral("Minimize"), this);
    // Needs no label yet: the constructor calls applyState() right after the build, which sets the
    // label, the icon and the fill.
    auto* maximize = new MacCircleButton(kMaximizeFill, icons::fullscreen, QString(), this);
    connect(close, &QAbstractButton::clicked, this, [this] {
        // An empty std::function throws when called, so a missing callback makes the click do
        // nothing.
        if (m_onClose)
            m_onClose();
    });
    connect(maximize, &QAbstractButton::clicked, this, &PlatformHeaderIcons::onMaximizeClicked);
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(close), static_cast<QAbstractButton*>(minimize),
             static_cast<QAbstractButton*>(maximize)})
        row->addWidget(button, 0, Qt::AlignVCenter);
    m_close = close;
    m_minimize = minimize;
    m_maximize = maximize;
}

void PlatformHeaderIcons::buildWindowsIcons()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setSpacing(0);
    auto makeButton = [this, row] {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kControlIconPixels, kControlIconPixels));
        button->setFixedSize(28, 28);
        button->setFocusPolicy(Qt::NoFocus);
        // A radius of 14 on a 28-pixel button makes the hover background a full circle.
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 14px; }"
                                             "QToolButton:hover { background: rgba(127, 127, 127, 40); }"));
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    // The order of creation is the order in the row, so close ends up at the right. m_minimize
    // stays null in this set.
    m_maximize = makeButton();
    m_close = makeButton();
    m_close->setToolTip(appStrings()->close());
    m_close->setAccessibleName(m_close->toolTip());
    connect(m_maximize, &QAbstractButton::clicked, this, &PlatformHeaderIcons::onMaximizeClicked);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
}

void PlatformHeaderIcons::setState(const State& state)
{
    m_state = state;
    applyState();
}

void PlatformHeaderIcons::applyState()
{
    const QString label = maximizeLabel(m_state.isMaximized);
    const char16_t icon = maximizeIcon(m_state.isMaximized);
    if (m_apple) {
        // The cast holds because m_apple also decided which set was built. A circle that cannot
        // maximise turns grey but stays enabled, so onMaximizeClicked() has to stop the click.
        // This set does not use iconColor.
        static_cast<MacCircleButton*>(m_maximize)
            ->setLook(m_state.canMaximize ? kMaximizeFill : kDisabledFill, icon,
                m_state.isMaximized ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
        return;
    }
    m_maximize->setIcon(Icons::icon(materialIconName(icon), kControlIconPixels, m_state.iconColor));
    m_maximize->setToolTip(label);
    m_maximize->setAccessibleName(label);
    m_maximize->setEnabled(m_state.canMaximize);
    // The colour is part of the rendered icon, so the close icon is made anew as well when the bar
    // changes between active and inactive.
    m_close->setIcon(Icons::icon(materialIconName(icons::close), kControlIconPixels, m_state.iconColor));
}

void PlatformHeaderIcons::onMaximizeClicked()
{
    // Covers both sets: the icon button is disabled in this case, the circle is not.
    if (m_state.canMaximize && m_onMaximize)
        m_onMaximize();
}

}  // namespace kt
