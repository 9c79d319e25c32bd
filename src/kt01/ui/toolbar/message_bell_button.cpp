/*
 * Draws the toolbar bell with its unread badge and builds the menu of recent messages. The panel's
 * notification leads to onMessages, which compares the current messages with the ids in m_seen,
 * adds the new ones to m_unread and redraws the badge through refresh. A click leads to
 * openHistory, which clears the count and shows a menu filled from recent. The menu is built
 * afresh on each click, so it needs no updating while messages come and go.
 */
#include "kt01/ui/toolbar/message_bell_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/toolbar/toolbar_style.h"

namespace kt {

namespace {

struct MessageStyle {
    QColor colour;
    QString icon;
};

// The error case leaves the switch to reach the last return, so a value outside the enumerators
// also gets the error look and no path ends without a result.
MessageStyle styleOf(MessageType type, const AppColors& colors)
{
    switch (type) {
    case MessageType::success:
        return {colors.success, QStringLiteral("check_circle")};
    case MessageType::info:
        return {colors.info, QStringLiteral("info_outline")};
    case MessageType::warning:
        return {colors.warning, QStringLiteral("warning_amber")};
    case MessageType::error:
        break;
    }
    return {colors.danger, QStringLiteral("error_outline")};
}

QWidget* historyRow(const UserMessage& message, const AppColors& colors, QWidget* parent)
{
    const MessageStyle style = styleOf(message.type(), colors);
    auto* row = new QWidget(parent);
    row->setFixedWidth(300);
    row->setMinimumHeight(48);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);
    layout->addWidget(new IconLabel(style.icon, 16, style.colour, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* title = new QLabel(row);
    const QFont titleFont = TextStyles::sized(12, 600);
    title->setFont(titleFont);
    // A QLabel does not elide by itself, so the text is cut here, measured with the same font the
    // label draws with.
    title->setText(QFontMetrics(titleFont).elidedText(message.title(), Qt::ElideRight, 270));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textPrimary.name()));
    texts->addWidget(title);
    if (message.description() && !message.description()->isEmpty()) {
        auto* description = new QLabel(*message.description(), row);
        description->setFont(TextStyles::sized(11));
        description->setWordWrap(true);
        // Wrapped text is held to two lines of its own font; a longer description is clipped, not
        // elided.
        description->setMaximumHeight(2 * QFontMetrics(description->font()).lineSpacing());
        description->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        texts->addWidget(description);
    }
    layout->addLayout(texts, 1);
    return row;
}

}  // namespace

// The badge must exist before setWide, because that ends in refresh, which uses m_badge unchecked.
// Setting the panel first means the messages it already holds are marked as seen before anything
// can be counted.
MessageBellButton::MessageBellButton(MessagesPanel* panel, bool wide, QWidget* parent)
    : QToolButton(parent)
{
    setToolTip(appStrings()->messagesBellTooltip());
    setAutoRaise(true);
    m_badge = new QLabel(this);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFont(TextStyles::sized(9, 700));
    // Clicks that land on the badge go through to the button beneath it.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QToolButton::clicked, this, &MessageBellButton::openHistory);
    setPanel(panel);
    setWide(wide);
}

MessageBellButton::~MessageBellButton() = default;

void MessageBellButton::setPanel(MessagesPanel* panel)
{
    if (panel == m_panel)
        return;
    // The old subscription goes before the pointer changes, so onMessages, which uses m_panel
    // unchecked, is not left subscribed while the panel is null.
    m_subscription.reset();
    m_panel = panel;
    if (!m_panel)
        return;
    // Both lists are marked as seen, since recent reads both; otherwise the next notification
    // would count old current messages as new. Ids from an earlier panel stay in the set.
    for (const UserMessage& message : m_panel->messageHistory())
        m_seen.insert(message.id());
    for (const UserMessage& message : m_panel->messages())
        m_seen.insert(message.id());
    m_subscription = m_panel->subscribe([this] { onMessages(); });
}

void MessageBellButton::setWide(bool wide)
{
    m_wide = wide;
    styleToolbarButton(this, QStringLiteral("notifications"), appStrings()->messagesBellLabel(), wide,
        AppColors::of(this).textPrimary);
    refresh();
}

// A message counts once per id, however often the panel notifies: with a and b seen and a, b, c
// current, c adds 1, and the next call adds nothing. Messages that disappear do not lower the
// count.
void MessageBellButton::onMessages()
{
    int fresh = 0;
    for (const UserMessage& message : m_panel->messages()) {
        if (!m_seen.contains(message.id())) {
            m_seen.insert(message.id());
            ++fresh;
        }
    }
    if (fresh > 0) {
        m_unread += fresh;
        refresh();
    }
}

void MessageBellButton::refresh()
{
    const AppColors colors = AppColors::of(this);
    m_badge->setVisible(m_unread > 0);
    m_badge->setText(QString::number(m_unread));
    m_badge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 7px; padding: 0 3px;").arg(colors.danger.name()));
    // The size is taken after text and style sheet are set, as both affect it. The width is then
    // at least the 14-pixel height, so a single digit sits in a circle and longer numbers in a
    // pill.
    m_badge->adjustSize();
    m_badge->resize(std::max(14, m_badge->width()), 14);
    // The badge starts just right of the middle, at x = 20 on a 36-pixel button, so a change of
    // width needs another refresh.
    m_badge->move(width() / 2 + 2, 2);
}

std::vector<UserMessage> MessageBellButton::recent() const
{
    std::vector<UserMessage> result;
    if (!m_panel)
        return result;
    QSet<QString> listed;
    // Walks a list from its back, where the newest message is. The limit applies to the shared
    // result: 10 current messages leave room for 5 from the history. An id already listed is
    // skipped without using up a place.
    const auto take = [&](const std::vector<UserMessage>& messages) {
        for (auto it = messages.rbegin(); it != messages.rend() && int(result.size()) < kMaxRecent; ++it) {
            if (!listed.contains(it->id())) {
                listed.insert(it->id());
                result.push_back(*it);
            }
        }
    };
    take(m_panel->messages());
    take(m_panel->messageHistory());
    return result;
}

QMenu* MessageBellButton::buildHistoryMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    const AppColors colors = AppColors::of(this);
    const std::vector<UserMessage> messages = recent();
    if (messages.empty()) {
        QAction* empty = menu->addAction(appStrings()->messagesHistoryEmpty());
        empty->setEnabled(false);
        QFont font = TextStyles::sized(12);
        empty->setFont(font);
        return menu;
    }
    // The rows stay enabled: a disabled one is drawn greyed out, icon included, and a row does
    // nothing when chosen anyway.
    for (const UserMessage& message : messages) {
        auto* action = new QWidgetAction(menu);
        // The action takes ownership of the row widget, and the menu owns the action, so deleting
        // the menu frees both.
        action->setDefaultWidget(historyRow(message, colors, menu));
        action->setText(message.title());
        menu->addAction(action);
    }
    return menu;
}

void MessageBellButton::openHistory()
{
    // Only the count is reset; m_seen keeps its ids, so messages already counted do not come back
    // as unread.
    m_unread = 0;
    refresh();
    QMenu* menu = buildHistoryMenu(this);
    // The menu is a child of the button and would otherwise stay alive after closing, one more for
    // each click. popup returns at once, so the menu cannot be deleted here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace kt
