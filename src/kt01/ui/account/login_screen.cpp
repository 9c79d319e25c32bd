/*
 * Signs in by e-mail and password or through Google, and leads on to the password reset and the
 * registration. The two sign-in methods keep their progress in m_loading and m_googleLoading, and
 * refreshButtons turns those flags into button states, so it has to run after each change. When
 * signIn learns that the address is not verified, it stores that address and reveals a notice
 * whose button runs resendVerification. After an await the coroutines check a QPointer before
 * using the screen again.
 */
#include "kt01/ui/account/login_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/forgot_password_screen.h"
#include "kt01/ui/account/register_screen.h"
#include "kt01/ui/account/sign_in_routes.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

// Compared with the errorCode of a failed login; a match shows the notice instead of the general
// error.
const QString kNotVerified = QStringLiteral("EMAIL_NOT_VERIFIED");

}  // namespace

LoginScreen::LoginScreen(AccountFlow& flow)
    : AccountPage(&flow)
    , m_flow(flow)
{
    const auto strings = appStrings();
    addHeader(QStringLiteral("lock"), strings->loginScreenTitle(), strings->loginScreenSubtitle());
    m_email = new FormField(strings->email(), strings->loginScreenEmailHint(), FormField::Kind::email, card());
    m_email->setRule(emailError);
    cardLayout()->addWidget(m_email);
    m_password = new FormField(
        strings->loginScreenPassword(), strings->loginScreenPasswordHint(), FormField::Kind::password, card());
    // The password is checked and sent exactly as typed.
    m_password->setRule([](const QString& password) -> std::optional<QString> {
        if (password.isEmpty())
            return appStrings()->loginScreenPasswordRequired();
        return std::nullopt;
    });
    cardLayout()->addWidget(m_password);
    m_forgot = new BusyButton(strings->loginScreenForgotPassword(), BusyButton::Look::text, card());
    cardLayout()->addWidget(m_forgot, 0, Qt::AlignRight);
    m_signIn = new BusyButton(strings->loginScreenSignInButton(), BusyButton::Look::filled, card());
    cardLayout()->addWidget(m_signIn);
    // The notice has its place between the sign-in button and the footer from the start, but takes
    // no room while hidden.
    m_notice = buildNotice();
    cardLayout()->addWidget(m_notice);
    // Creates m_google and m_signUp, so it must run before the connection to m_signUp below and
    // before any refreshButtons.
    buildFooter();

    const auto signInNow = [this] { runDetached(signIn(), QStringLiteral("LoginScreen.signIn")); };
    connect(m_signIn, &QPushButton::clicked, this, signInNow);
    connect(m_password, &FormField::submitted, this, signInNow);
    // Return in the e-mail field moves on to the password instead of submitting a half-filled
    // form.
    connect(m_email, &FormField::submitted, m_password->edit(), [this] { m_password->edit()->setFocus(); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { m_flow.push(new ForgotPasswordScreen(m_flow)); });
    connect(m_signUp, &QPushButton::clicked, this, [this] { m_flow.push(new RegisterScreen(m_flow)); });
}

QWidget* LoginScreen::buildNotice()
{
    const AppTheme& theme = AppTheme::of(this);
    auto* notice = new QFrame(card());
    notice->setObjectName(QStringLiteral("unverifiedNotice"));
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // draw the border around the text inside too. HexArgb keeps the alpha of the tinted
    // background, which the default name format would drop.
    notice->setStyleSheet(
        QStringLiteral("QFrame#unverifiedNotice { border: 1px solid %1; border-radius: 12px; "
                       "background: %2; }")
            .arg(theme.colors.warning.name(), withOpacity(theme.colors.warning, 0.08).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(16, 12, 16, 12);
    auto* text = new QLabel(appStrings()->loginScreenEmailNotVerified(), notice);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(TextStyles::sized(14, 500));
    column->addWidget(text);
    m_resend = new BusyButton(appStrings()->loginScreenResendVerificationEmail(), BusyButton::Look::outlined, notice);
    column->addWidget(m_resend);
    connect(m_resend, &QPushButton::clicked, this,
        [this] { runDetached(resendVerification(), QStringLiteral("LoginScreen.resend")); });
    notice->hide();
    return notice;
}

void LoginScreen::buildFooter()
{
    const auto strings = appStrings();
    // The button is created even when it is not offered, because refreshButtons uses it
    // unconditionally. In that case it is in no layout and is hidden explicitly, or it would
    // appear together with the card.
    m_google = new BusyButton(strings->registerScreenContinueWithGoogle(), BusyButton::Look::outlined, card());
    // Without a configured client there is no Google sign-in to offer.
    if (m_flow.context().googleEnabled) {
        addDivider(strings->loginScreenOr());
        cardLayout()->addWidget(m_google);
    } else {
        m_google->hide();
    }
    connect(m_google, &QPushButton::clicked, this,
        [this] { runDetached(continueWithGoogle(), QStringLiteral("LoginScreen.google")); });
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(new QLabel(strings->loginScreenNoAccount(), card()));
    m_signUp = new BusyButton(strings->loginScreenSignUp(), BusyButton::Look::text, card());
    row->addWidget(m_signUp);
    row->addStretch(1);
    cardLayout()->addLayout(row);
}

// Applies both flags to the buttons. During a password sign-in the first button spins and the
// Google button is merely disabled; during a Google sign-in the Google button spins.
void LoginScreen::refreshButtons()
{
    m_signIn->setBusy(m_loading);
    m_google->setBusy(m_googleLoading);
    // A busy button is already disabled, and enabling it here would undo that. The call follows
    // setBusy so that its result is the one that remains.
    if (!m_googleLoading)
        m_google->setEnabled(!m_loading);
}

QCoro::Task<> LoginScreen::signIn()
{
    if (m_loading || !validateAll({m_email, m_password}))
        co_return;
    QPointer<LoginScreen> self(this);
    AccountFlow& flow = m_flow;
    // Keeps the address that is actually sent, since the field can be edited before the answer
    // arrives.
    const QString email = m_email->trimmedText();
    m_loading = true;
    refreshButtons();
    std::optional<LoginResult> result;
    try {
        QCoro::Task<LoginResult> signingIn = flow.context().auth.login(email, m_password->text());
        result = co_await std::move(signingIn);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("LoginScreen"), QStringLiteral("signing in"), error);
    }
    if (!self)
        co_return;
    m_loading = false;
    refreshButtons();
    // Four outcomes: no result after an exception, success, an unverified address, and any other
    // refusal, which shows the service's text or a general one.
    if (!result) {
        flow.showError(unexpectedErrorText());
    } else if (result->success) {
        QCoro::Task<bool> following = followSignIn(flow, *result, Arrival::push);
        // Following the sign-in comes last, after the flag is cleared, and no member is used once
        // it returns.
        co_await std::move(following);
    } else if (result->errorCode == kNotVerified) {
        m_unverifiedEmail = email;
        m_notice->show();
    } else {
        flow.showError(result->error.value_or(appStrings()->loginScreenLoginFailed()));
    }
}

// Sends to the address of the refused sign-in, not to what the field holds now. Without such an
// address it does nothing, which also makes the dereference below valid.
QCoro::Task<> LoginScreen::resendVerification()
{
    if (!m_unverifiedEmail || m_resend->isBusy())
        co_return;
    QPointer<LoginScreen> self(this);
    m_resend->setBusy(true);
    std::optional<AuthResult> result;
    try {
        QCoro::Task<AuthResult> sending = m_flow.context().auth.resendVerificationEmail(*m_unverifiedEmail);
        result = co_await std::move(sending);
    } catch (const std::exception& error) {
        ErrorLogger::logError(
            QStringLiteral("LoginScreen"), QStringLiteral("resending the verification e-mail"), error);
    }
    if (!self)
        co_return;
    m_resend->setBusy(false);
    // Success needs both a result and its success flag; an exception leaves no result and falls
    // through to the general error text.
    if (result && result->success)
        m_flow.showSuccess(appStrings()->loginScreenVerificationEmailSent());
    else
        m_flow.showError(!result ? unexpectedErrorText()
                                 : result->error.value_or(appStrings()->loginScreenResendVerificationFailed()));
}

QCoro::Task<> LoginScreen::continueWithGoogle()
{
    // Either kind of sign-in in progress blocks this one, so two cannot be started from here at
    // once.
    if (m_loading || m_googleLoading)
        co_return;
    QPointer<LoginScreen> self(this);
    m_googleLoading = true;
    refreshButtons();
    // This task returns no value, so the method only keeps the busy state around it and reports no
    // outcome itself.
    QCoro::Task<> signingIn = signInWithGoogle(m_flow);
    co_await std::move(signingIn);
    if (!self)
        co_return;
    m_googleLoading = false;
    refreshButtons();
}

}  // namespace kt
