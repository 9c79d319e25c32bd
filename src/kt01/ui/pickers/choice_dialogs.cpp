/*
 * Builds small modal alerts and turns the way they close into a coroutine result. Each button or
 * list row carries an optional number that finishWith stores before closing the dialog; showAlert
 * waits for the close and reads that number back, and the wrappers translate it into a bool, an
 * enum value or nothing. An empty optional stands for cancelling as well as for dismissal, so
 * callers cannot tell the two apart.
 */
#include "kt01/ui/pickers/choice_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt {

namespace {

QLabel* makeMessage(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Without this, QLabel guesses the format and would render a text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

AlertDialog::AlertDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(20);
    heading->setFont(font);
    layout->addWidget(heading);
    m_actions = new QWidget(this);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so buttons added later gather at the right edge in the order of the
    // addAction calls.
    row->addStretch(1);
    layout->addWidget(m_actions);
}

void AlertDialog::addContent(QWidget* content)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The button row is the last item, so count() - 1 inserts just above it: with only heading and
    // row the index is 1. Further content lands below earlier content. The cast above relies on
    // the QVBoxLayout set in the constructor.
    layout->insertWidget(layout->count() - 1, content);
}

QPushButton* AlertDialog::addAction(const QString& label, std::optional<int> answer, bool filled)
{
    // A literal "&" in a caller's text, not a keyboard mnemonic.
    auto* button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), m_actions);
    // Push buttons in a QDialog are auto-default otherwise, and Enter could press a plain text
    // button. Only a filled button is made the default below.
    button->setAutoDefault(false);
    const QColor accent = AppColors::of(this).accent;
    if (filled) {
        button->setDefault(true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                             "border-radius: 16px; padding: 6px 18px; }")
                                  .arg(accent.name(), palette().color(QPalette::HighlightedText).name()));
    } else {
        button->setFlat(true);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }").arg(accent.name()));
    }
    connect(button, &QPushButton::clicked, this, [this, answer] { finishWith(answer); });
    m_actions->layout()->addWidget(button);
    return button;
}

void AlertDialog::finishWith(std::optional<int> answer)
{
    // Stored before accept() or reject(), because these emit the signals that can resume a waiting
    // caller, which then reads answer().
    m_answer = answer;
    // Tests whether there is an answer, not its value: 0, as for the first row of a list, still
    // accepts.
    if (answer)
        accept();
    else
        reject();
}

CopySourcePickerDialog::CopySourcePickerDialog(const QString& title, const QString& explanation,
    const QStringList& labels, const QString& cancelLabel, QWidget* parent)
    : AlertDialog(title, parent)
{
    auto* content = new QWidget(this);
    content->setFixedWidth(360);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* text = makeMessage(explanation, content);
    QPalette secondary = text->palette();
    secondary.setColor(QPalette::WindowText, withOpacity(AppColors::of(this).textPrimary, 0.7));
    text->setPalette(secondary);
    column->addWidget(text);
    m_list = new QListWidget(content);
    m_list->addItems(labels);
    m_list->setMaximumHeight(400);
    m_list->setFrameShape(QFrame::NoFrame);
    // The row equals the label's index because the list keeps the order of the labels and is not
    // sorted; callers use it to index their own candidates.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { finishWith(m_list->row(item)); });
    column->addWidget(m_list);
    addContent(content);
    addAction(cancelLabel, std::nullopt);
}

AlertDialog* makeCopyResultDialog(
    const QString& title, const QString& message, const QString& buttonLabel, QWidget* parent)
{
    auto* dialog = new AlertDialog(title, parent);
    dialog->addContent(makeMessage(message, dialog));
    dialog->addAction(buttonLabel, 0);
    return dialog;
}

AlertDialog* makeFreeRemoveDialog(const QString& title, const QString& message, const QString& cancelLabel,
    const QString& freeLabel, const QString& removeLabel, QWidget* parent)
{
    auto* dialog = new AlertDialog(title, parent);
    dialog->addContent(makeMessage(message, dialog));
    dialog->addAction(cancelLabel, std::nullopt);
    dialog->addAction(freeLabel, static_cast<int>(FreeRemoveChoice::free));
    // Filled and therefore the default button, so Enter chooses remove. The enum numbers are
    // remove 0 and free 1, independent of the button order.
    dialog->addAction(removeLabel, static_cast<int>(FreeRemoveChoice::remove), true);
    return dialog;
}

QCoro::Task<std::optional<int>> showAlert(AlertDialog* dialog)
{
    // Turns null if the dialog is destroyed during the wait, for instance together with its
    // parent, so answer() is not called on a deleted object.
    QPointer<AlertDialog> guard(dialog);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    const std::optional<int> result = co_await std::move(answering);
    // The awaited result only tells whether an answer was given; the number itself comes from the
    // dialog.
    if (!result || !guard)
        co_return std::nullopt;
    co_return guard->answer();
}

QCoro::Task<> showCopyResultDialog(
    QWidget* context, const QString& title, const QString& message, const QString& buttonLabel)
{
    // The button's 0 and a dismissal both just end the wait; the answer is dropped.
    co_await showAlert(makeCopyResultDialog(title, message, buttonLabel, context));
}

QCoro::Task<bool> askConfirmation(QWidget* context, const QString& title, const QString& message,
    const QString& cancelLabel, const QString& confirmLabel)
{
    // The strings are references and are used only before the first co_await; after it the
    // caller's temporaries may be gone, so copy any that are needed later.
    auto* dialog = new AlertDialog(title, context);
    dialog->addContent(makeMessage(message, dialog));
    dialog->addAction(cancelLabel, std::nullopt);
    dialog->addAction(confirmLabel, 1, true);
    QCoro::Task<std::optional<int>> asking = showAlert(dialog);
    const std::optional<int> answer = co_await std::move(asking);
    // An empty optional compares unequal to 1, so cancelling and dismissing both give false.
    co_return answer == 1;
}

QCoro::Task<std::optional<FreeRemoveChoice>> showFreeRemoveDialog(QWidget* context, const QString& title,
    const QString& message, const QString& cancelLabel, const QString& freeLabel, const QString& removeLabel)
{
    const std::optional<int> answer =
        co_await showAlert(makeFreeRemoveDialog(title, message, cancelLabel, freeLabel, removeLabel, context));
    if (!answer)
        co_return std::nullopt;
    // Reverses the cast in makeFreeRemoveDialog: the free button answers 1, which becomes
    // FreeRemoveChoice::free again. Any new button there needs a number that is an enum value.
    co_return static_cast<FreeRemoveChoice>(*answer);
}

}  // namespace kt
