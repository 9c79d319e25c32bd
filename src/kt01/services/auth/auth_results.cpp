/*
 * Builds the failed sign-in record and renders results as text, with absent optionals shown as
 * "null". The sign-in text leaves out the three tokens, so printing a result does not reveal them.
 */
#include "kt01/services/auth/auth_results.h"

namespace kt {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString optionalText(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

}  // namespace

LoginResult LoginResult::failure(const QString& error, std::optional<QString> errorCode)
{
    // The flags stay false and the tokens absent, as the defaults leave them.
    LoginResult result;
    result.error = error;
    result.errorCode = std::move(errorCode);
    return result;
}

QString LoginResult::toString() const
{
    // One arg call fills the five places together, so a "%1" inside an error text is not replaced
    // in turn.
    return QStringLiteral("LoginResult(success: %1, requires2fa: %2, requires2faSetup: %3, error: %4, errorCode: %5)")
        .arg(boolText(success), boolText(requires2fa), boolText(requires2faSetup), optionalText(error),
            optionalText(errorCode));
}

QString AuthResult::toString() const
{
    return QStringLiteral("AuthResult(success: %1, error: %2)").arg(boolText(success), optionalText(error));
}

QString ProfileResult::toString() const
{
    return QStringLiteral("ProfileResult(success: %1, error: %2)").arg(boolText(success), optionalText(error));
}

}  // namespace kt
