// A modal question with a title, a text and a row of answer buttons, the last of which is drawn
// filled as the suggested answer. Clicking outside it does nothing; the answer is the value of
// the clicked button, or none when the dialog is closed otherwise.
#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kt {

class ChoiceDialog : public QDialog {
public:
    struct Choice {
        QString label;
        QString value;
        bool filled = false;
    };

    ChoiceDialog(const QString& title, const QString& text, std::vector<Choice> choices, QWidget* parent = nullptr);

    const std::optional<QString>& answer() const { return m_answer; }
    // The button showing that value, for tests and keyboard focus.
    QPushButton* buttonFor(const QString& value) const;
    QString text() const;

    // The toolkit's own, localised label of a cancel button.
    static QString cancelLabel();

private:
    QLabel* m_text = nullptr;
    std::vector<std::pair<QString, QPushButton*>> m_buttons;
    std::optional<QString> m_answer;
};

}  // namespace kt
