/*
 * Shows the problems panel in a vertical rail that is either open, holding the full
 * ProblemsPanelWidget, or collapsed to a narrow column with an expand button, count pills and a
 * turned title. Both faces are pages of one stack, and setOpen switches the page and then the
 * width. The open width follows the top-level window, whose resize events the rail watches once it
 * has been shown. The pills are refilled from the ProblemsPanel on each of its notifications,
 * whichever page is showing.
 */
#include "kt01/ui/problems/problems_rail.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/problems/count_pill.h"
#include "kt01/ui/problems/problems_panel_widget.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/validation/problems_panel.h"

namespace kt {

namespace {

// The title turned a quarter anticlockwise, reading from bottom to top.
class TurnedLabel : public QWidget {
public:
    // Width and height are swapped against normal text: the widget is as wide as the font is high
    // and as high as the text is long, plus 2. The letter spacing is set before measuring, so the
    // length includes it.
    TurnedLabel(QString text, QColor colour, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_colour(std::move(colour))
    {
        m_font = TextStyles::sized(12, 600);
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        const QFontMetrics metrics(m_font);
        setFixedSize(metrics.height(), metrics.horizontalAdvance(m_text) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_font);
        painter.setPen(m_colour);
        // Moving the origin to the bottom left and turning by -90 makes x run upwards and y run to
        // the right. The text rectangle therefore takes the widget's height as its width.
        painter.translate(0, height());
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
    QFont m_font;
};

}  // namespace

// 30 % of the window width, kept between 200 and 340: 1000 gives 300, 600 gives 180 and is raised
// to 200, 1400 gives 420 and is cut to 340.
int ProblemsRail::openWidthFor(int windowWidth)
{
    return std::clamp(static_cast<int>(std::lround(windowWidth * 0.3)), 200, 340);
}

QColor ProblemsRail::edgeColour(const QWidget* at)
{
    const AppColors& colours = AppColors::of(at);
    return lerpColor(colours.border, colours.textSecondary, 0.4);
}

ProblemsRail::ProblemsRail(ProblemsPanel* panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto* layout = new QVBoxLayout(this);
    // 2 on top; 2 on the left keep the content clear of the 1.5-pixel edge.
    layout->setContentsMargins(2, 2, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_panelWidget = new ProblemsPanelWidget(
        m_panel, [this] { setOpen(false); }, m_stack);
    // The order of these two calls fixes the page numbers that setOpen uses: 0 for the full panel,
    // 1 for the collapsed column.
    m_stack->addWidget(m_panelWidget);
    m_stack->addWidget(buildCollapsed());
    // The pills exist by now, as refreshPills needs. The direct call that follows fills them even
    // when there is no panel to subscribe to.
    if (m_panel)
        m_subscription = m_panel->subscribe([this] { refreshPills(); });
    refreshPills();
    updateWidth();
}

ProblemsRail::~ProblemsRail() = default;

QWidget* ProblemsRail::buildCollapsed()
{
    const AppTheme& theme = AppTheme::of(parentWidget());
    m_collapsed = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_collapsed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_expand = new QToolButton(m_collapsed);
    m_expand->setAutoRaise(true);
    m_expand->setToolTip(appStrings()->problemsPanelExpand());
    m_expand->setIconSize(QSize(20, 20));
    m_expand->setIcon(Icons::icon(QStringLiteral("chevron_left"), 20, theme.roles.onSurface));
    connect(m_expand, &QToolButton::clicked, this, [this] { setOpen(true); });
    column->addWidget(m_expand, 0, Qt::AlignHCenter);
    column->addSpacing(2);
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        CountPill::Style style;
        style.fillOpacity = 0.12;
        style.borderOpacity = 0.35;
        style.radius = 10;
        style.minWidth = 22;
        style.paddingX = 5;
        style.paddingY = 2;
        auto* pill = new CountPill(style, m_collapsed);
        // Slots run error, warning, info from top to bottom; refreshPills supplies colour and
        // count in that order.
        m_pills[i] = pill;
        // 2 above and below a shown pill; a hidden one leaves no gap.
        pill->setContentsMargins(0, 0, 0, 0);
        column->addWidget(pill, 0, Qt::AlignHCenter);
    }
    column->addSpacing(8);
    column->addWidget(new TurnedLabel(appStrings()->problemsPanelTitle(), theme.colors.textSecondary, m_collapsed), 0,
        Qt::AlignHCenter);
    column->addStretch(1);
    return m_collapsed;
}

void ProblemsRail::refreshPills()
{
    const AppColors& colours = AppColors::of(this);
    // Without a panel all three counts are 0. This array and tones are both indexed by pill slot,
    // so their orders must match.
    const std::array counts{
        m_panel ? m_panel->errorCount() : 0, m_panel ? m_panel->warningCount() : 0, m_panel ? m_panel->infoCount() : 0};
    const std::array tones{colours.danger, colours.warning, colours.info};
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        m_pills[i]->setColour(tones[i]);
        m_pills[i]->setCount(counts[i]);
    }
    // Pills keep 2 pixels above and below: a fixed height with the pill centred in it.
    for (CountPill* pill : m_pills)
        pill->setFixedHeight(pill->sizeHint().height() + 4);
}

void ProblemsRail::setOpen(bool open)
{
    if (m_open == open)
        return;
    // Set before updateWidth, because railWidth reads m_open to choose the width.
    m_open = open;
    m_stack->setCurrentIndex(open ? 0 : 1);
    updateWidth();
}

// If the rail is itself the top-level window, its own width stands in for the window's.
int ProblemsRail::railWidth() const
{
    const QWidget* top = window();
    const int windowWidth = top && top != this ? top->width() : width();
    return m_open ? openWidthFor(windowWidth) : kCollapsedWidth;
}

void ProblemsRail::updateWidth()
{
    // A fixed width sets minimum and maximum together, so a surrounding layout can neither stretch
    // nor squeeze the rail.
    setFixedWidth(railWidth());
}

// The rail may be placed in another window after construction, so the window is looked up on each
// show. When it has changed, the event filter moves from the former window to the new one, and the
// width is worked out again.
void ProblemsRail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* top = window();
    if (top != this && top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        m_watchedWindow->installEventFilter(this);
    }
    updateWidth();
}

bool ProblemsRail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateWidth();
    return QWidget::eventFilter(watched, event);
}

void ProblemsRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors& colours = AppColors::of(this);
    // Painted from back to front: surface, shadow, edge. The shadow strips start at x 1.5, 2.5 and
    // 3.5 with alpha 15, 10 and 5 of 255, and the edge line fills the 1.5 pixels to their left.
    painter.fillRect(rect(), colours.surface);
    // The shadow: black at 6 % fading out over a few pixels inside the left edge.
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRectF(1.5 + i, 0, 1, height()), QColor(0, 0, 0, 15 - 5 * i));
    painter.fillRect(QRectF(0, 0, 1.5, height()), edgeColour(this));
}

}  // namespace kt
