// Three small modal dialogs of the fix-sessions and wishes panels, each showing only the texts its
// caller passes: choosing the object to copy from, reporting a copy's result, and choosing between
// freeing and removing sessions. Closing a dialog any other way than by its buttons answers none.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QList>
#include <qcoro/qcorotask.h>

class QListWidget;
class QPushButton;

namespace kt {

enum class FreeRemoveChoice { remove, free };

// A titled alert with content and a row of text buttons; the filled one is the suggested answer.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    AlertDialog(const QString& title, QWidget* parent = nullptr);

    // Adds a text button (or a filled one) that closes the dialog with the answer's number.
    QPushButton* addAction(const QString& label, std::optional<int> answer, bool filled = false);
    // The number of the button that closed the dialog, or none.
    const std::optional<int>& answer() const { return m_answer; }
    // Closes with that answer.
    void finishWith(std::optional<int> answer);
    // Places content between the title and the buttons.
    void addContent(QWidget* content);

private:
    std::optional<int> m_answer;
    QWidget* m_actions = nullptr;
};

// The candidates by label; choosing a row closes with its index.
class CopySourcePickerDialog : public AlertDialog {
    Q_OBJECT
public:
    CopySourcePickerDialog(const QString& title, const QString& explanation, const QStringList& labels,
        const QString& cancelLabel, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

AlertDialog* makeCopyResultDialog(
    const QString& title, const QString& message, const QString& buttonLabel, QWidget* parent = nullptr);
AlertDialog* makeFreeRemoveDialog(const QString& title, const QString& message, const QString& cancelLabel,
    const QString& freeLabel, const QString& removeLabel, QWidget* parent = nullptr);

// Opens the dialog window-modally over the context and completes with its answer when it closes.
QCoro::Task<std::optional<int>> showAlert(AlertDialog* dialog);

// A question with a cancelling and a filled confirming button; true only when confirmed.
QCoro::Task<bool> askConfirmation(QWidget* context, const QString& title, const QString& message,
    const QString& cancelLabel, const QString& confirmLabel);

// The chosen candidate, or none when cancelled or dismissed.
template <typename T>
QCoro::Task<std::optional<T>> showCopySourcePicker(QWidget* context, const QString& title, const QString& explanation,
    QList<T> candidates, std::function<QString(const T&)> labelOf, const QString& cancelLabel)
{
    QStringList labels;
    for (const T& candidate : candidates)
        labels << labelOf(candidate);
    const std::optional<int> index =
        co_await showAlert(new CopySourcePickerDialog(title, explanation, labels, cancelLabel, context));
    if (!index || *index < 0 || *index >= candidates.size())
        co_return std::nullopt;
    co_return candidates.at(*index);
}

// Completes when the dialog is closed.
QCoro::Task<> showCopyResultDialog(
    QWidget* context, const QString& title, const QString& message, const QString& buttonLabel);

// Free or remove, or none when cancelled or dismissed.
QCoro::Task<std::optional<FreeRemoveChoice>> showFreeRemoveDialog(QWidget* context, const QString& title,
    const QString& message, const QString& cancelLabel, const QString& freeLabel, const QString& removeLabel);

}  // namespace kt
