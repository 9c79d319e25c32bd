// A short notice to the user (a file was opened, a save failed) and the panel that shows the
// current notices, dismisses each after a time that depends on its kind and keeps the last 100
// dismissed ones. The workspace owns the one panel; the toaster draws it, the bell reads its
// history.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "kt01/utils/clock.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"
#include "kt01/utils/timestamp.h"

namespace kt {

enum class MessageType { success, info, warning, error };

QString messageTypeName(MessageType type);

class UserMessage {
public:
    UserMessage(MessageType type, QString title, std::optional<QString> description,
        std::chrono::milliseconds autoDismissAfter);

    const QString& id() const { return m_id; }
    MessageType type() const { return m_type; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& description() const { return m_description; }
    const Timestamp& timestamp() const { return m_timestamp; }
    std::chrono::milliseconds autoDismissAfter() const { return m_autoDismissAfter; }
    bool isDismissed() const { return m_isDismissed; }
    void dismiss() { m_isDismissed = true; }

    // "id", "type", "title", "description" (null when absent), "timestamp", "autoDismissAfter"
    // (milliseconds), "isDismissed".
    Json toJson() const;
    QString toString() const;

private:
    QString m_id;
    MessageType m_type;
    QString m_title;
    std::optional<QString> m_description;
    Timestamp m_timestamp;
    std::chrono::milliseconds m_autoDismissAfter;
    bool m_isDismissed = false;
};

class MessagesPanel : public Notifier {
public:
    static constexpr std::size_t kHistoryLimit = 100;
    static constexpr std::chrono::seconds kSuccessTime{5};
    static constexpr std::chrono::seconds kInfoTime{5};
    static constexpr std::chrono::seconds kWarningTime{8};
    static constexpr std::chrono::seconds kErrorTime{10};

    MessagesPanel() = default;
    ~MessagesPanel() override;

    void showSuccess(const QString& title, const std::optional<QString>& description = {});
    void showInfo(const QString& title, const std::optional<QString>& description = {});
    void showWarning(const QString& title, const std::optional<QString>& description = {});
    void showError(const QString& title, const std::optional<QString>& description = {});
    void showMessage(UserMessage message);
    // Dismisses the oldest shown message with that id now; nothing for an unknown id.
    void dismissMessage(const QString& id);

    // Shown now, oldest first.
    std::vector<UserMessage> messages() const { return m_messages; }
    // Dismissed, oldest first, at most kHistoryLimit.
    std::vector<UserMessage> messageHistory() const { return {m_history.begin(), m_history.end()}; }

    // Stops every pending dismissal.
    void disposePanel();

private:
    std::vector<UserMessage> m_messages;
    std::deque<UserMessage> m_history;
    std::multimap<QString, std::unique_ptr<ClockTimer>> m_dismissTimers;
};

}  // namespace kt
