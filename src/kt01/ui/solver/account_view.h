// What the toolbar and the workflow dialogs read of the signed-in account and the connection:
// the token, the administrator flag, the e-mail of the claims, the online flag, and signing out.
// The account state and the session manager provide it; tests give a fake.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

namespace kt {

class Notifier;

class AccountView {
public:
    virtual ~AccountView() = default;

    virtual bool isAuthenticated() const = 0;
    virtual bool isAdmin() const = 0;
    virtual std::optional<QString> accessToken() const = 0;
    // The claim "email" when it is a text, else empty.
    virtual QString email() const = 0;
    virtual bool isOnline() const = 0;
    virtual QCoro::Task<> signOut() = 0;
    // Told when any of the above changes.
    virtual Notifier& changes() = 0;

    // The token to start a run with: the access token only while signed in.
    std::optional<QString> runToken() const { return isAuthenticated() ? accessToken() : std::nullopt; }
};

}  // namespace kt
