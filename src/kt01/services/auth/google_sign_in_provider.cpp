/*
 * Keeps the provider's details beside the message held by the base exception.
 */
#include "kt01/services/auth/google_sign_in_provider.h"

namespace kt {

GoogleSignInError::GoogleSignInError(QString message, QString details)
    : KTException(std::move(message))
    , m_details(std::move(details))
{
}

}  // namespace kt
