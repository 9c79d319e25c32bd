/*
 * Builds one message bar at a time and keeps it centred near the window's bottom edge.
 * showSnackBar() removes the bar in place, makes a new one and starts its timer; the close button,
 * the timer and the next message all end in removeCurrentSnackBar(). The host is only as large as
 * its bar and hidden without one, and it watches the window's resize events to place itself again.
 * Other code reaches the host through the global key, which holds a guarded pointer and so gives
 * null once the host is destroyed.
 */
#include "kt01/ui/root/snack_bar_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/clock.h"

namespace kt {

namespace {

constexpr int kBarMaxWidth = 560;
constexpr int kBarMargin = 16;

}  // namespace

QString SnackBar::iconNameFor(MessageType type)
{
    switch (type) {
    case MessageType::success:
        return QStringLiteral("check_circle_outline");
    case MessageType::info:
        return QStringLiteral("info_outline");
    case MessageType::warning:
        return QStringLiteral("warning_amber");
    case MessageType::error:
        return QStringLiteral("error_outline");
    }
    // Reached only by a value outside the four enumerators; it is then shown as info, as in
    // colourFor().
    return QStringLiteral("info_outline");
}

QColor SnackBar::colourFor(MessageType type, const QWidget* at)
{
    const AppColors& colours = AppColors::of(at);
    switch (type) {
    case MessageType::success:
        return colours.success;
    case MessageType::info:
        return colours.info;
    case MessageType::warning:
        return colours.warning;
    case MessageType::error:
        return colours.danger;
    }
    return colours.info;
}

SnackBar::SnackBar(const UserMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_messageId(message.id())
{
    const AppColors& colours = AppColors::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(0);
    m_icon = new IconLabel(iconNameFor(message.type()), 20, colourFor(message.type(), parent), this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title = new QLabel(message.title(), this);
    m_title->setFont(TextStyles::sized(14, 600));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    // A missing description and an empty one are treated alike: no label is made, and
    // descriptionLabel() stays null.
    const QString description = message.description().value_or(QString());
    if (!description.isEmpty()) {
        m_description = new QLabel(description, this);
        m_description->setFont(TextStyles::sized(12));
        m_description->setWordWrap(true);
        column->addWidget(m_description);
    }
    row->addLayout(column, 1);
    row->addSpacing(8);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(Icons::icon(QStringLiteral("close"), 18, colours.textPrimary));
    m_close->setIconSize(QSize(18, 18));
    connect(m_close, &QToolButton::clicked, this, &SnackBar::closeRequested);
    row->addWidget(m_close, 0, Qt::AlignTop);
    // The labels inherit this palette from the bar, so the text colour is set once here.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colours.textPrimary);
    setPalette(palette);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    const AppColors& colours = AppColors::of(this);
    QPainter painter(this);
    paintFloatingBox(painter, rect(), 8, colours.surface, colours.border);
}

SnackBarHost::SnackBarHost(QWidget* window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    if (window)
        window->installEventFilter(this);
    place();
    hide();
}

SnackBarHost::~SnackBarHost() = default;

void SnackBarHost::showSnackBar(const UserMessage& message)
{
    // Besides the old bar this drops its timer, which would otherwise close the new bar too early.
    removeCurrentSnackBar();
    m_current = new SnackBar(message, this);
    connect(m_current, &SnackBar::closeRequested, this, &SnackBarHost::removeCurrentSnackBar);
    m_shownIds << message.id();
    m_dismissTimer = Clock::current().singleShot(message.autoDismissAfter(), [this] { removeCurrentSnackBar(); });
    show();
    raise();
    m_current->show();
    // place() does nothing without a current bar, so it has to follow the assignment of m_current.
    place();
}

void SnackBarHost::removeCurrentSnackBar()
{
    m_dismissTimer.reset();
    if (m_current) {
        // The call may come from the bar's own close button, so the bar is hidden now and deleted
        // once the event loop is back. Clearing m_current at once stops place() from touching the
        // old bar.
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    hide();
}

void SnackBarHost::place()
{
    QWidget* window = parentWidget();
    if (!window || !m_current)
        return;
    // A window 1000 wide gives min(560, 968) = 560, one of 400 gives 368, and one of 200 gives
    // 168, which the next line raises to 200.
    const int width = std::min(kBarMaxWidth, window->width() - 2 * kBarMargin);
    m_current->setFixedWidth(std::max(200, width));
    // With word-wrapped labels the height depends on the width, so the width is fixed first.
    // heightForWidth() is negative when the layout has no such dependence, and the size hint
    // serves instead.
    const int height = m_current->heightForWidth(m_current->width()) > 0 ? m_current->heightForWidth(m_current->width())
                                                                         : m_current->sizeHint().height();
    m_current->setFixedHeight(height);
    // A bar 560 by 60 in a window of 1000 by 800 lands at x = 220, y = 724.
    setGeometry(
        (window->width() - m_current->width()) / 2, window->height() - height - kBarMargin, m_current->width(), height);
    m_current->move(0, 0);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed: the base class returns false, so the window still handles its
    // resize.
    return QWidget::eventFilter(watched, event);
}

ScaffoldMessengerKey& rootScaffoldMessengerKey()
{
    static ScaffoldMessengerKey key;
    return key;
}

}  // namespace kt
