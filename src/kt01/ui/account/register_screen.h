// Creates a new account with the maker's service and, when the service allows it, signs the new
// user in at once (through the two-factor screens when the account needs them). Also offers
// Google sign-in, which creates the account on the service side. Pushed by the sign-in screen.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_page.h"

namespace kt {

class AccountFlow;
class BusyButton;
class FormField;

class RegisterScreen : public AccountPage {
    Q_OBJECT
public:
    explicit RegisterScreen(AccountFlow& flow);

    // The first password rule the text breaks (checked as typed, never trimmed), or none.
    static std::optional<QString> passwordError(const QString& password);

    QCoro::Task<> createAccount();
    QCoro::Task<> continueWithGoogle();

    FormField* nameField() const { return m_name; }
    FormField* surnameField() const { return m_surname; }
    FormField* emailField() const { return m_email; }
    FormField* passwordField() const { return m_password; }
    FormField* confirmField() const { return m_confirm; }
    FormField* schoolField() const { return m_school; }
    FormField* phoneField() const { return m_phone; }
    FormField* addressField() const { return m_address; }
    BusyButton* createButton() const { return m_create; }
    BusyButton* googleButton() const { return m_google; }

private:
    void buildFields();
    void setBusy(BusyButton* running, bool busy);
    QCoro::Task<> signInAfterRegistering(QString email, QString password);

    AccountFlow& m_flow;
    FormField* m_name = nullptr;
    FormField* m_surname = nullptr;
    FormField* m_email = nullptr;
    FormField* m_password = nullptr;
    FormField* m_confirm = nullptr;
    FormField* m_school = nullptr;
    FormField* m_phone = nullptr;
    FormField* m_address = nullptr;
    BusyButton* m_create = nullptr;
    BusyButton* m_google = nullptr;
};

}  // namespace kt
