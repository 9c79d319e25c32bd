/*
 * Supplies the shared pieces entity panels are built from: headers, cards, scroll areas, titles,
 * an empty state and failure reporting. The builders return widgets parented to what the caller
 * passes, and where the caller must add content they hand back a label or layout through an out
 * parameter. Colours are read from AppColors while a piece is being built and written into its
 * style sheet, palette or icon. Failures go to the log and, if a workspace exists, to its messages
 * panel.
 */
#include "kt01/ui/entity_panels/panel_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/error_logger.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

// Pass null for subtitle to get a header with the title alone. Otherwise the caller receives an
// empty label to fill in, owned by the header bar.
QWidget* makePanelHeader(const QString& iconName, const QString& title, QLabel** subtitle, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new IconLabel(iconName, 24, colors.accent, bar));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* heading = new QLabel(title, bar);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    if (subtitle) {
        *subtitle = new QLabel(bar);
        (*subtitle)->setTextFormat(Qt::PlainText);
        QPalette muted = (*subtitle)->palette();
        muted.setColor(QPalette::WindowText, colors.textSecondary);
        (*subtitle)->setPalette(muted);
        texts->addWidget(*subtitle);
    }
    // The stretch gives the texts all spare width, which pushes buttons added later by
    // addHeaderButton() to the far end.
    row->addLayout(texts, 1);
    return bar;
}

// onClick is called without a check, so it must not be empty.
ClickableCard::ClickableCard(std::function<void()> onClick, QWidget* parent)
    : QFrame(parent)
    , m_onClick(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The test on the release position lets the user cancel a click by dragging off the card
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onClick();
}

// The chosen look is fixed at creation: accent colours, a bold title and a check mark. To show
// another choice the caller has to build the cards again.
ClickableCard* makeChoiceCard(const QString& iconName, const QString& title, const QString& subtitle, bool chosen,
    std::function<void()> onClick, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* card = new ClickableCard(std::move(onClick), parent);
    card->setObjectName(QStringLiteral("choiceCard"));
    // The selector names the card, so its border is not repeated on the labels inside. HexArgb
    // keeps the alpha of the background colour, which plain name() would drop.
    card->setStyleSheet(QStringLiteral("#choiceCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg((chosen ? colors.accentSoft : colors.surface).name(QColor::HexArgb),
                                (chosen ? colors.accent : colors.border).name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(new IconLabel(iconName, 24, chosen ? colors.accent : colors.textSecondary, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("choiceTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    QFont font = heading->font();
    font.setBold(chosen);
    heading->setFont(font);
    texts->addWidget(heading);
    auto* line = new QLabel(subtitle, card);
    line->setTextFormat(Qt::PlainText);
    line->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(colors.textSecondary.name()));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    if (chosen)
        row->addWidget(new IconLabel(QStringLiteral("check_circle"), 20, colors.accent, card));
    return card;
}

QToolButton* addHeaderButton(QWidget* header, const QString& iconName, const QString& tooltip)
{
    auto* button = new QToolButton(header);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setIconSize(QSize(20, 20));
    button->setIcon(Icons::icon(iconName, 20, AppColors::of(header).textSecondary));
    // The header must already have a layout, as one from makePanelHeader() does. Buttons appear in
    // the order they are added.
    header->layout()->addWidget(button);
    return button;
}

QFrame* makePanelCard(const QString& objectName, QWidget* parent)
{
    auto* card = new QFrame(parent);
    stylePanelCard(card, objectName);
    return card;
}

// Restyles an existing frame. The rule matches by object name, so renaming the card afterwards
// loses the look, and the name has to be usable as a style sheet identifier.
void stylePanelCard(QFrame* card, const QString& objectName)
{
    const AppColors colors = AppColors::of(card);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(objectName, colors.surface.name(), colors.border.name()));
}

// Equal stretches above and below centre the content vertically. An empty text leaves out both its
// line and the gap before it.
QWidget* makeEmptyState(
    const QString& iconName, const QString& title, const QString& text, QWidget* parent, int iconPixels)
{
    const AppColors colors = AppColors::of(parent);
    auto* state = new QWidget(parent);
    state->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(state);
    column->addStretch();
    column->addWidget(new IconLabel(iconName, iconPixels, colors.textSecondary, state), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* heading = new QLabel(title, state);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextStyles::sized(16, 500));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    if (!text.isEmpty()) {
        column->addSpacing(8);
        auto* line = new QLabel(text, state);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignCenter);
        QPalette muted = line->palette();
        muted.setColor(QPalette::WindowText, colors.textSecondary);
        line->setPalette(muted);
        column->addWidget(line);
    }
    column->addStretch();
    return state;
}

// The column pointer must not be null. The content is aligned to the top, so a few short items
// keep their height instead of spreading over the viewport.
QWidget* makeScrollColumn(QVBoxLayout** column, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(16, 16, 16, 16);
    (*column)->setSpacing(12);
    (*column)->setAlignment(Qt::AlignTop);
    // The layout is installed before this call because QScrollArea requires it; setWidget() also
    // takes ownership of the inner widget.
    scroll->setWidget(inner);
    return scroll;
}

// Like makeScrollColumn(), but limits the content width and leaves vertical alignment to the
// caller, who adds a trailing stretch if the content should stay at the top.
QWidget* makeCentredScrollPage(int padding, QVBoxLayout** column, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* centred = new QHBoxLayout(page);
    centred->setContentsMargins(padding, padding, padding, padding);
    auto* body = new QWidget(page);
    // Beyond this width the body stays centred. With a viewport of 1000 and padding 16, 968 pixels
    // are available, the body takes 800 and 84 are left on each side.
    body->setMaximumWidth(800);
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(body, 1);
    scroll->setWidget(page);
    return scroll;
}

QLabel* makeSectionTitle(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// The title is already the first item of the returned column, so whatever the caller adds lands
// beneath it.
QWidget* makeTitledSection(const QString& title, QVBoxLayout** column, QWidget* parent)
{
    auto* section = new QWidget(parent);
    *column = new QVBoxLayout(section);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    (*column)->addWidget(makeSectionTitle(title, section));
    return section;
}

// Null when there is no current workspace, so callers must test the result.
MessagesPanel* workspaceMessages()
{
    GUIEnvironment* workspace = GUIEnvironment::current();
    return workspace ? &workspace->messagesPanel() : nullptr;
}

void reportPanelFailure(
    const QString& context, const QString& operation, const QString& title, const std::exception& error)
{
    // Logging comes first and does not depend on a workspace, so the failure is recorded even when
    // there is no messages panel to show it.
    ErrorLogger::logError(context, operation, error);
    if (MessagesPanel* messages = workspaceMessages())
        messages->showError(title, errorText(error));
}

}  // namespace kt
