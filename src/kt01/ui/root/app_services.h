// The process-wide services of the running application, made by the start-up and shared by the
// root: the preference store, the single workspace, the language service and, when an account
// service is configured, the account state with its session supervisor. It owns everything but
// the workspace (a process-wide instance). Without an account service address no account object
// exists and the application opens on the workspace: local work never waits for the maker's
// service.
#pragma once

#include <functional>
#include <memory>

#include "kt01/ui/root/app_startup.h"

namespace kt {

class AuthService;
class AuthState;
class CrashReportService;
class GUIEnvironment;
class LocalizationService;
class LoopbackGoogleSignIn;
class PreferenceStore;
class SecretStore;
class SessionManager;
class TokenManager;
class TokenStore;
class UpdateService;

// The account objects, made together because each borrows the ones before it.
struct AccountServices {
    // Expires with them, so the background start of the account session stops when they go.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<TokenStore> tokenStore;
    std::unique_ptr<TokenManager> tokenManager;
    // Only when a Google client is configured; the account operations borrow it.
    std::unique_ptr<LoopbackGoogleSignIn> google;
    std::unique_ptr<AuthService> authService;
    std::unique_ptr<AuthState> authState;
    std::unique_ptr<SessionManager> sessionManager;

    AccountServices();
    ~AccountServices();
};

class AppServices : public StartupServices {
public:
    // Where the account token is kept: the system keychain unless a test gives another store.
    using SecretStoreFactory = std::function<std::unique_ptr<SecretStore>()>;

    // The store is kept alive by the caller for the life of the services.
    AppServices(PreferenceStore& store, GUIEnvironment& workspace, SecretStoreFactory secrets = {});
    ~AppServices() override;

    QCoro::Task<> initializeGuiEnvironment() override;
    QCoro::Task<> initializeLocalization() override;
    // Restores the saved token; the token renewals and the first connectivity probe then run in
    // the background, so start-up never waits for the account service.
    QCoro::Task<> initializeAccounts() override;
    void replaceWithFreshServices() override;

    // Makes the crash reporting the uncaught-error handler (before anything can fail).
    void installCrashReporting();
    // Starts the update checks without waiting for them (no feed address: no checks).
    void startUpdateService();

    PreferenceStore& preferences() const { return m_store; }
    GUIEnvironment& guiEnvironment() const { return m_workspace; }
    LocalizationService& localizationService() const { return *m_localization; }
    // Null when no account service is configured.
    AccountServices* accounts() const { return m_accounts.get(); }
    // Null until startUpdateService.
    UpdateService* updates() const { return m_updates.get(); }

private:
    std::unique_ptr<AccountServices> makeAccounts() const;
    static QCoro::Task<> connectAccounts(AccountServices& accounts);

    PreferenceStore& m_store;
    GUIEnvironment& m_workspace;
    SecretStoreFactory m_secrets;
    std::unique_ptr<LocalizationService> m_localization;
    std::unique_ptr<AccountServices> m_accounts;
    std::unique_ptr<CrashReportService> m_crashReports;
    std::unique_ptr<UpdateService> m_updates;
};

}  // namespace kt
