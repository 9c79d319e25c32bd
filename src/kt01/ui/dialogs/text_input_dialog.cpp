/*
 * Shows a single prefilled text field and lets a caller await the text. askText opens the dialog,
 * waits for its result and then reads the field.
 */
#include "kt01/ui/dialogs/text_input_dialog.h"

#include <QLineEdit>
#include <QPointer>

#include "kt01/ui/dialogs/dialog_answer.h"

namespace kt {

TextInputDialog::TextInputDialog(const QString& title, const QString& fieldLabel, const QString& initialText,
    const QString& confirmLabel, QWidget* parent)
    : ObjectDialog(title, confirmLabel, 360, parent)
{
    m_field = addTextField(fieldLabel, QString(), {}, true);
    m_field->setText(initialText);
    // Selected, so that typing replaces the old text at once.
    m_field->selectAll();
    m_field->setFocus();
}

QCoro::Task<bool> TextInputDialog::save()
{
    // There is nothing to store; askText reads the field after acceptance.
    co_return true;
}

QCoro::Task<std::optional<QString>> askText(QWidget* parent, const QString& title, const QString& fieldLabel,
    const QString& initialText, const QString& confirmLabel)
{
    QPointer<TextInputDialog> dialog = new TextInputDialog(title, fieldLabel, initialText, confirmLabel, parent);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    const std::optional<int> answer = co_await std::move(answering);
    // An empty answer also differs from Accepted, and the QPointer is null if the dialog was
    // destroyed during the wait.
    if (answer != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return ObjectDialog::trimmedText(dialog->field());
}

}  // namespace kt
