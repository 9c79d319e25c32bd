/*
 * Builds the form dialog and runs its confirm cycle. Subclasses fill the column through the add
 * methods, and fields that can show a message are recorded in m_fields with their control, message
 * label and check. The confirm button and submitting text fields both start confirm(), which
 * validates, awaits save() and then closes the dialog or shows the failure. Two flags guard that
 * path: m_saving turns away a second confirm, and m_closed keeps a late save from answering a
 * dialog that is already closed.
 */
#include "kt01/ui/dialogs/object_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

QLabel* makeHeading(const QString& title, QWidget* parent)
{
    auto* heading = new QLabel(title, parent);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(20);
    heading->setFont(font);
    return heading;
}

QPushButton* makeButton(const QString& label, bool raised, QWidget* parent)
{
    // A literal "&" in the label ("Apply & Reset"), not a keyboard mnemonic.
    auto* button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    // Enter confirms only from the fields that say so, never through a default button.
    button->setAutoDefault(false);
    const QColor accent = AppColors::of(parent).accent;
    button->setStyleSheet(raised
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; "
                             "padding: 6px 18px; } QPushButton:disabled { background: #9E9E9E; }")
                  .arg(accent.name())
            : QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; } "
                             "QPushButton:disabled { color: #9E9E9E; }")
                  .arg(accent.name()));
    return button;
}

}  // namespace

QWidget* makeCaptioned(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    // The control may arrive without a parent, as the edits of addTextField do; from here on the
    // box owns it and deletes it.
    control->setParent(box);
    column->addWidget(control);
    return box;
}

