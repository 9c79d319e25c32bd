// The second step of a two-factor sign-in: the six-digit code of the user's authenticator
// application, exchanged with the session token of the password step for an access token. The
// code is sent as soon as its sixth digit is typed. Pushed by the sign-in and registration
// screens; the session token lives only in this screen.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_page.h"

class QLabel;
class QPushButton;

namespace kt {

class AccountFlow;
class BusyButton;
class CodeEdit;

class TwoFactorScreen : public AccountPage {
    Q_OBJECT
public:
    TwoFactorScreen(AccountFlow& flow, QString sessionToken);

    // Sends the code in the field; a code of another length than six is ignored.
    QCoro::Task<> submit();

    CodeEdit* codeEdit() const { return m_code; }
    BusyButton* verifyButton() const { return m_verify; }
    QPushButton* backButton() const { return m_back; }
    // The message under the field, empty when none.
    QString errorText() const;
    bool isVerifying() const { return m_verifying; }

private:
    void onCodeChanged(const QString& code);
    void failWith(const QString& message);

    AccountFlow& m_flow;
    QString m_sessionToken;
    CodeEdit* m_code = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_verify = nullptr;
    QPushButton* m_back = nullptr;
    bool m_verifying = false;
};

}  // namespace kt
