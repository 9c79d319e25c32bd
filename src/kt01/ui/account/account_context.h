// What every account screen works with: the account operations, the account state that keeps
// the token, the desktop (clipboard, browser) and, for the profile's language choice, the
// localisation service. The application root owns all of them; the screens only borrow them.
#pragma once

namespace kt {

class AuthService;
class AuthState;
class DesktopServices;
class LocalizationService;

struct AccountContext {
    const AuthService& auth;
    AuthState& state;
    DesktopServices& desktop;
    // Null: the profile offers no language choice.
    LocalizationService* localization = nullptr;
    // Google sign-in is offered only when its client is configured.
    bool googleEnabled = false;
};

}  // namespace kt
