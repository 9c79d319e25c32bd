// The sign-in screen, at the bottom of the account window's stack: signs in with e-mail and
// password or with Google, leads to the two-factor screens when the service asks for them, helps
// an account whose e-mail address is not verified yet to get the e-mail again, and links to
// registration and password reset. Signing in ends by keeping the token in the account state.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_page.h"

class QPushButton;

namespace kt {

class AccountFlow;
class BusyButton;
class FormField;

class LoginScreen : public AccountPage {
    Q_OBJECT
public:
    explicit LoginScreen(AccountFlow& flow);

    QCoro::Task<> signIn();
    QCoro::Task<> resendVerification();
    QCoro::Task<> continueWithGoogle();

    FormField* emailField() const { return m_email; }
    FormField* passwordField() const { return m_password; }
    BusyButton* signInButton() const { return m_signIn; }
    BusyButton* googleButton() const { return m_google; }
    BusyButton* resendButton() const { return m_resend; }
    QPushButton* forgotButton() const { return m_forgot; }
    QPushButton* signUpButton() const { return m_signUp; }
    // The notice for an address the service has not seen verified.
    QWidget* unverifiedNotice() const { return m_notice; }
    const std::optional<QString>& unverifiedEmail() const { return m_unverifiedEmail; }

private:
    QWidget* buildNotice();
    void buildFooter();
    void refreshButtons();

    AccountFlow& m_flow;
    FormField* m_email = nullptr;
    FormField* m_password = nullptr;
    BusyButton* m_signIn = nullptr;
    BusyButton* m_google = nullptr;
    BusyButton* m_resend = nullptr;
    QPushButton* m_forgot = nullptr;
    QPushButton* m_signUp = nullptr;
    QWidget* m_notice = nullptr;
    std::optional<QString> m_unverifiedEmail;
    bool m_loading = false;
    bool m_googleLoading = false;
};

}  // namespace kt
