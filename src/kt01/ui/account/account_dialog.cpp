/*
 * Builds the account window around one AccountFlow and decides which screen it starts on and what
 * closes it. The sign-in window listens for signedIn and accepts once no school name is needed;
 * the profile window closes on closeRequested and rebuilds its screen when the language changes.
 * The two static functions open the window and wait for its answer, whose value they drop.
 */
#include "kt01/ui/account/account_dialog.h"

#include <QVBoxLayout>

#include "kt01/services/auth/auth_state.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/complete_profile_screen.h"
#include "kt01/ui/account/login_screen.h"
#include "kt01/ui/account/profile_screen.h"
#include "kt01/ui/dialogs/dialog_answer.h"

namespace kt {

namespace {

constexpr QSize kDialogSize(560, 760);

}  // namespace

AccountDialog::AccountDialog(AccountContext context, Start start, QWidget* parent)
    : QDialog(parent)
{
    const auto strings = appStrings();
    setWindowTitle(start == Start::profile ? strings->profileScreenTitle() : strings->canvasToolbarSignIn());
    resize(kDialogSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_flow = new AccountFlow(context, this);
    layout->addWidget(m_flow);
    if (start == Start::profile) {
        m_flow->push(new ProfileScreen(*m_flow));
        connect(m_flow, &AccountFlow::closeRequested, this, &QDialog::accept);
        if (context.localization)
            connect(context.localization, &LocalizationService::changed, this, &AccountDialog::showProfileAgain);
        // Returns before signedIn is connected, so a token renewed while the profile is open does
        // not close its window.
        return;
    }
    // The cast gives both branches the common type that the conditional needs.
    const bool completing = context.state.isAuthenticated() && context.state.needsSchoolName();
    m_flow->push(completing ? static_cast<QWidget*>(new CompleteProfileScreen(*m_flow)) : new LoginScreen(*m_flow));
    connect(m_flow, &AccountFlow::signedIn, this, &AccountDialog::onSignedIn);
}

void AccountDialog::showProfileAgain()
{
    // A new language: the screen is made again with its texts, keeping what the user typed.
    setWindowTitle(appStrings()->profileScreenTitle());
    // When another screen lies over the profile the cast gives null, and the new profile starts
    // without typed values; resetTo removes that other screen too.
    auto* shown = qobject_cast<ProfileScreen*>(m_flow->top());
    m_flow->resetTo(new ProfileScreen(*m_flow, shown ? shown->shownValues() : std::nullopt));
}

void AccountDialog::onSignedIn()
{
    // signedIn may come again while the school name is still needed; a complete-profile screen
    // already on top is then kept with its input.
    if (!m_flow->context().state.needsSchoolName()) {
        accept();
        return;
    }
    // A new Google account gives its school name before the window closes.
    if (!qobject_cast<CompleteProfileScreen*>(m_flow->top()))
        m_flow->resetTo(new CompleteProfileScreen(*m_flow));
}

QCoro::Task<> AccountDialog::openSignIn(AccountContext context, QWidget* parent)
{
    QCoro::Task<std::optional<int>> answer = answerOf(new AccountDialog(context, Start::signIn, parent));
    co_await std::move(answer);
}

QCoro::Task<> AccountDialog::openProfile(AccountContext context, QWidget* parent)
{
    // With the school name still needed, the constructor goes on to the complete-profile step if
    // the account is signed in.
    const Start start = context.state.needsSchoolName() ? Start::signIn : Start::profile;
    QCoro::Task<std::optional<int>> answer = answerOf(new AccountDialog(context, start, parent));
    co_await std::move(answer);
}

}  // namespace kt