ObjectDialog::ObjectDialog(const QString& title, const QString& confirmLabel, int formWidth, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(makeHeading(title, this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    form->setFixedWidth(formWidth);
    m_form = new QVBoxLayout(form);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(kFieldGap);
    m_form->addStretch(1);
    scroll->setWidget(form);
    // Horizontal scrolling is off and the form has a fixed width, so a narrower scroll area would
    // cut off the right side of the fields.
    scroll->setMinimumWidth(formWidth);
    layout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = makeButton(appStrings()->cancel(), false, this);
    m_confirm = makeButton(confirmLabel, true, this);
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    layout->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A signal handler cannot await, so the coroutine is run detached, with a name to identify it.
    connect(m_confirm, &QPushButton::clicked, this,
        [this] { runDetached(confirm(), QStringLiteral("ObjectDialog.confirm")); });
}

// Relies on the constructor's stretch being the last item of the column. The first row finds a
// count of 1 and goes to index 0, the next finds 2 and goes to index 1, so rows keep the order in
// which they are added.
void ObjectDialog::addRow(QWidget* widget)
{
    // Before the closing stretch, so the column stays packed at the top.
    m_form->insertWidget(m_form->count() - 1, widget);
}

QLabel* ObjectDialog::addSecondaryLine(const QString& text)
{
    auto* line = new QLabel(text, this);
    line->setTextFormat(Qt::PlainText);
    QPalette secondary = line->palette();
    secondary.setColor(QPalette::WindowText, AppColors::of(this).textSecondary);
    line->setPalette(secondary);
    addRow(line);
    return line;
}

void ObjectDialog::addField(const QString& label, QWidget* control, std::function<std::optional<QString>()> check)
{
    QWidget* box = makeCaptioned(label, control, this);
    auto* error = new QLabel(box);
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    QPalette palette = error->palette();
    palette.setColor(QPalette::WindowText, AppColors::of(this).danger);
    error->setPalette(palette);
    // Hidden explicitly, because errorShownFor() asks isHidden() to tell whether a message is up.
    error->hide();
    box->layout()->addWidget(error);
    addRow(box);
    // The pointers do not own anything: control and label belong to the box, so a field must not
    // be deleted while its entry remains.
    m_fields.push_back({control, error, std::move(check)});
}

QLineEdit* ObjectDialog::addTextField(const QString& label, const QString& hint, Validator validator, bool submits)
{
    auto* edit = new QLineEdit();
    edit->setPlaceholderText(hint);
    // Screen readers, and the end-to-end driver, find the field by its caption.
    edit->setAccessibleName(label);
    // Stays empty without a validator, which validate() takes as valid. Otherwise the validator
    // gets the text as typed, untrimmed, unlike the rules of addRule().
    std::function<std::optional<QString>()> check;
    if (validator)
        check = [edit, validator = std::move(validator)] { return validator(edit->text()); };
    addField(label, edit, std::move(check));
    if (submits)
        connect(edit, &QLineEdit::returnPressed, this,
            [this] { runDetached(confirm(), QStringLiteral("ObjectDialog.confirm")); });
    return edit;
}

void ObjectDialog::addCheckedControl(
    const QString& label, QWidget* control, std::function<std::optional<QString>()> check)
{
    addField(label, control, std::move(check));
}

QString ObjectDialog::errorShownFor(const QWidget* field) const
{
    for (const Field& entry : m_fields) {
        // isHidden() rather than isVisible(): the latter is also false for a shown message while
        // the dialog itself is not on screen.
        if (entry.control == field)
            return entry.error->isHidden() ? QString() : entry.error->text();
    }
    return {};
}

void ObjectDialog::addRule(QLineEdit* field, Validator rule)
{
    for (Field& entry : m_fields) {
        if (entry.control != field || !rule)
            continue;
        // Wraps the present check in a new one, so several rules run in the order they were added
        // and the first message wins. With a required-text check and a rule against used names, a
        // blank field gives the first message, while " Year 1 " passes it and the rule sees "Year
        // 1".
        entry.check = [first = std::move(entry.check), rule = std::move(rule), field]() -> std::optional<QString> {
            if (first) {
                if (std::optional<QString> message = first())
                    return message;
            }
            return rule(trimmedText(field));
        };
        return;
    }
}

QString ObjectDialog::trimmedText(const QLineEdit* field)
{
    return field->text().trimmed();
}

ObjectDialog::Validator ObjectDialog::requiredText(const QString& message)
{
    return [message](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}

QString ObjectDialog::failureTitle() const
{
    return appStrings()->courseLectureDialogValidationError();
}

// Runs every check instead of stopping at the first failure, so all failing fields show their
// message at once. A field that passes now has its old message cleared and hidden.
bool ObjectDialog::validate()
{
    bool valid = true;
    for (Field& field : m_fields) {
        const std::optional<QString> message = field.check ? field.check() : std::nullopt;
        field.error->setText(message.value_or(QString()));
        field.error->setVisible(message.has_value());
        valid = valid && !message;
    }
    return valid;
}

QCoro::Task<> ObjectDialog::confirm()
{
    // A second press while a save awaits its confirmation would save twice.
    if (m_saving)
        co_return;
    if (!validate()) {
        validationFailed();
        co_return;
    }
    // The dialog can be deleted while the coroutine is suspended, so members are touched after
    // each await only once this pointer is found to be still set.
    QPointer<ObjectDialog> self(this);
    m_saving = true;
    bool saved = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> saving = save();
        saved = co_await std::move(saving);
    } catch (const std::exception& error) {
        // Only the text is kept here, because co_await is not allowed inside a catch handler; the
        // alert follows below.
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        QCoro::Task<> showing = showFailure(*failure);
        co_await std::move(showing);
    }
    if (!self)
        co_return;
    // Reset only after the failure alert has been answered, so confirming again while it is open
    // does nothing.
    m_saving = false;
    // If the user cancelled during the save, the dialog already has its answer, and accepting now
    // would replace it.
    if (saved && !m_closed)
        accept();
}

// QDialog's accept() and reject() both end here. The flag is set before the base call, so handlers
// of the signals it emits already see isClosed() as true. Nothing sets it back.
void ObjectDialog::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}

QCoro::Task<> ObjectDialog::showFailure(const QString& text)
{
    // Stored before the alert opens, so lastFailure() can be read while the alert still waits.
    m_lastFailure = text;
    auto* alert = new AlertDialog(failureTitle(), this);
    auto* content = new QLabel(text, alert);
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    alert->addContent(content);
    alert->addAction(appStrings()->ok(), 0, true);
    co_await showAlert(alert);
}

}  // namespace kt
