/*
 * Turns a sign-in reply into the next step: a two-factor screen placed on the account flow, or an
 * access token handed to it. The token is awaited, so callers continue only once the flow has
 * finished taking it. These are free coroutines without a screen of their own, so callers must
 * guard their own widgets after waiting.
 */
#include "kt01/ui/account/sign_in_routes.h"

#include <QPointer>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/two_factor_enrol_screen.h"
#include "kt01/ui/account/two_factor_screen.h"
#include "kt01/utils/error_logger.h"

namespace kt {

// The result is taken by value because the coroutine may outlive the caller's copy.
QCoro::Task<bool> followSignIn(AccountFlow& flow, LoginResult result, Arrival arrival)
{
    if (!result.success)
        co_return false;
    QWidget* next = nullptr;
    // A demand for a code or for set-up is examined before the access token, so a reply carrying
    // both opens the screen and its access token is not used. If both demands are set, entering a
    // code wins over set-up.
    if (result.requires2fa)
        next = new TwoFactorScreen(flow, result.sessionToken.value_or(QString()));
    else if (result.requires2faSetup)
        next = new TwoFactorEnrolScreen(flow, result.setupToken.value_or(QString()));
    if (next) {
        if (arrival == Arrival::push)
            flow.push(next);
        else
            flow.replaceTop(next);
        co_return true;
    }
    if (!result.accessToken)
        co_return false;
    QCoro::Task<> taking = flow.takeToken(*result.accessToken);
    co_await std::move(taking);
    co_return true;
}

QCoro::Task<> signInWithGoogle(AccountFlow& flow)
{
    // The flow can be closed while the user is busy with Google, so it is watched here and checked
    // before any further use.
    QPointer<AccountFlow> alive(&flow);
    std::optional<LoginResult> result;
    try {
        QCoro::Task<LoginResult> signingIn = flow.context().auth.loginWithGoogle();
        result = co_await std::move(signingIn);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("SignInRoutes"), QStringLiteral("signing in with Google"), error);
    }
    if (!alive)
        co_return;
    // The two-factor flags are not consulted: a success without an access token falls through to
    // the error message.
    if (result && result->success && result->accessToken) {
        QCoro::Task<> taking = flow.takeToken(*result->accessToken);
        co_await std::move(taking);
        co_return;
    }
    flow.showError(
        !result ? unexpectedErrorText() : result->error.value_or(appStrings()->registerScreenGoogleSignInFailed()));
}

}  // namespace kt
