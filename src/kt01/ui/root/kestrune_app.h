// The application root inside the main window, mounted once the services have started. It puts
// the theme (a setting, by default the desktop palette's lightness) and the language over every
// screen, shows the main screen inside the message toaster, keeps the window title in step with
// the active document, serves the file-open channel, backs up the active document when the
// application is hidden, suspended or about to quit, and lets the window close only once the
// workspace agrees. It owns none of the services it is given.
#pragma once

#include <memory>
#include <optional>

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/services/localization/qt_translations.h"
#include "kt01/ui/root/multi_window_root.h"
#include "kt01/utils/notifier.h"

namespace kt {

class AccountServices;
class AuthAccountView;
class DesktopServices;
class DialogLauncher;
class FileOpenChannel;
class FileOpenHandler;
class GUIEnvironment;
class GuiToolbarWorkspace;
class LocalizationService;
class MessageToaster;
class PanelSizePersistence;
class PreferenceStore;
class SnackBarHost;
class UpdateNoticeBar;
class UpdateService;
class WindowTitleTracker;
class WorkspaceDialogs;
class WorkspacePrompts;
struct AppTheme;
struct UpdateNotice;

// The states the application passes through as the desktop shows, hides and ends it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class KestruneApp : public QWidget {
    Q_OBJECT
public:
    // The preference key of the theme: "light", "dark" or "system".
    static inline const QString kThemeModeKey = QStringLiteral("theme_mode");

    struct Services {
        GUIEnvironment& guiEnvironment;
        LocalizationService& localizationService;
        PreferenceStore& preferences;
        // Null when no account service is configured.
        AccountServices* accounts = nullptr;
        // Null when the library runs without a host.
        FileOpenChannel* fileOpenChannel = nullptr;
        // The workspace's questions; null: modal dialogs over the window.
        WorkspacePrompts* prompts = nullptr;
        // The browser and clipboard the dialogs use; null: the desktop through Qt.
        DesktopServices* desktop = nullptr;
        // Null when the update checks did not start; the root shows what they find.
        UpdateService* updates = nullptr;
    };

    // `parent` is the widget that hosts the root in the main window.
    KestruneApp(
        Services services, WelcomeScreen::Dialogs dialogs = WelcomeScreen::Dialogs::modal(), QWidget* parent = nullptr);
    ~KestruneApp() override;

    // The locale to use for the device's (or language service's) locale: the supported locale of
    // the same language, "en" when there is none or no locale at all.
    static QLocale resolveLocale(const std::optional<QLocale>& locale);
    // The theme chosen by the setting, or by the desktop palette when the setting says "system".
    static const AppTheme& chooseTheme(const PreferenceStore& preferences, const QPalette& desktop);
    // The lifecycle state of a desktop application state: hidden and suspended pause the
    // application; losing the focus does not.
    static AppLifecycleState lifecycleStateFor(Qt::ApplicationState state);
    static QString lifecycleStateName(AppLifecycleState state);

    void didChangeAppLifecycleState(AppLifecycleState state);
    // The user asked to close the window: it closes once the workspace says the application may
    // quit.
    QCoro::Task<> onWindowClose();

    MultiWindowRoot* multiWindowRoot() const { return m_root; }
    MessageToaster* toaster() const { return m_toaster; }
    SnackBarHost* snackBarHost() const { return m_snackBars; }
    WorkspacePrompts& prompts() const { return *m_prompts; }
    FileOpenHandler* fileOpenHandler() const { return m_fileOpen; }
    // The dialogs of other parts that the toolbar and the account menu open; the constructor
    // registers every one that exists.
    DialogLauncher& dialogLauncher() const { return *m_dialogLauncher; }
    DesktopServices& desktopServices() const { return *m_desktop; }
    QLocale locale() const { return m_locale; }
    // True once the window may close (the workspace agreed).
    bool closeAllowed() const { return m_closeAllowed; }
    // Shows the notice of a newer version, replacing an earlier one.
    void showUpdateNotice(const UpdateNotice& notice);
    UpdateNoticeBar* updateNotice() const;
    // The account menu's "Check for Updates…": a newer version gets its notice, an up-to-date
    // or failed check a snack bar.
    QCoro::Task<> checkForUpdates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void applyLocale();
    void buildHome();
    void registerAccountDialogs();
    void connectUpdates();
    void watchWindow();
    QCoro::Task<> onAppResumed();

    Services m_services;
    WelcomeScreen::Dialogs m_dialogs;
    std::unique_ptr<WorkspaceDialogs> m_dialogPrompts;
    WorkspacePrompts* m_prompts = nullptr;
    std::unique_ptr<WindowTitleTracker> m_title;
    std::unique_ptr<PanelSizePersistence> m_panelSizes;
    std::unique_ptr<GuiToolbarWorkspace> m_toolbarWorkspace;
    std::unique_ptr<DesktopServices> m_ownDesktop;
    DesktopServices* m_desktop = nullptr;
    std::unique_ptr<DialogLauncher> m_dialogLauncher;
    // The signed-in account as the toolbar sees it; null without an account service.
    std::unique_ptr<AuthAccountView> m_accountView;
    QPointer<QWidget> m_window;
    SnackBarHost* m_snackBars = nullptr;
    QPointer<UpdateNoticeBar> m_updateNotice;
    MessageToaster* m_toaster = nullptr;
    QPointer<MultiWindowRoot> m_root;
    FileOpenHandler* m_fileOpen = nullptr;
    QLocale m_locale;
    // Qt's own dialogs and menus speak the interface language too.
    QtTranslations m_qtTranslations;
    bool m_closing = false;
    bool m_closeAllowed = false;
    Subscription m_authSubscription;
};

}  // namespace kt
