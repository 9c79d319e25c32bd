// Presents the workspace's new user messages, one at a time, as snack bars over the child screen.
// Messages the panel already held when the toaster started are never shown; each new id is shown
// once, at the end of the current event-loop turn, so several messages of one notification
// replace each other and the last stays. The seen set is cut back to the panel's current ids when
// it grows above 200.
#pragma once

#include <QSet>
#include <QWidget>

#include "kt01/utils/notifier.h"

namespace kt {

class MessagesPanel;
class UserMessage;

class MessageToaster : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSeenLimit = 200;

    // `child` may be null: an empty box takes its place.
    MessageToaster(MessagesPanel* panel, QWidget* child, QWidget* parent = nullptr);
    ~MessageToaster() override;

    // Listens to another panel from now on; the seen set is kept.
    void setPanel(MessagesPanel* panel);
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    const QSet<QString>& seenIds() const { return m_seen; }

private:
    void onMessages();
    void present(const UserMessage& message);

    MessagesPanel* m_panel = nullptr;
    QWidget* m_child = nullptr;
    QSet<QString> m_seen;
    Subscription m_subscription;
};

}  // namespace kt
