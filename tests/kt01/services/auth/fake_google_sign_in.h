// A scripted Google sign-in facility: each sign-in takes the next scripted outcome.
#pragma once

#include <deque>
#include <variant>

#include "kt01/services/auth/google_sign_in_provider.h"

namespace kt::test {

// Tests push results into outcomes and read the counters afterwards. With an empty queue signIn()
// gives no account, the same result as a cancelled sign-in.
class FakeGoogleSignIn : public GoogleSignInProvider {
public:
    using Outcome = std::variant<std::optional<GoogleAccount>, GoogleSignInError>;

    std::deque<Outcome> outcomes;
    int signInCalls = 0;
    int signOutCalls = 0;
    int disconnectCalls = 0;
    bool failSignOut = false;
    bool failDisconnect = false;

    QCoro::Task<std::optional<GoogleAccount>> signIn() override
    {
        ++signInCalls;
        if (outcomes.empty())
            co_return std::nullopt;
        // Copied out first, because pop_front() destroys the element that front() refers to.
        Outcome next = outcomes.front();
        outcomes.pop_front();
        if (auto* error = std::get_if<GoogleSignInError>(&next))
            throw *error;
        // The scripted value may itself be empty, which plays a cancelled sign-in.
        co_return std::get<std::optional<GoogleAccount>>(next);
    }
    QCoro::Task<> signOut() override
    {
        // Counted before the possible throw, so failed attempts are included; disconnect() does
        // the same.
        ++signOutCalls;
        if (failSignOut)
            throw GoogleSignInError(QStringLiteral("sign-out broke"));
        co_return;
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnectCalls;
        if (failDisconnect)
            throw GoogleSignInError(QStringLiteral("disconnect broke"));
        co_return;
    }
};

}  // namespace kt::test
