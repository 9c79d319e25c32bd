// Where a sign-in leads, shared by the sign-in and registration screens: the two-factor code
// screen, the enrolment screen or, with an access token, the account state. And the Google
// sign-in, which only ever brings an access token.
#pragma once

#include <qcoro/qcorotask.h>

#include "kt01/services/auth/auth_results.h"

namespace kt {

class AccountFlow;

// How the next screen arrives: over the current one, or in its place.
enum class Arrival { push, replace };

// Opens the two-factor screen the result asks for (with its token, empty when the reply had
// none), or keeps its access token. False when the result leads nowhere (a failure, or a success
// without any of these).
QCoro::Task<bool> followSignIn(AccountFlow& flow, LoginResult result, Arrival arrival);

// Signs in with Google and keeps the token; any other outcome becomes an error snack bar.
QCoro::Task<> signInWithGoogle(AccountFlow& flow);

}  // namespace kt
