/*
 * Creates notices and moves them through the panel. The four show functions differ in type and
 * delay and all end in showMessage, which stores the message and starts a one-shot timer for its
 * id. The timer or a caller then reaches dismissMessage, which moves the message from the shown
 * list to the history. Both steps notify the listeners once the lists are up to date.
 */
#include "kt01/workspace/user_message.h"

#include "kt01/workspace/workspace_id.h"

namespace kt {

QString messageTypeName(MessageType type)
{
    // Indexed by the enum's value, so the order must follow MessageType: warning is 2 and gives
    // names[2].
    static const char* const names[] = {"success", "info", "warning", "error"};
    return QString::fromLatin1(names[static_cast<int>(type)]);
}

UserMessage::UserMessage(
    MessageType type, QString title, std::optional<QString> description, std::chrono::milliseconds autoDismissAfter)
    : m_id(nextWorkspaceId())
    , m_type(type)
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_timestamp(Clock::current().now())
    , m_autoDismissAfter(autoDismissAfter)
{
}

Json UserMessage::toJson() const
{
    return Json{{"id", toUtf8(m_id)}, {"type", toUtf8(messageTypeName(m_type))}, {"title", toUtf8(m_title)},
        {"description", json::optionalText(m_description)}, {"timestamp", toUtf8(m_timestamp.toIso())},
        {"autoDismissAfter", static_cast<qint64>(m_autoDismissAfter.count())}, {"isDismissed", m_isDismissed}};
}

QString UserMessage::toString() const
{
    return QStringLiteral("UserMessage(id: %1, type: %2, title: %3, dismissed: %4)")
        .arg(m_id, messageTypeName(m_type), m_title, m_isDismissed ? QStringLiteral("true") : QStringLiteral("false"));
}

MessagesPanel::~MessagesPanel() = default;

void MessagesPanel::showSuccess(const QString& title, const std::optional<QString>& description)
{
    showMessage(UserMessage(MessageType::success, title, description, kSuccessTime));
}

void MessagesPanel::showInfo(const QString& title, const std::optional<QString>& description)
{
    showMessage(UserMessage(MessageType::info, title, description, kInfoTime));
}

void MessagesPanel::showWarning(const QString& title, const std::optional<QString>& description)
{
    showMessage(UserMessage(MessageType::warning, title, description, kWarningTime));
}

void MessagesPanel::showError(const QString& title, const std::optional<QString>& description)
{
    showMessage(UserMessage(MessageType::error, title, description, kErrorTime));
}

void MessagesPanel::showMessage(UserMessage message)
{
    // Id and delay are read before the message is moved from.
    const QString id = message.id();
    const auto delay = message.autoDismissAfter();
    m_messages.push_back(std::move(message));
    // The callback captures the id by value, since the message itself changes place in the vector.
    // It also holds a plain this, so the timers belong to the panel's own map.
    m_dismissTimers.emplace(id, Clock::current().singleShot(delay, [this, id] { dismissMessage(id); }));
    notifyListeners();
}

void MessagesPanel::dismissMessage(const QString& id)
{
    const auto found = std::find_if(
        m_messages.begin(), m_messages.end(), [&](const UserMessage& message) { return message.id() == id; });
    if (found == m_messages.end())
        return;
    // Copied first, because erase invalidates found.
    UserMessage message = *found;
    message.dismiss();
    m_messages.erase(found);
    // The timer of this message, the oldest one still pending under the id; erasing it here
    // may be inside its own callback, which runs from a copy.
    if (const auto timer = m_dismissTimers.find(id); timer != m_dismissTimers.end())
        m_dismissTimers.erase(timer);
    m_history.push_back(std::move(message));
    // Each dismissal adds one message, so dropping one is enough: the 101st pushes out the oldest.
    if (m_history.size() > kHistoryLimit)
        m_history.pop_front();
    notifyListeners();
}

void MessagesPanel::disposePanel()
{
    // Timers go first, so that no dismissal is left to notify through a disposed panel.
    m_dismissTimers.clear();
    dispose();
}

}  // namespace kt
