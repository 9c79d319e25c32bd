/*
 * Builds a modal question from a list of choices, one button for each, and remembers which was
 * clicked. A click stores the choice's value and then accepts the dialog. Closing it in another
 * way runs no click handler, so the answer stays unset.
 */
#include "kt01/ui/dialogs/choice_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kt {

ChoiceDialog::ChoiceDialog(const QString& title, const QString& text, std::vector<Choice> choices, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const Choice& choice : choices) {
        // A literal "&" ("Fix & Save"), not a keyboard mnemonic.
        auto* button = new QPushButton(QString(choice.label).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        // Qt makes buttons in a dialog auto-default, so one with the focus would take over Enter
        // from the filled choice.
        button->setAutoDefault(false);
        if (choice.filled) {
            button->setDefault(true);
            const QColor fill = palette().color(QPalette::Highlight);
            const QColor ink = palette().color(QPalette::HighlightedText);
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                                 "border-radius: 16px; padding: 6px 18px; }")
                                      .arg(fill.name(), ink.name()));
        } else {
            button->setFlat(true);
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 6px 12px; border: none; }")
                                      .arg(palette().color(QPalette::Highlight).name()));
        }
        // The handler outlives `choices`, which ends with the constructor, so it captures its own
        // copy of the value.
        const QString value = choice.value;
        connect(button, &QPushButton::clicked, this, [this, value] {
            m_answer = value;
            accept();
        });
        row->addWidget(button);
        m_buttons.emplace_back(value, button);
    }
    layout->addLayout(row);
}

// Returns the first button when several choices share a value, and null when none has it.
QPushButton* ChoiceDialog::buttonFor(const QString& value) const
{
    for (const auto& [buttonValue, button] : m_buttons) {
        if (buttonValue == value)
            return button;
    }
    return nullptr;
}

QString ChoiceDialog::text() const
{
    return m_text->text();
}

// A temporary button box supplies the text. Its mnemonic mark is removed, so "&Cancel" becomes
// "Cancel"; the constructor doubles any "&" it is given and would otherwise show the mark.
QString ChoiceDialog::cancelLabel()
{
    QDialogButtonBox box;
    return box.addButton(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
}

}  // namespace kt
