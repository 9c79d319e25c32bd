/*
 * Shows the update card over its parent window and keeps it at the top right. The release notes
 * link is filtered once, at construction, and that filtered value decides both whether the button
 * exists and what openReleaseNotes() opens. The card watches the window's events, and a resize
 * leads back to place(), which computes width, height and position anew.
 */
#include "kt01/ui/account/update_notice_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/services/update/update_service.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/root/desktop_services.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

// Only an https link leaves the application, whatever the feed says.
std::optional<QUrl> httpsOnly(const std::optional<QUrl>& url)
{
    if (url && url->isValid() && url->scheme() == QLatin1String("https") && !url->host().isEmpty())
        return url;
    return std::nullopt;
}

}  // namespace

UpdateNoticeBar::UpdateNoticeBar(const UpdateNotice& notice, DesktopServices& desktop, QWidget* window)
    : QWidget(window)
    , m_desktop(desktop)
    , m_notesUrl(httpsOnly(notice.notesUrl))
{
    const AppTheme& theme = AppTheme::of(window);
    setObjectName(QStringLiteral("updateNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addWidget(new IconLabel(QStringLiteral("system_update"), 24, theme.roles.primary, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(6);
    m_text = new QLabel(appStrings()->updateNoticeAvailable(notice.version), this);
    m_text->setFont(TextStyles::sized(14, 600));
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.onSurface.name()));
    column->addWidget(m_text);
    if (m_notesUrl) {
        m_notes = new BusyButton(appStrings()->updateNoticeReleaseNotes(), BusyButton::Look::text, this);
        connect(m_notes, &QPushButton::clicked, this, &UpdateNoticeBar::openReleaseNotes);
        column->addWidget(m_notes, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(Icons::icon(QStringLiteral("close"), 18, theme.roles.onSurfaceVariant));
    m_close->setToolTip(appStrings()->close());
    m_close->setAccessibleName(appStrings()->close());
    // Deletion waits for the event loop, because the button that sends this signal is a child of
    // the card and is still handling its click.
    connect(m_close, &QToolButton::clicked, this, &QWidget::deleteLater);
    row->addWidget(m_close, 0, Qt::AlignTop);
    window->installEventFilter(this);
    // Comes after the rows are filled, since the height is taken from the layout's content.
    place();
    show();
    raise();
}

bool UpdateNoticeBar::openReleaseNotes()
{
    return m_notesUrl && m_desktop.openUrl(*m_notesUrl);
}

void UpdateNoticeBar::place()
{
    QWidget* window = parentWidget();
    // In a window 1000 wide the card is 360 wide at x = 1000 - 360 - 16 = 624; in one 300 wide it
    // shrinks to 268 at x = 16. It never gets narrower than 200.
    const int width = std::min(kWidth, window->width() - 2 * kMargin);
    setFixedWidth(std::max(200, width));
    // The width must be fixed first, because the wrapped text's height depends on it.
    // heightForWidth() is negative when the layout has no such dependency, and then the size hint
    // serves.
    setFixedHeight(heightForWidth(this->width()) > 0 ? heightForWidth(this->width()) : sizeHint().height());
    move(window->width() - this->width() - kMargin, kTop);
}

bool UpdateNoticeBar::eventFilter(QObject* watched, QEvent* event)
{
    // The window already has its new size when this event arrives. The event is passed on, so the
    // window still handles it itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void UpdateNoticeBar::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    paintFloatingBox(painter, rect(), 12, theme.roles.surface, theme.roles.outline);
}

}  // namespace kt
