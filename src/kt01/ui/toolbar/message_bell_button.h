// The toolbar's bell: counts the user messages that appeared since it was made (or since its
// menu was last opened) and lists the recent ones, newest first, in a menu. It listens to the
// workspace's messages panel and stops listening when it is destroyed or given another panel.
#pragma once

#include <vector>

#include <QSet>
#include <QToolButton>

#include "kt01/utils/notifier.h"
#include "kt01/workspace/user_message.h"

class QLabel;
class QMenu;

namespace kt {

class MessageBellButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 15;

    explicit MessageBellButton(MessagesPanel* panel, bool wide, QWidget* parent = nullptr);
    ~MessageBellButton() override;

    // Listens to another panel; every message it holds counts as seen. The count stays.
    void setPanel(MessagesPanel* panel);
    void setWide(bool wide);

    int unreadCount() const { return m_unread; }
    // The current messages newest first, then the history newest first; each id once; at most 15.
    std::vector<UserMessage> recent() const;
    // The menu of recent messages (owned by the caller).
    QMenu* buildHistoryMenu(QWidget* parent) const;
    // Resets the count and shows the menu below the button.
    void openHistory();

    QLabel* badge() const { return m_badge; }

private:
    void onMessages();
    void refresh();

    MessagesPanel* m_panel = nullptr;
    Subscription m_subscription;
    QSet<QString> m_seen;
    int m_unread = 0;
    bool m_wide = false;
    QLabel* m_badge = nullptr;
};

}  // namespace kt
