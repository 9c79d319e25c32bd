/*
 * Takes a school name through three awaited steps: save it to the profile, renew the token, hand
 * the new token to the flow. continueWithName guards against a second run, owns the button's busy
 * state and shows the outcome, while saveAndRenew does the requests and returns the error text or
 * none. The screen may be destroyed during an await, so both coroutines watch it through a
 * QPointer before they touch it again.
 */
#include "kt01/ui/account/complete_profile_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/auth_state.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

CompleteProfileScreen::CompleteProfileScreen(AccountFlow& flow)
    : AccountPage(&flow)
    , m_flow(flow)
{
    const auto strings = appStrings();
    addHeader(QStringLiteral("school"), strings->completeProfileTitle(), strings->completeProfileSubtitle());
    m_school = new FormField(
        strings->registerScreenSchoolName(), strings->completeProfileSchoolNameHint(), FormField::Kind::text, card());
    m_school->setRule(schoolNameError);
    cardLayout()->addWidget(m_school);
    m_error = addErrorLabel();
    m_continue = new BusyButton(strings->completeProfileContinue(), BusyButton::Look::filled, card());
    cardLayout()->addWidget(m_continue);
    // The click and the Return key share one entry, so both pass the busy check and the
    // validation.
    const auto continueNow = [this] {
        runDetached(continueWithName(), QStringLiteral("CompleteProfileScreen.continue"));
    };
    connect(m_continue, &QPushButton::clicked, this, continueNow);
    connect(m_school, &FormField::submitted, this, continueNow);
}

std::optional<QString> CompleteProfileScreen::schoolNameError(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return appStrings()->registerScreenSchoolNameRequired();
    // The length is taken after trimming: 200 characters with spaces around them pass, 201 do not.
    // QString counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > kMaxSchoolNameLength)
        return appStrings()->completeProfileSchoolNameTooLong();
    return std::nullopt;
}

QString CompleteProfileScreen::errorText() const
{
    // isHidden looks at the label's own flag, so the message is also reported while the page
    // itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

QCoro::Task<> CompleteProfileScreen::continueWithName()
{
    // Submitting the field while a save runs does nothing.
    if (m_continue->isBusy() || !m_school->validate())
        co_return;
    QPointer<CompleteProfileScreen> self(this);
    m_continue->setBusy(true);
    showMessageIn(m_error, std::nullopt);
    const std::optional<QString> token = m_flow.context().state.token();
    if (!token) {
        m_continue->setBusy(false);
        showMessageIn(m_error, appStrings()->completeProfileSessionExpired());
        co_return;
    }
    std::optional<QString> error;
    try {
        QCoro::Task<std::optional<QString>> saving = saveAndRenew(*token, m_school->trimmedText());
        error = co_await std::move(saving);
    } catch (const std::exception& failure) {
        ErrorLogger::logError(QStringLiteral("CompleteProfileScreen"), QStringLiteral("saving the school"), failure);
        error = unexpectedErrorText();
    }
    // With the renewed token kept the window moves on; should its claims still lack the name,
    // the screen stays and may be used again.
    if (!self)
        co_return;
    m_continue->setBusy(false);
    showMessageIn(m_error, error);
}

// The error to show, or none once the renewed token is kept.
QCoro::Task<std::optional<QString>> CompleteProfileScreen::saveAndRenew(QString token, QString schoolName)
{
    QPointer<CompleteProfileScreen> self(this);
    AccountFlow& flow = m_flow;
    const AuthService& auth = flow.context().auth;
    ProfileUpdate update;
    update.schoolName = std::move(schoolName);
    QCoro::Task<ProfileResult> saving = auth.updateProfile(token, update);
    const ProfileResult saved = co_await std::move(saving);
    if (!saved.success)
        co_return saved.error.value_or(appStrings()->completeProfileSaveFailed());
    // With the screen gone there is nobody to show an error to, and the renewal is not started.
    if (!self)
        co_return std::nullopt;
    QCoro::Task<LoginResult> renewing = auth.renewToken(token);
    const LoginResult renewed = co_await std::move(renewing);
    // A success without a token counts as a failure, which keeps the dereference below valid. The
    // name is already saved by now; pressing the button again repeats both requests.
    if (!renewed.success || !renewed.accessToken)
        co_return renewed.error.value_or(appStrings()->completeProfileRefreshFailed());
    if (!self)
        co_return std::nullopt;
    // Keeping the token can end this screen, so nothing after the await reads a member.
    QCoro::Task<> taking = flow.takeToken(*renewed.accessToken);
    co_await std::move(taking);
    co_return std::nullopt;
}

}  // namespace kt
