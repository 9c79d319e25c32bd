// Waiting for a dialog's answer without a nested event loop. A dialog run with exec() on the
// stack of a widget that an event may delete meanwhile (the welcome screen when a document
// arrives, the toolbar when the layout changes) was freed twice; dialogs are heap objects instead,
// opened with open() and answered through `finished`.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <qcoro/qcorotask.h>

class QDialog;

namespace kt {

// Opens the dialog (window-modal, as open() does), calls `opened` with it (tests answer from
// there), and completes with its result code once it is answered, or with none when it is
// destroyed first (its parent went away). The dialog is deleted once control is back in the
// event loop, so the caller reads its answer right after the await, through a QPointer.
QCoro::Task<std::optional<int>> answerOf(QDialog* dialog, const std::function<void(QDialog*)>& opened = {});

// Opens a dialog nobody waits for (window-modal, as open() does); it deletes itself once closed.
void openOwned(QDialog* dialog);

namespace detail {

// Carries the end of a dialog, answered or destroyed, to the coroutine waiting for it.
class DialogEnd : public QObject {
    Q_OBJECT
public:
    void end(std::optional<int> result);
    bool hasEnded() const { return m_ended; }
    std::optional<int> result() const { return m_result; }

Q_SIGNALS:
    void ended();

private:
    bool m_ended = false;
    std::optional<int> m_result;
};

}  // namespace detail

}  // namespace kt
