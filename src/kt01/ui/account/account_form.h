// The form parts every account screen uses: a labelled text field that shows its own validation
// message under it, a button that shows a small spinner instead of its label while its operation
// runs, and the rules shared by several screens (the e-mail rule, the required-text rule). The
// screens own their fields and buttons as child widgets.
#pragma once

#include <functional>
#include <optional>

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace kt {

struct AppTheme;

// The message of the e-mail rule for a typed address (checked trimmed), or none when it passes.
std::optional<QString> emailError(const QString& typed);
// "Required."-style rule: the message when the trimmed text is empty.
std::function<std::optional<QString>(const QString&)> requiredRule(QString message);
// The text shown for an error nobody expected (an operation raised instead of returning).
QString unexpectedErrorText();

// A label, a line edit and the validation message under it. A password field hides its text
// behind an eye toggle and never changes what was typed.
class FormField : public QWidget {
    Q_OBJECT
public:
    using Rule = std::function<std::optional<QString>(const QString&)>;
    enum class Kind { text, email, password };

    FormField(const QString& label, const QString& hint, Kind kind, QWidget* parent);

    void setRule(Rule rule) { m_rule = std::move(rule); }
    // Checks the rule and shows or hides its message; true when valid.
    bool validate();
    void setError(const std::optional<QString>& message);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    QString trimmedText() const { return text().trimmed(); }
    // The message shown, empty when none.
    QString errorText() const;
    bool isObscured() const;
    // Shows or hides a password's text (the eye toggle).
    void toggleObscured();

Q_SIGNALS:
    // Return pressed in the field.
    void submitted();

private:
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
    QAction* m_eye = nullptr;
    Rule m_rule;
};

// The field of a six-digit code: only the digits of what is typed or pasted are kept, at most six.
class CodeEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kLength = 6;

    CodeEdit(const QString& hint, QWidget* parent);

    bool isComplete() const { return text().size() == kLength; }

Q_SIGNALS:
    // The kept digits after each change.
    void codeChanged(const QString& code);
};

// Validates every field (each shows its own message); true when all pass.
bool validateAll(std::initializer_list<FormField*> fields);

// A push button that, while busy, is disabled and draws a small turning arc instead of its label.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    // text: a flat button in the primary colour (the screens' links, "Sign Up").
    enum class Look { filled, outlined, text };

    BusyButton(const QString& label, Look look, QWidget* parent);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The label, also while busy (the text shown is then empty).
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    bool m_busy = false;
    int m_angle = 0;
    QTimer* m_spin = nullptr;
};

}  // namespace kt
