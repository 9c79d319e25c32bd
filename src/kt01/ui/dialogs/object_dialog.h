// The base of every add and edit dialog of a school object: a title, a scrolling column of fields,
// Cancel and a confirm button. Confirming validates the fields (only then: nothing is checked while
// typing), shows each failing field's message under it, and only when all pass lets the dialog
// build or write its object; a failure while doing so is shown in an alert and the dialog stays
// open. Subclasses add their fields and say what saving means.
//
// Ownership: a heap dialog, opened with answerOf (dialog_answer.h); the caller reads the result
// right after the answer, through a QPointer.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kt {

// A caption above a control, as the form's text fields have; the control moves into the box.
QWidget* makeCaptioned(const QString& caption, QWidget* control, QWidget* parent);

class ObjectDialog : public QDialog {
    Q_OBJECT
public:
    // The message to show under a field, or none when its value is valid.
    using Validator = std::function<std::optional<QString>(const QString& value)>;

    static constexpr int kFieldGap = 16;

    // `confirmLabel` is "Add", "Update", "Save" or what the dialog's kind names.
    ObjectDialog(const QString& title, const QString& confirmLabel, int formWidth = 500, QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // What the confirm button does: validate, then save; closes (accepted) when saving succeeds.
    // Completes once the dialog has closed or has settled open again.
    QCoro::Task<> confirm();
    // The message shown under a field added with addTextField or addCheckedControl, or empty.
    QString errorShownFor(const QWidget* field) const;
    // One more check of a text field added with addTextField, run on its trimmed text after the
    // field's own (whose message comes first): what the dialog's caller knows and the dialog
    // does not, such as a name its collection already holds. Nothing for another control.
    void addRule(QLineEdit* field, Validator rule);
    // The text of the last failure alert, for logs and tests.
    const QString& lastFailure() const { return m_lastFailure; }
    // Answered (confirmed or cancelled); a save that awaited something stops here.
    bool isClosed() const { return m_closed; }
    void done(int result) override;

    // The value trimmed, as every text value is stored.
    static QString trimmedText(const QLineEdit* field);
    // A validator refusing a blank value with the message.
    static Validator requiredText(const QString& message);

protected:
    // Appends a widget to the form column.
    void addRow(QWidget* widget);
    // Appends a line of text in the secondary text colour ("Course: Year 1").
    QLabel* addSecondaryLine(const QString& text);
    // A labelled text field with its validator; the message label sits under it. `submits` makes
    // the Enter key confirm, as the confirm button does.
    QLineEdit* addTextField(const QString& label, const QString& hint, Validator validator = {}, bool submits = false);
    // A labelled control (a drop-down, ...) whose value `check` validates on confirming, with its
    // message under it as a text field has.
    void addCheckedControl(const QString& label, QWidget* control, std::function<std::optional<QString>()> check);
    // Called when confirming found a field invalid, after the fields show their messages.
    virtual void validationFailed() { }
    // Builds or writes the object. False keeps the dialog open (nothing more to report); raising
    // shows the error's text in the failure alert.
    virtual QCoro::Task<bool> save() = 0;
    // The title of the failure alert.
    virtual QString failureTitle() const;

private:
    struct Field {
        QWidget* control;
        QLabel* error;
        std::function<std::optional<QString>()> check;
    };

    // Adds the control under its caption, with the hidden message label under both.
    void addField(const QString& label, QWidget* control, std::function<std::optional<QString>()> check);

    bool validate();
    QCoro::Task<> showFailure(const QString& text);

    QVBoxLayout* m_form = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<Field> m_fields;
    bool m_saving = false;
    bool m_closed = false;
    QString m_lastFailure;
};

}  // namespace kt
