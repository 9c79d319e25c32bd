// Small pieces the entity panels share: the header bar and its buttons, section titles, cards,
// empty states, scrolling columns, the user messages of the running workspace, and the report
// of a failed panel action.
#pragma once

#include <exception>
#include <functional>

#include <QFrame>
#include <QString>

class QLabel;
class QMouseEvent;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kt {

class MessagesPanel;

// A card that reports a left click anywhere on it.
class ClickableCard : public QFrame {
public:
    ClickableCard(std::function<void()> onClick, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onClick;
};

// A card to choose one of several: an icon, a title and a muted subtitle; the chosen one is
// tinted, its title bold, its icon in the accent colour and a check mark at its end.
ClickableCard* makeChoiceCard(const QString& iconName, const QString& title, const QString& subtitle, bool chosen,
    std::function<void()> onClick, QWidget* parent);

// A bar with an icon, a bold title and, when given, a muted line under it.
QWidget* makePanelHeader(const QString& iconName, const QString& title, QLabel** subtitle, QWidget* parent);
// An icon button at the end of a header bar made by makePanelHeader.
QToolButton* addHeaderButton(QWidget* header, const QString& iconName, const QString& tooltip);
// A raised card: surface colour, a thin border, rounded corners; the object name styles it.
QFrame* makePanelCard(const QString& objectName, QWidget* parent);
// Gives a card made elsewhere (a clickable one, say) the object name and the look of makePanelCard.
void stylePanelCard(QFrame* card, const QString& objectName);
// Centred: a large muted icon (`iconPixels` high), a title and, when given, a muted line under it.
QWidget* makeEmptyState(
    const QString& iconName, const QString& title, const QString& text, QWidget* parent, int iconPixels = 64);
// A vertically scrolling column with 16 pixels of padding; the column's layout is returned
// through `column`.
QWidget* makeScrollColumn(QVBoxLayout** column, QWidget* parent);
// A vertically scrolling page whose content column is centred and at most 800 pixels wide, with
// the padding around it; `column` receives the column's layout.
QWidget* makeCentredScrollPage(int padding, QVBoxLayout** column, QWidget* parent);
// A section title in the form column.
QLabel* makeSectionTitle(const QString& title, QWidget* parent);
// A section of the form column: its title, then what the caller adds to `column` (12 pixels apart).
QWidget* makeTitledSection(const QString& title, QVBoxLayout** column, QWidget* parent);
// The running workspace's messages, or none (in tests without one).
MessagesPanel* workspaceMessages();
// Logs the failure of an action under its name and shows it as an error message.
void reportPanelFailure(
    const QString& context, const QString& operation, const QString& title, const std::exception& error);

}  // namespace kt
