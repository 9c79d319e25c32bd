// The Google sign-in facility as the account operations use it: sign in (an account, or nothing
// when the user cancelled), the account's ID token, sign out and disconnect. Failures of the
// facility raise GoogleSignInError with a message and details.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

struct GoogleAccount {
    QString email;
    // The ID token issued for the application's client; absent when the provider gave none.
    std::optional<QString> idToken;
};

class GoogleSignInError : public KTException {
public:
    GoogleSignInError(QString message, QString details = {});
    const QString& details() const { return m_details; }

private:
    QString m_details;
};

class GoogleSignInProvider {
public:
    virtual ~GoogleSignInProvider() = default;

    // The signed-in account, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<GoogleAccount>> signIn() = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual QCoro::Task<> disconnect() = 0;
};

}  // namespace kt
