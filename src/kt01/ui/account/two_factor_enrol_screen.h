// Enrolment of a second factor during sign-in: with the setup token of the password step it asks
// the service for a new TOTP secret, shows it as a QR code and as a key to type by hand, and
// exchanges the first code of the user's authenticator application for an access token. Pushed
// by the sign-in and registration screens; the setup token lives only in this screen.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_page.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kt {

class AccountFlow;
class BusyButton;
class CodeEdit;

class TwoFactorEnrolScreen : public AccountPage {
    Q_OBJECT
public:
    static constexpr int kQrSize = 200;
    static constexpr int kQrPadding = 10;

    // Starts the setup at once.
    TwoFactorEnrolScreen(AccountFlow& flow, QString setupToken);

    // Asks the service for the secret (again, from "Retry").
    QCoro::Task<> startSetup();
    // Sends the code in the field; anything but six characters is refused without a request.
    QCoro::Task<> verify();
    // Puts the manual key on the clipboard.
    void copyKey();

    bool isStartingSetup() const { return m_startingSetup; }
    const std::optional<QString>& setupError() const { return m_setupError; }
    const std::optional<QString>& otpauthUrl() const { return m_otpauthUrl; }
    // The QR code shown, as drawn.
    QImage qrImage() const;
    QString verifyError() const;
    CodeEdit* codeEdit() const { return m_code; }
    BusyButton* verifyButton() const { return m_verify; }
    QPushButton* retryButton() const { return m_retry; }
    QAbstractButton* copyButton() const { return m_copy; }

private:
    QWidget* buildEnrolment();
    QWidget* buildSetupError();
    void showSetupState();
    void showSecret(const QString& otpauthUrl, const QString& manualKey);

    AccountFlow& m_flow;
    QString m_setupToken;
    bool m_startingSetup = false;
    std::optional<QString> m_setupError;
    std::optional<QString> m_otpauthUrl;
    std::optional<QString> m_manualEntryKey;
    bool m_verifying = false;
    QStackedWidget* m_body = nullptr;
    QLabel* m_qr = nullptr;
    QLabel* m_key = nullptr;
    QAbstractButton* m_copy = nullptr;
    CodeEdit* m_code = nullptr;
    QLabel* m_verifyError = nullptr;
    BusyButton* m_verify = nullptr;
    QLabel* m_setupErrorLabel = nullptr;
    QPushButton* m_retry = nullptr;
};

}  // namespace kt
