#include "kt01/ui/dialogs/dialog_answer.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>

namespace kt {

namespace detail {

void DialogEnd::end(std::optional<int> result)
{
    // The first end counts: a dialog answered and then destroyed keeps its answer.
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    Q_EMIT ended();
}

}  // namespace detail

void openOwned(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<std::optional<int>> answerOf(QDialog* dialog, const std::function<void(QDialog*)>& opened)
{
    QPointer<QDialog> guard(dialog);
    detail::DialogEnd end;
    QObject::connect(dialog, &QDialog::finished, &end, [&end](int result) { end.end(result); });
    QObject::connect(dialog, &QObject::destroyed, &end, [&end] { end.end(std::nullopt); });
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    if (opened)
        opened(dialog);
    // An answer given while the dialog opened has already been recorded.
    if (!end.hasEnded()) {
        auto ending = qCoro(&end, &detail::DialogEnd::ended);
        co_await std::move(ending);
    }
    if (guard)
        guard->deleteLater();
    co_return end.result();
}

}  // namespace kt
