// The result records of the account operations: plain values with a success flag and, on
// failure, the text to show.
#pragma once

#include <optional>

#include <QString>

#include "kt01/services/auth/user_profile.h"

namespace kt {

struct LoginResult {
    bool success = false;
    bool requires2fa = false;
    bool requires2faSetup = false;
    std::optional<QString> accessToken;
    // Proves the first factor during a two-factor sign-in.
    std::optional<QString> sessionToken;
    // Allows enrolling a second factor.
    std::optional<QString> setupToken;
    std::optional<QString> error;
    std::optional<QString> errorCode;

    static LoginResult failure(const QString& error, std::optional<QString> errorCode = std::nullopt);
    // "LoginResult(success: s, requires2fa: r, requires2faSetup: q, error: e, errorCode: c)".
    QString toString() const;
};

struct AuthResult {
    bool success = false;
    std::optional<QString> error;
    // No reply arrived (status 0): the error is the connection's, not the service's answer.
    bool networkFailure = false;

    // "AuthResult(success: s, error: e)".
    QString toString() const;
};

struct ProfileResult {
    bool success = false;
    std::optional<UserProfile> profile;
    std::optional<QString> error;

    // "ProfileResult(success: s, error: e)".
    QString toString() const;
};

struct TotpSetupResult {
    bool success = false;
    // The otpauth URI for authenticator applications.
    std::optional<QString> otpauthUrl;
    // The shared secret for typing in by hand.
    std::optional<QString> manualEntryKey;
    std::optional<QString> error;
};

}  // namespace kt
