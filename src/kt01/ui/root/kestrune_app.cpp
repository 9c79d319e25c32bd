/*
 * Assembles the application's screens around services it is given and decides when the window may
 * close. The constructor sets up prompts, toolbar workspace, dialogs, account view, theme and
 * language in that order, because buildHome hands them to the screens it creates. buildHome runs
 * again when the account state or the language changes and picks the loading page or the workspace
 * root. A close request goes from eventFilter to onWindowClose, which asks the workspace and then
 * closes the window again. Application state changes lead to a backup of the active document or to
 * a resumed account session.
 */
#include "kt01/ui/root/kestrune_app.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QProgressBar>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "kt01/environment/data_environment.h"
#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/loopback_google_sign_in.h"
#include "kt01/services/auth/session_manager.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/online/http_client.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/services/update/update_service.h"
#include "kt01/ui/account/account_dialog.h"
#include "kt01/ui/account/update_notice_bar.h"
#include "kt01/ui/dialogs/export_dialog.h"
#include "kt01/ui/dialogs/workspace_dialogs.h"
#include "kt01/ui/document/document_window_content.h"
#include "kt01/ui/import/import_wizard_dialog.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/root/app_services.h"
#include "kt01/ui/root/desktop_services.h"
#include "kt01/ui/root/file_open_handler.h"
#include "kt01/ui/root/gui_toolbar_workspace.h"
#include "kt01/ui/root/message_toaster.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/root/window_title.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/toolbar/account_menu_button.h"
#include "kt01/ui/toolbar/auth_account_view.h"
#include "kt01/ui/toolbar/canvas_toolbar.h"
#include "kt01/ui/toolbar/dialog_launcher.h"
#include "kt01/ui/welcome/welcome_background.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"
#include "kt01/workspace/gui_environment.h"
#include "kt01/workspace/panel_size_persistence.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

const QString kLog = QStringLiteral("KestruneApp");

void debuglog(const QString& message)
{
    ErrorLogger::logDebug(kLog, message);
}

// The languages the application offers, in the order locale resolution tries them.
const QStringList& supportedLanguageCodes()
{
    static const QStringList codes{QStringLiteral("ca"), QStringLiteral("de"), QStringLiteral("en"),
        QStringLiteral("es"), QStringLiteral("et"), QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("pt")};
    return codes;
}

// A centred progress indicator while the account state loads.
QWidget* loadingPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* progress = new QProgressBar(page);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator, as the loading time
    // is unknown.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    column->addStretch(1);
    column->addWidget(progress, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// The welcome screens' pictures: listed by the account service and fetched over plain https with
// a five-second limit; nothing when no account service is configured.
MultiWindowRoot::BackgroundFactory backgroundFactory(PreferenceStore& preferences)
{
    // The address is read once per factory and captured by value; a changed setting takes effect
    // when buildHome next makes a root.
    const QString address = OnlineSettings::fromPreferences(preferences).accountServiceUrl;
    // An address without a usable https base gives an empty factory, so no client is made and no
    // request is sent.
    if (httpsBase(address).isEmpty())
        return {};
    // Shared because every sync object the factory makes sends through this client; the copies
    // held by their send functions keep it alive after the factory is gone.
    const auto client = std::make_shared<HttpClient>(
        QSslConfiguration::defaultConfiguration(), std::chrono::seconds(5), WelcomeBackgroundSync::kMaxPictureBytes);
    const QString cacheDir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                 .filePath(QStringLiteral("welcome_backgrounds"));
    // The preferences are captured by reference and must outlive both the factory and what it
    // makes.
    return [&preferences, address, client, cacheDir] {
        return std::make_unique<WelcomeBackgroundSync>(
            preferences, address, cacheDir, [client](HttpRequest request) { return client->send(std::move(request)); });
    };
}

// Panels cached for a closed document must not outlive its school, and the quit and close
// questions about pending solver proposals go to the document that holds them.
void connectWorkspaceToDocuments(GUIEnvironment& workspace)
{
    workspace.setDocumentClosedHook([] { PanelFactory::clearCache(); });
    workspace.setPendingSolutionHandler({
        [](const DataEnvironment& document) { return document.hasPendingSolverSolution(); },
        [](DataEnvironment& document) { document.applyPendingSolution(); },
        [](DataEnvironment& document) { document.discardPendingSolution(); },
    });
}

}  // namespace

