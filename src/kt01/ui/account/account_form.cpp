/*
 * Supplies the building blocks of the account forms: a labelled field with its error line, a
 * digits-only code input, a button with a spinner, and rules for checking text. A rule returns a
 * message for bad input and nothing for good input; validate runs it and shows the outcome under
 * the field, and validateAll does so for a whole form. Colours are taken from the theme when a
 * widget is built, so existing style sheets do not follow a later change of theme by themselves.
 */
#include "kt01/ui/account/account_form.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

constexpr int kSpinnerSize = 18;
constexpr int kSpinnerStepMs = 40;

void styleFor(BusyButton::Look look, QAbstractButton* button, const AppTheme& theme)
{
    switch (look) {
    case BusyButton::Look::filled:
        styleFilledButton(button, theme);
        return;
    case BusyButton::Look::outlined:
        styleOutlinedButton(button, theme);
        return;
    case BusyButton::Look::text:
        // This look has no shared style function, so its sheet is built here; hover lays the
        // primary colour at 8 % opacity behind the label.
        button->setFont(TextStyles::sized(14, 500));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                           "padding: 8px 8px; } QPushButton:hover { background: %2; "
                           "border-radius: 16px; } QPushButton:disabled { color: %3; }")
                .arg(theme.roles.primary.name(), withOpacity(theme.roles.primary, 0.08).name(QColor::HexArgb),
                    withOpacity(theme.roles.onSurface, 0.38).name(QColor::HexArgb)));
        return;
    }
}

void styleLineEdit(QLineEdit* edit, const AppTheme& theme)
{
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 0 12px; "
                                       "background: %2; color: %3; } QLineEdit:focus { border: 2px solid %4; }"
                                       "QLineEdit:read-only { color: %5; background: %6; }")
                            .arg(theme.roles.outline.name(), theme.roles.surface.name(), theme.roles.onSurface.name(),
                                theme.roles.primary.name(), theme.roles.onSurfaceVariant.name(),
                                theme.roles.surfaceContainerHighest.name()));
}

// A button shows "&" as a shortcut mark unless it is doubled ("Verify & continue").
QString shownLabel(const QString& label)
{
    return QString(label).replace(u'&', QStringLiteral("&&"));
}

}  // namespace

std::optional<QString> emailError(const QString& typed)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    const QString email = typed.trimmed();
    if (email.isEmpty())
        return appStrings()->loginScreenEmailRequired();
    if (!pattern.match(email).hasMatch())
        return appStrings()->loginScreenEmailInvalid();
    return std::nullopt;
}

std::function<std::optional<QString>(const QString&)> requiredRule(QString message)
{
    // The message is fixed when the rule is made; a change of language needs a new rule. Text of
    // spaces alone counts as empty.
    return [message = std::move(message)](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}

QString unexpectedErrorText()
{
    return appStrings()->profileScreenUnexpectedErrorTryAgain();
}

FormField::FormField(const QString& label, const QString& hint, Kind kind, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = AppTheme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setFont(TextStyles::sized(12, 500));
    column->addWidget(caption);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(40);
    styleLineEdit(m_edit, theme);
    caption->setBuddy(m_edit);
    column->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setFont(TextStyles::sized(12));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.error.name()));
    m_error->hide();
    column->addWidget(m_error);
    if (kind == Kind::email)
        m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // Only a password field gets the eye action, so m_eye stays null for the other kinds and
    // toggleObscured tests it.
    if (kind == Kind::password) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        m_eye = m_edit->addAction(
            Icons::icon(QStringLiteral("visibility"), 20, theme.roles.onSurfaceVariant), QLineEdit::TrailingPosition);
        connect(m_eye, &QAction::triggered, this, &FormField::toggleObscured);
    }
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::submitted);
}

QString FormField::text() const
{
    return m_edit->text();
}

bool FormField::validate()
{
    // Without a rule the field passes, and an error set from outside through setError is cleared.
    setError(m_rule ? m_rule(text()) : std::nullopt);
    // isHidden tells whether the label itself was hidden, while isVisible would also be false as
    // long as the window is not shown, letting a field with an error pass.
    return m_error->isHidden();
}

void FormField::setError(const std::optional<QString>& message)
{
    m_error->setText(message.value_or(QString()));
    // Presence decides, not length: an empty message still shows the label and makes the field
    // count as faulty.
    m_error->setVisible(message.has_value());
}

QString FormField::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

bool FormField::isObscured() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void FormField::toggleObscured()
{
    // Read from the edit's echo mode, so there is no second flag to keep in step. The icon matches
    // the constructor's: "visibility" while the text is hidden.
    const bool obscure = !isObscured();
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) {
        const AppTheme& theme = AppTheme::of(this);
        m_eye->setIcon(Icons::icon(obscure ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), 20,
            theme.roles.onSurfaceVariant));
    }
}

CodeEdit::CodeEdit(const QString& hint, QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
    setMinimumHeight(48);
    styleLineEdit(this, AppTheme::of(parent));
    // Filters typed and pasted text alike: "12a3" is set back as "123", and the nested call then
    // emits codeChanged once with the digits. The comparison admits ASCII digits only, and digits
    // beyond kLength are dropped from the end.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& typed) {
        QString digits;
        for (const QChar c : typed) {
            if (c >= u'0' && c <= u'9' && digits.size() < kLength)
                digits += c;
        }
        // Setting the kept digits calls this again, which then tells the listeners.
        if (digits != typed)
            setText(digits);
        else
            Q_EMIT codeChanged(digits);
    });
}

bool validateAll(std::initializer_list<FormField*> fields)
{
    // validate stands left of the && so that it runs for every field even after a failure; two
    // empty required fields then both show their message. An empty list is valid.
    bool valid = true;
    for (FormField* field : fields)
        valid = field->validate() && valid;
    return valid;
}

BusyButton::BusyButton(const QString& label, Look look, QWidget* parent)
    : QPushButton(parent)
    , m_label(label)
    , m_spin(new QTimer(this))
{
    setText(shownLabel(label));
    // Takes the plain label, without doubled ampersands, and still names the button while its text
    // is blank.
    setAccessibleName(label);
    setMinimumHeight(look == Look::text ? 32 : 44);
    styleFor(look, this, AppTheme::of(parent));
    m_spin->setInterval(kSpinnerStepMs);
    // Steps of 30 degrees every 40 ms make a full turn in 12 ticks, about half a second; the
    // remainder keeps the angle below 360.
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    // A disabled button takes no second click while the operation runs. Ending the busy state
    // enables it whatever it was before, so a caller with its own reason to disable it must do so
    // again afterwards.
    setEnabled(!busy);
    // The text makes room for the spinner, which is drawn at the centre; m_label keeps the label
    // for its return.
    setText(busy ? QString() : shownLabel(m_label));
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the arc lands on top of the button's background.
    QPushButton::paintEvent(event);
    if (!m_busy)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::of(this).roles.primary, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc((width() - kSpinnerSize) / 2.0, (height() - kSpinnerSize) / 2.0, kSpinnerSize, kSpinnerSize);
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus sign turns the
    // arc clockwise: at 30 degrees it starts at -480. The span of 270 degrees leaves a quarter
    // open, which makes the turning visible.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

}  // namespace kt
