/*
 * Makes and holds the services that the start-up sequence asks for, reading the online settings
 * from the preference store whenever a service that needs them is built. The account objects come
 * from one factory, makeAccounts, which serves both the normal start and the fallback after a
 * failure; only the normal start initialises them. Restoring the token is awaited there, while the
 * network part runs detached and watches the account set through a weak pointer to its lifetime
 * member.
 */
#include "kt01/ui/root/app_services.h"

#include <QDesktopServices>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/loopback_google_sign_in.h"
#include "kt01/services/auth/secret_store.h"
#include "kt01/services/auth/session_manager.h"
#include "kt01/services/auth/token_manager.h"
#include "kt01/services/auth/token_store.h"
#include "kt01/services/error/crash_report_service.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/online/client_info.h"
#include "kt01/services/online/connectivity_service.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/services/update/update_service.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

namespace {

const QString kKeychainService = QStringLiteral("Kestrune Timetable");

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the member
// types, and unique_ptr needs a complete type to delete.
AccountServices::AccountServices() = default;
AccountServices::~AccountServices()
{
    // The destructor body runs before any member is destroyed, so the supervisor is disposed while
    // the token manager it borrows still exists. It is null if making the set stopped halfway.
    if (sessionManager)
        sessionManager->dispose();
}

AppServices::AppServices(PreferenceStore& store, GUIEnvironment& workspace, SecretStoreFactory secrets)
    : m_store(store)
    , m_workspace(workspace)
    , m_secrets(std::move(secrets))
    , m_localization(std::make_unique<LocalizationService>(store))
{
    // Done in the constructor, so it comes before either use of ClientInfo::version() in the
    // methods below.
    ClientInfo::init();
}

AppServices::~AppServices() = default;

void AppServices::installCrashReporting()
{
    const OnlineSettings settings = OnlineSettings::fromPreferences(m_store);
    m_crashReports = std::make_unique<CrashReportService>(settings.endpoint());
    m_crashReports->setVersion(ClientInfo::version());
    // Looks up the account state on each call instead of binding it now: the reporter may be
    // installed before accounts exist, and replaceWithFreshServices can swap them later. Without
    // accounts there is no token.
    m_crashReports->setTokenProvider([this]() -> std::optional<QString> {
        if (!m_accounts || !m_accounts->authState)
            return std::nullopt;
        return m_accounts->authState->token();
    });
    m_crashReports->install();
}

void AppServices::startUpdateService()
{
    const OnlineSettings settings = OnlineSettings::fromPreferences(m_store);
    m_updates = std::make_unique<UpdateService>(settings.feedAddress(), ClientInfo::version());
    runDetached(m_updates->init(), QStringLiteral("UpdateService.init"));
}

QCoro::Task<> AppServices::initializeGuiEnvironment()
{
    co_await m_workspace.initialize(m_store);
}

QCoro::Task<> AppServices::initializeLocalization()
{
    // Destroys the instance made by the constructor, so a reference taken earlier from
    // localizationService() must not be kept across this call.
    m_localization = std::make_unique<LocalizationService>(m_store);
    m_localization->initialize();
    // Nothing is awaited here; the co_return is what makes this function a coroutine returning a
    // Task.
    co_return;
}

QCoro::Task<> AppServices::initializeAccounts()
{
    m_accounts = makeAccounts();
    if (!m_accounts)
        co_return;
    co_await m_accounts->authState->initialize();
    runDetached(connectAccounts(*m_accounts), QStringLiteral("AppServices.connectAccounts"));
}

// The network part of the account start, in the order the two renewals must come: the restored
// token first, then the session supervisor with the token that renewal may have stored.
QCoro::Task<> AppServices::connectAccounts(AccountServices& accounts)
{
    // Taken before the first suspension, because `accounts` may refer to a destroyed set once the
    // renewal returns. Holding a shared_ptr instead would keep the count up and hide that
    // destruction.
    const std::weak_ptr<int> alive = accounts.lifetime;
    co_await accounts.authState->renewRestoredToken();
    if (!alive.expired())
        co_await accounts.sessionManager->initialize();
}

void AppServices::replaceWithFreshServices()
{
    m_localization = std::make_unique<LocalizationService>(m_store);
    // The new set is complete before the assignment destroys the old one, whose destructor
    // disposes its supervisor and expires its lifetime pointer.
    m_accounts = makeAccounts();
}

std::unique_ptr<AccountServices> AppServices::makeAccounts() const
{
    const OnlineSettings settings = OnlineSettings::fromPreferences(m_store);
    // An empty base address means no account service; callers of makeAccounts and accounts() have
    // to expect the null.
    if (settings.apiBaseUrl().isEmpty())
        return nullptr;
    // Creation follows the borrowing: each object must exist before a later one takes a reference
    // to it. The struct declares its members in the same order, so they are destroyed in reverse,
    // borrowers first.
    auto accounts = std::make_unique<AccountServices>();
    accounts->secrets = m_secrets ? m_secrets() : std::make_unique<KeychainSecretStore>(kKeychainService);
    accounts->tokenStore = std::make_unique<TokenStore>(*accounts->secrets, &m_store);
    accounts->tokenManager = std::make_unique<TokenManager>(*accounts->tokenStore, settings.endpoint());
    // Without a configured client the sign-in screens offer no Google button.
    if (!settings.googleClientId.isEmpty()) {
        accounts->google = std::make_unique<LoopbackGoogleSignIn>(
            GoogleOAuthSettings{settings.googleClientId, QUrl(settings.googleAuthorizationEndpoint),
                QUrl(settings.googleTokenEndpoint)},
            [](const QUrl& url) { return QDesktopServices::openUrl(url); });
    }
    // The Google object is passed as a borrowed pointer, null when no client was configured above.
    accounts->authService = std::make_unique<AuthService>(settings.endpoint(), accounts->google.get());
    accounts->authState =
        std::make_unique<AuthState>(*accounts->tokenStore, *accounts->authService, *accounts->tokenManager);
    // The supervisor borrows the token manager but takes ownership of the connectivity service,
    // which no other object here shares.
    accounts->sessionManager = std::make_unique<SessionManager>(
        *accounts->tokenManager, std::make_unique<ConnectivityService>(settings.apiBaseUrl()));
    return accounts;
}

}  // namespace kt