KestruneApp::KestruneApp(Services services, WelcomeScreen::Dialogs dialogs, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_dialogs(std::move(dialogs))
{
    // Own dialogs are made only when the caller brings no prompts. From the next assignment on
    // m_prompts is never null, which the toolbar workspace below relies on as it takes a
    // reference.
    if (!m_services.prompts)
        m_dialogPrompts = std::make_unique<WorkspaceDialogs>(this);
    m_prompts = m_services.prompts ? m_services.prompts : m_dialogPrompts.get();
    m_panelSizes = std::make_unique<PanelSizePersistence>(m_services.preferences);
    m_toolbarWorkspace =
        std::make_unique<GuiToolbarWorkspace>(m_services.guiEnvironment, *m_prompts, m_services.preferences);
    // Same pattern as the prompts: m_desktop points either to the given services or to the owned
    // ones, and the dialog callbacks dereference it without a check.
    if (!m_services.desktop)
        m_ownDesktop = std::make_unique<QtDesktopServices>();
    m_desktop = m_services.desktop ? m_services.desktop : m_ownDesktop.get();
    // Each dialog the toolbar or the account menu opens is registered here once it exists.
    m_dialogLauncher = std::make_unique<DialogLauncher>();
    m_dialogLauncher->registerDialog(LaunchedDialog::importWizard,
        [this](QWidget* parent, DataEnvironment*) { return ImportWizardDialog::open(*m_toolbarWorkspace, parent); });
    // Export needs a document, since its school is read as soon as the dialog opens; this entry
    // must not be launched with null.
    m_dialogLauncher->registerDialog(LaunchedDialog::exportDialog, [this](QWidget* parent, DataEnvironment* document) {
        return ExportDialog::open(document->school(), m_services.preferences, *m_desktop, parent);
    });
    registerAccountDialogs();
    connectUpdates();
    // The toolbar's runs carry the account's token, so a signed-in user's results are uploaded.
    if (m_services.accounts && m_services.accounts->authState)
        m_accountView = std::make_unique<AuthAccountView>(
            *m_services.accounts->authState, m_services.accounts->sessionManager.get());
    // Theme and language are in place before buildHome, so the first screens are already built
    // with the right look and texts.
    applyTheme();
    applyLocale();
    GUIEnvironment& workspace = m_services.guiEnvironment;
    workspace.setPrompts(m_prompts);
    connectWorkspaceToDocuments(workspace);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts without a child; buildHome puts in the loading page or the root.
    m_toaster = new MessageToaster(&workspace.messagesPanel(), nullptr, this);
    layout->addWidget(m_toaster);
    // Mounted under the global key, where the toaster looks up its host for each message. It must
    // be there before messages arrive, as a message without a host is dropped.
    m_snackBars = new SnackBarHost(this);
    rootScaffoldMessengerKey().mount(m_snackBars);
    buildHome();

    connect(&m_services.localizationService, &LocalizationService::changed, this, [this] {
        applyLocale();
        // Every screen reads its texts again. The old root goes once control is back in the event
        // loop; it is let go of now, so that a new one is built in its place at once.
        if (m_root) {
            // Setting no child only schedules the old root for deletion, so the QPointer would
            // still be set. It is cleared by hand, because buildHome returns early while m_root is
            // not null.
            m_toaster->setChild(nullptr);
            m_root = nullptr;
            buildHome();
        }
    });
    // The first notification after the account state is initialized replaces the loading page with
    // the workspace. Later ones find m_root set and change nothing, so signing in or out does not
    // rebuild the screens.
    if (m_services.accounts && m_services.accounts->authState)
        m_authSubscription = m_services.accounts->authState->subscribe([this] { buildHome(); });

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) { didChangeAppLifecycleState(lifecycleStateFor(state)); });
    // Quitting is treated as the detached state, which the desktop state mapping never yields, so
    // unsaved work gets the same backup as when the application is hidden.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] {
        didChangeAppLifecycleState(AppLifecycleState::detached);
        // However the application ends, no lock file stays beside a document.
        m_services.guiEnvironment.releaseDocumentLocks();
    });

    watchWindow();
    // The title callback holds a QPointer instead of this, and looks the window up at each change.
    m_title = std::make_unique<WindowTitleTracker>(
        workspace, [&workspace] { return workspace.activeDataEnvironment(); },
        [self = QPointer<KestruneApp>(this)](const QString& title) {
            if (self && self->window())
                self->window()->setWindowTitle(title);
        });
    if (m_services.fileOpenChannel) {
        m_fileOpen = new FileOpenHandler(workspace, m_services.fileOpenChannel->library(), this);
        m_fileOpen->setupFileOpenChannel();
    }
}

