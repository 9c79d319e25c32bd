/*
 * Checks the registration form, creates the account and then tries to sign in with the same e-mail
 * and password. The busy state spans both requests, and the Google button shares it, so one way of
 * signing in blocks the other. A failed registration keeps the user on the form with an error,
 * while a failed sign-in after it still counts as a created account and goes back one screen. Each
 * step checks after waiting that the screen still exists, since following a sign-in can replace
 * it.
 */
#include "kt01/ui/account/register_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/sign_in_routes.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

constexpr int kPasswordMinLength = 8;

// Both ends of the range count. The comparison is by UTF-16 value, so letters outside the given
// range do not match, whatever their case.
bool containsIn(const QString& text, char16_t from, char16_t to)
{
    return std::any_of(text.begin(), text.end(), [from, to](QChar c) { return c >= from && c <= to; });
}

}  // namespace

// The order of the checks decides which single message appears. "abc" is reported as too short
// although it also lacks a capital and a digit; "abcdefgh" has the length and fails on the
// capital; "Abcdefg1" passes; "Abcdefg1!" fails on the last rule.
std::optional<QString> RegisterScreen::passwordError(const QString& password)
{
    const auto strings = appStrings();
    // Only ASCII letters and digits count: an accented capital alone is no capital here.
    if (password.isEmpty())
        return strings->loginScreenPasswordRequired();
    if (password.size() < kPasswordMinLength)
        return strings->registerScreenPasswordMinLength();
    if (!containsIn(password, u'A', u'Z'))
        return strings->registerScreenPasswordUppercase();
    if (!containsIn(password, u'a', u'z'))
        return strings->registerScreenPasswordLowercase();
    if (!containsIn(password, u'0', u'9'))
        return strings->registerScreenPasswordDigit();
    if (password.contains(u' '))
        return strings->registerScreenPasswordNoSpaces();
    if (password.contains(u'!'))
        return strings->registerScreenPasswordNoExclamation();
    return std::nullopt;
}

RegisterScreen::RegisterScreen(AccountFlow& flow)
    : AccountPage(&flow)
    , m_flow(flow)
{
    const auto strings = appStrings();
    addHeader(
        QStringLiteral("person_add"), strings->registerScreenCreateAccountButton(), strings->registerScreenSubtitle());
    m_google = new BusyButton(strings->registerScreenContinueWithGoogle(), BusyButton::Look::outlined, card());
    // The button is created even when Google sign-in is off and is merely hidden, because
    // setBusy() and continueWithGoogle() use the pointer without a null check.
    m_google->setVisible(flow.context().googleEnabled);
    cardLayout()->addWidget(m_google);
    if (flow.context().googleEnabled)
        addDivider(strings->registerScreenOrRegisterWithEmail());
    buildFields();
    m_create = new BusyButton(strings->registerScreenCreateAccountButton(), BusyButton::Look::filled, card());
    cardLayout()->addWidget(m_create);
    auto* signIn = new QHBoxLayout();
    signIn->addStretch(1);
    signIn->addWidget(new QLabel(strings->registerScreenAlreadyHaveAccount(), card()));
    auto* back = new BusyButton(strings->loginScreenSignInButton(), BusyButton::Look::text, card());
    signIn->addWidget(back);
    signIn->addStretch(1);
    cardLayout()->addLayout(signIn);
    connect(m_create, &QPushButton::clicked, this,
        [this] { runDetached(createAccount(), QStringLiteral("RegisterScreen.createAccount")); });
    connect(m_google, &QPushButton::clicked, this,
        [this] { runDetached(continueWithGoogle(), QStringLiteral("RegisterScreen.google")); });
    connect(back, &QPushButton::clicked, this, [this] { m_flow.pop(); });
}

void RegisterScreen::buildFields()
{
    const auto strings = appStrings();
    // Adds each field to the card as it is made, so the calls below set the order on the screen.
    const auto field = [this](const QString& label, FormField::Kind kind, FormField::Rule rule) {
        auto* made = new FormField(label, QString(), kind, card());
        made->setRule(std::move(rule));
        cardLayout()->addWidget(made);
        return made;
    };
    const FormField::Rule required = requiredRule(strings->profileScreenRequired());
    m_name = field(strings->name(), FormField::Kind::text, required);
    m_surname = field(strings->registerScreenSurname(), FormField::Kind::text, required);
    m_email = field(strings->email(), FormField::Kind::email, emailError);
    m_password = field(strings->loginScreenPassword(), FormField::Kind::password, passwordError);
    // The rule reads the password field when it runs, not when it is set, so it compares with the
    // current text. Both texts are compared as typed: "Abcdefg1 " does not match "Abcdefg1".
    m_confirm = field(strings->registerScreenConfirmPassword(), FormField::Kind::password,
        [this](const QString& confirm) -> std::optional<QString> {
            if (confirm.isEmpty())
                return appStrings()->registerScreenConfirmPasswordRequired();
            if (confirm != m_password->text())
                return appStrings()->registerScreenPasswordsDoNotMatch();
            return std::nullopt;
        });
    m_school = field(strings->registerScreenSchoolName(), FormField::Kind::text,
        requiredRule(strings->registerScreenSchoolNameRequired()));
    // Phone and address have an empty rule and are left out of the check in createAccount().
    m_phone = field(strings->registerScreenPhoneOptional(), FormField::Kind::text, {});
    m_address = field(strings->registerScreenAddressOptional(), FormField::Kind::text, {});
}

