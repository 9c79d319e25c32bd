// Drives heap dialogs in tests: finds the open alert, presses a button by its text, and runs a
// dialog's confirm action while answering the question it may ask. Also starts a document clean.
#pragma once

#include <optional>

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/environment/data_environment.h"
#include "kt01/ui/dialogs/object_dialog.h"
#include "kt01/ui/pickers/choice_dialogs.h"

namespace kt::test {

// The open dialog of the kind among the top-level widgets, or nullptr.
template <typename Dialog>
Dialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

inline AlertDialog* openAlert()
{
    return openDialog<AlertDialog>();
}

inline QPushButton* buttonLabelled(const QWidget* parent, const QString& label)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

// Presses the button of the open alert; true when there was one with that text.
inline bool answerAlert(const QString& button)
{
    AlertDialog* alert = openAlert();
    QPushButton* pressed = alert ? buttonLabelled(alert, button) : nullptr;
    if (pressed)
        pressed->click();
    return pressed != nullptr;
}

// Waits for a task while answering each alert it opens with `answer` (none closes the alert by
// rejecting it); returns how many alerts were answered.
template <typename T>
int completeAnswering(QCoro::Task<T>& task, const std::optional<QString>& answer)
{
    int answered = 0;
    while (!task.isReady()) {
        if (AlertDialog* alert = openAlert()) {
            ++answered;
            if (!answer || !answerAlert(*answer))
                alert->reject();
        }
        QCoreApplication::processEvents();
    }
    return answered;
}

// Presses the dialog's confirm button's action and answers every question it asks.
inline int confirmAnswering(ObjectDialog& dialog, const std::optional<QString>& answer = std::nullopt)
{
    QCoro::Task<> confirming = dialog.confirm();
    const int answered = completeAnswering(confirming, answer);
    QCoro::waitFor(std::move(confirming));
    return answered;
}

// Saves the document to nowhere, so that it starts clean and a test can see an edit mark it
// changed.
inline void markDocumentSaved(DataEnvironment& document)
{
    document.setFileWriter([](const QString&, const QByteArray&) {});
    QCoro::waitFor(document.saveToFile());
}

}  // namespace kt::test