// Undoes the links that services and globals hold to this object, as those live on after it. The
// members, among them the prompts and the toolbar workspace, are destroyed only after this body,
// so whatever borrows them has to be gone or disconnected here.
KestruneApp::~KestruneApp()
{
    if (m_services.updates)
        m_services.updates->setNoticeHandler({});
    // The screens go before the prompts and the panel sizes they borrow.
    delete m_toaster;
    // Null when the window has already been destroyed, as m_window is a QPointer.
    if (m_window)
        m_window->removeEventFilter(this);
    // Unmounts only its own host; if another one has been mounted under the key since, that one
    // stays.
    if (rootScaffoldMessengerKey().currentState() == m_snackBars)
        rootScaffoldMessengerKey().mount(nullptr);
    m_services.guiEnvironment.setPrompts(nullptr);
}

// Compares the language alone and drops the territory: a device set to de_AT gets QLocale("de"),
// while nl_NL matches no entry and gets "en".
QLocale KestruneApp::resolveLocale(const std::optional<QLocale>& locale)
{
    if (!locale)
        return QLocale(QStringLiteral("en"));
    const QString language = QLocale::languageToCode(locale->language());
    for (const QString& code : supportedLanguageCodes()) {
        if (code == language)
            return QLocale(code);
    }
    return QLocale(QStringLiteral("en"));
}

const AppTheme& KestruneApp::chooseTheme(const PreferenceStore& preferences, const QPalette& desktop)
{
    // A setting that was never saved reaches modeFromSetting as an empty string.
    const QString setting = preferences.getString(kThemeModeKey).value_or(QString());
    return AppTheme::forMode(AppTheme::modeFromSetting(setting), desktop);
}

AppLifecycleState KestruneApp::lifecycleStateFor(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // Reached only by a value outside the cases. Inactive is the harmless answer, since it
    // triggers neither a backup nor a resume.
    return AppLifecycleState::inactive;
}

QString KestruneApp::lifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("AppLifecycleState.resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("AppLifecycleState.paused");
    case AppLifecycleState::detached:
        return QStringLiteral("AppLifecycleState.detached");
    }
    return {};
}

void KestruneApp::applyTheme()
{
    AppTheme::attach(this, chooseTheme(m_services.preferences, QGuiApplication::palette()));
}

// Changes the locale for what is built or formatted from now on. Widgets that have already read
// their texts keep them, which is why the language handler also replaces the root.
void KestruneApp::applyLocale()
{
    m_locale = resolveLocale(m_services.localizationService.currentLocale());
    QLocale::setDefault(m_locale);
    m_qtTranslations.use(m_locale);
}

