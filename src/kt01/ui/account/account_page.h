// The page every account screen is drawn on: a diagonal gradient filling the window (its own
// colours in the light and the dark theme) and, centred in a vertical scroll area, a card at
// most 440 pixels wide with rounded corners and a soft shadow. Screens derive from it and add
// their header and form to cardLayout().
#pragma once

#include <optional>

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kt {

class AccountPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 440;
    static constexpr int kCardRadius = 24;

    explicit AccountPage(QWidget* parent);

    QVBoxLayout* cardLayout() const { return m_card; }
    QWidget* card() const { return m_cardWidget; }

    // A round icon, the title and the subtitle at the top of the card; each left out when empty.
    void addHeader(const QString& icon, const QString& title, const QString& subtitle);
    // A horizontal rule with a word in its middle ("or").
    void addDivider(const QString& word);
    // A text in the theme's error colour (hidden while empty), for messages under a form.
    QLabel* addErrorLabel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_cardWidget = nullptr;
    QVBoxLayout* m_card = nullptr;
};

// Shows the text in the label, or hides the label when there is none.
void showMessageIn(QLabel* label, const std::optional<QString>& text);

}  // namespace kt
