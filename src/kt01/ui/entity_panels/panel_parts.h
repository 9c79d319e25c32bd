// Small pieces the entity panels share: the header bar, section titles, the user messages of
// the running workspace, and the report of a failed panel action.
#pragma once

#include <exception>

#include <QString>

class QLabel;
class QWidget;

namespace kt {

class MessagesPanel;

// A bar with an icon, a bold title and, when given, a muted line under it.
QWidget* makePanelHeader(const QString& iconName, const QString& title, QLabel** subtitle, QWidget* parent);
// A section title in the form column.
QLabel* makeSectionTitle(const QString& title, QWidget* parent);
// The running workspace's messages, or none (in tests without one).
MessagesPanel* workspaceMessages();
// Logs the failure of an action under its name and shows it as an error message.
void reportPanelFailure(
    const QString& context, const QString& operation, const QString& title, const std::exception& error);

}  // namespace kt