// May be called at any time and repeatedly: it replaces what is shown only when the wanted screen
// is not there yet. Without an account service there is nothing to wait for and the workspace is
// built at once.
void KestruneApp::buildHome()
{
    const bool loading =
        m_services.accounts && m_services.accounts->authState && !m_services.accounts->authState->isInitialized();
    if (loading) {
        // The object name tells the loading page from the toaster's empty placeholder. Without
        // this test each account notification during loading would put in a fresh page and restart
        // the indicator.
        if (m_root || !m_toaster->child() || m_toaster->child()->objectName() != QLatin1String("loadingPage")) {
            QWidget* page = loadingPage(m_toaster);
            page->setObjectName(QStringLiteral("loadingPage"));
            m_toaster->setChild(page);
            m_root = nullptr;
        }
        return;
    }
    // Signed in or not, the workspace shows: the sign-in screens gate only the online features.
    if (m_root)
        return;
    MultiWindowRoot::Options options;
    // Copied, not moved: a language change builds another root, which needs the dialogs again.
    options.dialogs = m_dialogs;
    options.background = backgroundFactory(m_services.preferences);
    options.content = DocumentWindowContent::factory(*m_panelSizes);
    // Called by the root when it wants a toolbar, so this object must outlive the root. The
    // account view may be null here, the other two are set in the constructor.
    options.toolbar = [this](QWidget* parent) {
        auto* toolbar = new CanvasToolbar(
            *m_toolbarWorkspace, m_accountView.get(), m_dialogLauncher.get(), CanvasToolbar::Dialogs::modal(), parent);
        // Every user chooses the language there, with or without an account.
        toolbar->accountButton()->setLanguages(&m_services.localizationService);
        return toolbar;
    };
    m_root = new MultiWindowRoot(m_services.guiEnvironment, *m_prompts, std::move(options), m_toaster);
    m_toaster->setChild(m_root);
}

void KestruneApp::registerAccountDialogs()
{
    AccountServices* accounts = m_services.accounts;
    if (!accounts || !accounts->authState || !accounts->authService)
        return;
    // The context is put together at each opening, so it reflects the account services of that
    // moment. It holds references, so they must outlive the dialog.
    const auto context = [this, accounts] {
        return AccountContext{*accounts->authService, *accounts->authState, *m_desktop, &m_services.localizationService,
            accounts->google != nullptr};
    };
    m_dialogLauncher->registerDialog(LaunchedDialog::signIn,
        [context](QWidget* parent, DataEnvironment*) { return AccountDialog::openSignIn(context(), parent); });
    m_dialogLauncher->registerDialog(LaunchedDialog::profile,
        [context](QWidget* parent, DataEnvironment*) { return AccountDialog::openProfile(context(), parent); });
}

void KestruneApp::connectUpdates()
{
    if (!m_services.updates)
        return;
    // Set even when no update address is configured; only the menu entry depends on that. The
    // handler captures this, so the destructor has to clear it.
    m_services.updates->setNoticeHandler([this](const UpdateNotice& notice) { showUpdateNotice(notice); });
    // Without an address for updates a check could only fail: the menu greys it and says why.
    if (!m_services.updates->isConfigured())
        return;
    m_dialogLauncher->registerDialog(
        LaunchedDialog::checkUpdates, [this](QWidget*, DataEnvironment*) { return checkForUpdates(); });
}

UpdateNoticeBar* KestruneApp::updateNotice() const
{
    return m_updateNotice.data();
}

void KestruneApp::showUpdateNotice(const UpdateNotice& notice)
{
    // The pointer is null if the bar has already been deleted, and deleting null does nothing. At
    // most one notice made here exists at a time.
    delete m_updateNotice.data();
    m_updateNotice = new UpdateNoticeBar(notice, *m_desktop, this);
}

QCoro::Task<> KestruneApp::checkForUpdates()
{
    // The root may be destroyed while the check is running. After the wait no member may be
    // touched until this pointer has been tested.
    QPointer<KestruneApp> self(this);
    QCoro::Task<UpdateCheck> checking = m_services.updates->checkNow();
    const UpdateCheck result = co_await std::move(checking);
    if (!self)
        co_return;
    // Fetched after the wait, so the answer appears in the language in use now.
    const auto strings = appStrings();
    switch (result.outcome) {
    case UpdateCheck::Outcome::UpdateAvailable:
        // This outcome must come with a notice, which is dereferenced without a check.
        showUpdateNotice(*result.notice);
        break;
    case UpdateCheck::Outcome::UpToDate:
        m_snackBars->showSnackBar(UserMessage(
            MessageType::success, strings->updateCheckUpToDate(), std::nullopt, MessagesPanel::kSuccessTime));
        break;
    case UpdateCheck::Outcome::Failed:
        m_snackBars->showSnackBar(
            UserMessage(MessageType::error, strings->updateCheckFailed(), std::nullopt, MessagesPanel::kErrorTime));
        break;
    }
}

