/*
 * Trades a six-digit code, together with the session token, for an access token. The sixth digit,
 * Return and the button all start submit(), and m_verifying makes a second start return while a
 * request is running. A received access token goes to the flow; any other answer goes to
 * failWith(), which empties the field for the next try. The request runs detached, so the screen
 * can be gone by the time the answer comes.
 */
#include "kt01/ui/account/two_factor_screen.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

TwoFactorScreen::TwoFactorScreen(AccountFlow& flow, QString sessionToken)
    : AccountPage(&flow)
    , m_flow(flow)
    , m_sessionToken(std::move(sessionToken))
{
    const auto strings = appStrings();
    addHeader(QStringLiteral("security"), strings->twoFactorScreenTitle(), strings->twoFactorScreenSubtitle());
    m_code = new CodeEdit(QStringLiteral("------"), card());
    m_code->setAccessibleName(strings->twoFactorScreenTitle());
    QFont bold = TextStyles::sized(24, 700);
    bold.setLetterSpacing(QFont::AbsoluteSpacing, 16);
    m_code->setFont(bold);
    cardLayout()->addWidget(m_code);
    m_error = addErrorLabel();
    m_verify = new BusyButton(strings->twoFactorScreenVerifyCode(), BusyButton::Look::filled, card());
    m_verify->setEnabled(false);
    cardLayout()->addWidget(m_verify);
    m_back = new BusyButton(strings->twoFactorScreenBackToLogin(), BusyButton::Look::text, card());
    cardLayout()->addWidget(m_back, 0, Qt::AlignHCenter);
    connect(m_code, &CodeEdit::codeChanged, this, &TwoFactorScreen::onCodeChanged);
    connect(m_code, &QLineEdit::returnPressed, this,
        [this] { runDetached(submit(), QStringLiteral("TwoFactorScreen.submit")); });
    connect(m_verify, &QPushButton::clicked, this,
        [this] { runDetached(submit(), QStringLiteral("TwoFactorScreen.submit")); });
    connect(m_back, &QPushButton::clicked, this, [this] { m_flow.pop(); });
    // The field takes the keyboard once the screen is shown.
    QTimer::singleShot(0, m_code, [code = m_code] { code->setFocus(); });
}

QString TwoFactorScreen::errorText() const
{
    // isHidden() tells whether the label itself was hidden, so the text is also returned while the
    // screen is not yet on display.
    return m_error->isHidden() ? QString() : m_error->text();
}

void TwoFactorScreen::onCodeChanged(const QString& code)
{
    showMessageIn(m_error, std::nullopt);
    m_verify->setEnabled(!m_verifying && m_code->isComplete());
    if (code.size() == CodeEdit::kLength)
        runDetached(submit(), QStringLiteral("TwoFactorScreen.submit"));
}

QCoro::Task<> TwoFactorScreen::submit()
{
    const QString code = m_code->text();
    if (code.size() != CodeEdit::kLength || m_verifying)
        co_return;
    // The page can be deleted during the wait, so no member may be touched after it until this
    // pointer has been checked.
    QPointer<TwoFactorScreen> self(this);
    m_verifying = true;
    m_verify->setBusy(true);
    m_code->setReadOnly(true);
    // Stays empty when the request throws, which keeps that case apart from an answer that refuses
    // the code.
    std::optional<LoginResult> result;
    try {
        QCoro::Task<LoginResult> verifying = m_flow.context().auth.login2fa(m_sessionToken, code);
        result = co_await std::move(verifying);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("TwoFactorScreen"), QStringLiteral("verifying the code"), error);
    }
    if (!self)
        co_return;
    m_verifying = false;
    m_verify->setBusy(false);
    m_code->setReadOnly(false);
    // An answer marked as success but without an access token counts as a failure and falls
    // through to failWith().
    if (result && result->success && result->accessToken) {
        QCoro::Task<> taking = m_flow.takeToken(*result->accessToken);
        // No member is used after this wait, so the page may disappear while the token is being
        // taken.
        co_await std::move(taking);
        co_return;
    }
    // A thrown request gives the general text, a refusal gives the service's own message, and a
    // refusal without a message gives the invalid code text.
    failWith(!result ? unexpectedErrorText() : result->error.value_or(appStrings()->twoFactorScreenInvalidCode()));
}

void TwoFactorScreen::failWith(const QString& message)
{
    // Emptying the field clears the message, so the message comes after it.
    m_code->clear();
    showMessageIn(m_error, message);
    m_verify->setEnabled(false);
    m_code->setFocus();
}

}  // namespace kt
