/*
 * Lays out and paints the frame that account screens fill. The constructor nests a scroll area, a
 * canvas and the card, and the add methods append to the card's vertical layout, so the order of
 * the calls is the order on screen. Page and card look the theme up at each paint, while the
 * shadow and the style sheets take their colours once, when they are created. showMessageIn drives
 * labels such as the one addErrorLabel returns.
 */
#include "kt01/ui/account/account_page.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

// The card: the theme's surface in a rounded rectangle.
class AccountCard : public QWidget {
public:
    explicit AccountCard(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::of(this).roles.surface);
        painter.drawRoundedRect(rect(), AccountPage::kCardRadius, AccountPage::kCardRadius);
    }
};

QWidget* roundIcon(const QString& name, const AppTheme& theme, QWidget* parent)
{
    auto* icon = new IconLabel(name, 36, theme.roles.onPrimaryContainer, parent);
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    // The radius of 36 is half the 72-pixel side, which turns the square into a circle; change the
    // two together.
    icon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 36px;").arg(theme.roles.primaryContainer.name()));
    return icon;
}

}  // namespace

AccountPage::AccountPage(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport and canvas are transparent because the page behind them paints the gradient, which
    // therefore stays still while the card scrolls.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto* canvas = new QWidget(scroll);
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(24, 24, 24, 24);
    m_cardWidget = new AccountCard(canvas);
    m_cardWidget->setMaximumWidth(kCardMaxWidth);
    // Vertically the size hint is the upper limit, so a tall window leaves space around the card
    // instead of stretching it.
    m_cardWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* shadow = new QGraphicsDropShadowEffect(m_cardWidget);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, AppTheme::of(parent).isDark ? 110 : 40));
    m_cardWidget->setGraphicsEffect(shadow);
    // The scroll area's style sheet keeps the palette's text colour from the labels in it.
    m_cardWidget->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(AppTheme::of(parent).roles.onSurface.name()));
    m_card = new QVBoxLayout(m_cardWidget);
    m_card->setContentsMargins(32, 32, 32, 32);
    m_card->setSpacing(12);
    // With no horizontal alignment the card widens to its maximum and the rest is split evenly: a
    // canvas 1000 wide has 952 between the margins, leaving 256 on either side of a 440 card.
    centre->addWidget(m_cardWidget, 0, Qt::AlignVCenter);
    // The canvas must have its layout before this call, or QScrollArea would not show it.
    scroll->setWidget(canvas);
}

void AccountPage::addHeader(const QString& icon, const QString& title, const QString& subtitle)
{
    const AppTheme& theme = AppTheme::of(this);
    if (!icon.isEmpty())
        m_card->addWidget(roundIcon(icon, theme, m_cardWidget), 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, m_cardWidget);
        heading->setObjectName(QStringLiteral("accountTitle"));
        heading->setFont(TextStyles::sized(24, 600));
        heading->setAlignment(Qt::AlignCenter);
        heading->setWordWrap(true);
        m_card->addWidget(heading);
    }
    if (subtitle.isEmpty())
        return;
    auto* lead = new QLabel(subtitle, m_cardWidget);
    lead->setFont(TextStyles::bodyMedium());
    lead->setAlignment(Qt::AlignCenter);
    lead->setWordWrap(true);
    // The label's own style sheet wins over the card's QLabel rule, which would otherwise give it
    // the onSurface colour.
    lead->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.onSurfaceVariant.name()));
    m_card->addWidget(lead);
    m_card->addSpacing(8);
}

void AccountPage::addDivider(const QString& word)
{
    const AppTheme& theme = AppTheme::of(this);
    auto* row = new QHBoxLayout();
    const auto rule = [&] {
        auto* line = new QFrame(m_cardWidget);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.roles.divider.name()));
        return line;
    };
    auto* label = new QLabel(word, m_cardWidget);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.onSurfaceVariant.name()));
    // Equal stretch on both lines keeps the word in the middle at any card width.
    row->addWidget(rule(), 1);
    row->addWidget(label);
    row->addWidget(rule(), 1);
    m_card->addLayout(row);
}

QLabel* AccountPage::addErrorLabel()
{
    auto* label = new QLabel(m_cardWidget);
    label->setFont(TextStyles::sized(13));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).roles.error.name()));
    label->hide();
    m_card->addWidget(label);
    return label;
}

void showMessageIn(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    // Presence decides, not content: an empty string that is present still shows the label.
    label->setVisible(text.has_value());
}

void AccountPage::paintEvent(QPaintEvent*)
{
    const bool dark = AppTheme::of(this).isDark;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, dark ? QColor(0x0D, 0x1B, 0x33) : QColor(0xE3, 0xEC, 0xFB));
    gradient.setColorAt(1, dark ? QColor(0x21, 0x12, 0x2E) : QColor(0xF6, 0xE9, 0xF7));
    QPainter(this).fillRect(rect(), gradient);
}

}  // namespace kt