void KestruneApp::watchWindow()
{
    // Looks from the parent, not from this widget: a root without a parent watches no window, and
    // its closing is not held back.
    QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    if (top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    if (m_window)
        m_window->installEventFilter(this);
}

bool KestruneApp::eventFilter(QObject* watched, QEvent* event)
{
    // Once m_closeAllowed is set the close event passes through untouched; that is how the second
    // close, sent by onWindowClose, gets past this filter.
    if (watched == m_window && event->type() == QEvent::Close && !m_closeAllowed) {
        // Closing waits for the workspace's answer; the window closes again once it agrees.
        event->ignore();
        // While a question is still open a further close is refused too, but does not ask a second
        // time.
        if (!m_closing)
            runDetached(onWindowClose(), QStringLiteral("KestruneApp.onWindowClose"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Runs from a refused close to the real one: m_closing is true while the answer is awaited, a yes
// sets m_closeAllowed, and the queued close then passes eventFilter. After a no or an error both
// flags are false, so the next close asks again.
QCoro::Task<> KestruneApp::onWindowClose()
{
    QPointer<KestruneApp> self(this);
    debuglog(QStringLiteral("Main: onWindowClose called"));
    m_closing = true;
    // Stays false if the question throws, so an error counts as a refusal.
    bool mayQuit = false;
    // Prompts that are not mounted cannot ask anything; without this way out the window could
    // never be closed.
    if (!m_prompts->isMounted()) {
        debuglog(QStringLiteral("Main: Navigator context not available, allowing close"));
        mayQuit = true;
    } else {
        try {
            mayQuit = co_await m_services.guiEnvironment.canQuitApplication(*m_prompts);
        } catch (...) {
            // The window stays open: nothing is lost by asking again.
            debuglog(QStringLiteral("Main: error while checking for quit: ") + describeError(std::current_exception()));
        }
        // The wait may have outlived the root, so this test comes before the flags are written.
        if (!self)
            co_return;
        debuglog(mayQuit ? QStringLiteral("Main: Safe to quit, destroying window")
                         : QStringLiteral("Main: User cancelled quit, keeping window open"));
    }
    m_closing = false;
    if (!mayQuit)
        co_return;
    // The documents are not closed one by one at a quit; their lock files go now.
    m_services.guiEnvironment.releaseDocumentLocks();
    m_closeAllowed = true;
    // Queued: the answer may come while the window is still handling the close it refused.
    if (m_window)
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
}

// Resuming refreshes the account session; paused and detached back up the active document.
// Inactive and hidden do nothing, so a mere loss of focus writes no backup.
void KestruneApp::didChangeAppLifecycleState(AppLifecycleState state)
{
    const QString name = lifecycleStateName(state);
    debuglog(QStringLiteral("=== APP LIFECYCLE STATE CHANGED: %1 ===").arg(name));
    if (state == AppLifecycleState::resumed) {
        runDetached(onAppResumed(), QStringLiteral("KestruneApp.onAppResumed"));
        return;
    }
    if (state != AppLifecycleState::paused && state != AppLifecycleState::detached)
        return;
    debuglog(QStringLiteral("=== SAVING SESSION DUE TO LIFECYCLE STATE: %1").arg(name));
    // Only unsaved work is backed up: a backup of a clean document would be offered as lost work
    // at the next start.
    GUIEnvironment& workspace = m_services.guiEnvironment;
    // The active document is asked for only once the workspace is initialized; before that there
    // is nothing to back up.
    DataEnvironment* active = workspace.isInitialized() ? workspace.activeDataEnvironment() : nullptr;
    if (active && active->hasUnsavedChanges())
        runDetached(active->doBackup(), QStringLiteral("KestruneApp.backup"));
}

QCoro::Task<> KestruneApp::onAppResumed()
{
    if (m_services.accounts && m_services.accounts->sessionManager)
        co_await m_services.accounts->sessionManager->onAppResume();
}

}  // namespace kt
