/*
 * Paints the two start-up pages, each filling its whole area itself. The theme is looked up at
 * every paint, so one attached after construction still takes effect.
 */
#include "kt01/ui/root/splash_widget.h"

#include <QPainter>

#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

SplashWidget::SplashWidget(QWidget* parent)
    : QWidget(parent)
    , m_logo(QString::fromLatin1(kLogoResource))
{
}

void SplashWidget::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), theme.colors.background);
    const QColor orange(0xFF9800);
    const int border = 4;
    painter.fillRect(QRect(0, 0, width(), border), orange);
    painter.fillRect(QRect(0, height() - border, width(), border), orange);
    painter.fillRect(QRect(0, 0, border, height()), orange);
    painter.fillRect(QRect(width() - border, 0, border, height()), orange);
    if (!m_logo.isNull()) {
        // The logo is only ever shrunk, never enlarged, to stay inside the border. In a widget of
        // 400 by 300 the room is 392 by 292, so a logo of 800 by 400 becomes 392 by 196 and is
        // drawn at (4, 52).
        const QPixmap logo =
            m_logo.size().width() > width() - 2 * border || m_logo.size().height() > height() - 2 * border
            ? m_logo.scaled(size() - QSize(2 * border, 2 * border), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : m_logo;
        painter.drawPixmap((width() - logo.width()) / 2, (height() - logo.height()) / 2, logo);
        return;
    }
    const QPixmap icon = Icons::pixmap(Icons::nameFor(58164), 64, theme.colors.textPrimary, devicePixelRatioF());
    painter.drawPixmap((width() - 64) / 2, (height() - 64) / 2, icon);
}

BlankWidget::BlankWidget(QWidget* parent)
    : QWidget(parent)
{
}

void BlankWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).colors.background);
}

}  // namespace kt