// Expects one of the two sign-in buttons. With m_create running, m_google is disabled, and the
// other way round; every call with true needs a later one with false while the screen lives, or
// both buttons stay blocked.
void RegisterScreen::setBusy(BusyButton* running, bool busy)
{
    running->setBusy(busy);
    // One sign-in at a time: the other button waits too.
    BusyButton* other = running == m_create ? m_google : m_create;
    other->setEnabled(!busy);
}

QCoro::Task<> RegisterScreen::createAccount()
{
    if (m_create->isBusy() || !validateAll({m_name, m_surname, m_email, m_password, m_confirm, m_school}))
        co_return;
    QPointer<RegisterScreen> self(this);
    setBusy(m_create, true);
    // Filled by position, with the phone before the school name, unlike the order on the screen.
    // The password is taken as typed, since its rules were checked on that text. This copy also
    // keeps the sign-in below independent of later edits in the fields.
    const Registration registration{m_name->trimmedText(), m_surname->trimmedText(), m_email->trimmedText(),
        m_password->text(), m_phone->trimmedText(), m_school->trimmedText(), m_address->trimmedText()};
    std::optional<AuthResult> result;
    try {
        QCoro::Task<AuthResult> registering = m_flow.context().auth.registerAccount(registration);
        result = co_await std::move(registering);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("RegisterScreen"), QStringLiteral("registering"), error);
    }
    if (!self)
        co_return;
    // An empty result means that the request threw; otherwise the service's own message is
    // preferred to the general one.
    if (!result || !result->success) {
        setBusy(m_create, false);
        m_flow.showError(
            !result ? unexpectedErrorText() : result->error.value_or(appStrings()->registerScreenRegistrationFailed()));
        co_return;
    }
    // The buttons stay busy during this second step, so the same account cannot be submitted again
    // in between.
    QCoro::Task<> signingIn = signInAfterRegistering(registration.email, registration.password);
    co_await std::move(signingIn);
    // By now the screen may have been popped or replaced, and its buttons gone with it.
    if (self)
        setBusy(m_create, false);
}

// Takes its texts by value, so the coroutine owns them across its waits and can move them into the
// login call.
QCoro::Task<> RegisterScreen::signInAfterRegistering(QString email, QString password)
{
    QPointer<RegisterScreen> self(this);
    // Gives the code after the waits a way to the flow that does not read a member of this screen.
    AccountFlow& flow = m_flow;
    std::optional<LoginResult> result;
    try {
        QCoro::Task<LoginResult> signingIn = flow.context().auth.login(std::move(email), std::move(password));
        result = co_await std::move(signingIn);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("RegisterScreen"), QStringLiteral("signing in after registering"), error);
    }
    if (!self)
        co_return;
    if (result) {
        // With replace, a two-factor screen takes the place of this form, so the filled-in
        // registration does not stay beneath it. After a true result nothing here may touch the
        // screen.
        QCoro::Task<bool> following = followSignIn(flow, *result, Arrival::replace);
        if (co_await std::move(following))
            co_return;
    }
    // Typically the new address must be verified first: the user signs in later.
    if (!self)
        co_return;
    // Also reached when the login threw or was refused. Its error is only logged or dropped,
    // because the registration itself succeeded.
    flow.showSuccess(appStrings()->registerScreenAccountCreatedSignIn());
    flow.pop();
}

// signInWithGoogle() keeps the token or shows the error itself, so only the busy state is handled
// here.
QCoro::Task<> RegisterScreen::continueWithGoogle()
{
    if (m_google->isBusy())
        co_return;
    QPointer<RegisterScreen> self(this);
    setBusy(m_google, true);
    QCoro::Task<> signingIn = signInWithGoogle(m_flow);
    co_await std::move(signingIn);
    if (self)
        setBusy(m_google, false);
}

}  // namespace kt
