/*
 * Shows each new message of the panel once, as a snack bar over its child. A panel change runs
 * onMessages, which compares ids with m_seen and queues present, and that looks up the host under
 * the global key.
 */
#include "kt01/ui/root/message_toaster.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/workspace/user_message.h"

namespace kt {

MessageToaster::MessageToaster(MessagesPanel* panel, QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
    setPanel(panel);
}

MessageToaster::~MessageToaster() = default;

// Takes the place of the old child, which is deleted only from the event loop. Null puts in an
// empty placeholder, so m_child is never null.
void MessageToaster::setChild(QWidget* child)
{
    if (m_child == child && child)
        return;
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child ? child : new QWidget(this);
    if (!child)
        m_child->setFixedSize(0, 0);
    layout()->addWidget(m_child);
}

void MessageToaster::setPanel(MessagesPanel* panel)
{
    if (panel == m_panel)
        return;
    m_subscription.reset();
    m_panel = panel;
    if (!m_panel)
        return;
    // What the panel shows now is old news.
    for (const UserMessage& message : m_panel->messages())
        m_seen.insert(message.id());
    m_subscription = m_panel->subscribe([this] { onMessages(); });
}

void MessageToaster::onMessages()
{
    const std::vector<UserMessage> messages = m_panel->messages();
    for (const UserMessage& message : messages) {
        if (m_seen.contains(message.id()))
            continue;
        // Marked before the queued call runs, so another notification in between does not show it
        // twice. A message that comes while the toaster is hidden is not shown later.
        m_seen.insert(message.id());
        QPointer<MessageToaster> self(this);
        QTimer::singleShot(0, this, [self, message] {
            if (self && self->isVisible())
                self->present(message);
        });
    }
    // Shrinks the set to the ids still in the panel; forgetting those too would show them again.
    if (m_seen.size() > kSeenLimit) {
        m_seen.clear();
        for (const UserMessage& message : messages)
            m_seen.insert(message.id());
    }
}

void MessageToaster::present(const UserMessage& message)
{
    SnackBarHost* host = rootScaffoldMessengerKey().currentState();
    if (!host)
        return;
    host->showSnackBar(message);
}

}  // namespace kt
