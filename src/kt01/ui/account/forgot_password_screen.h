// Asks the service to e-mail a password reset link. Whatever the service answers, the screen
// shows one and the same confirmation, so it never tells whether an account exists; only a
// request that got no reply at all shows its connection error and keeps the form. Pushed by the
// sign-in screen.
#pragma once

#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_page.h"

class QStackedWidget;

namespace kt {

class AccountFlow;
class BusyButton;
class FormField;

class ForgotPasswordScreen : public AccountPage {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(AccountFlow& flow);

    QCoro::Task<> send();

    FormField* emailField() const { return m_email; }
    BusyButton* sendButton() const { return m_send; }
    bool isEmailSent() const { return m_emailSent; }

private:
    QWidget* buildForm();
    QWidget* buildConfirmation();

    AccountFlow& m_flow;
    QStackedWidget* m_views = nullptr;
    FormField* m_email = nullptr;
    BusyButton* m_send = nullptr;
    bool m_emailSent = false;
};

}  // namespace kt
