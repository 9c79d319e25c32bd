/*
 * Shows the start-up pages and then the application in a stacked layout that keeps one page at a
 * time. start() takes the services and gives AppStartup three callbacks, for showing a page,
 * placing the window and mounting the application; the sequence itself runs as a detached task.
 * The application borrows the services and the store, so both must outlive it.
 */
#include "kt01/ui/screens/root_widget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>

#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/root/app_services.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/splash_widget.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

RootWidget::RootWidget(QWidget* parent)
    : RootWidget(nullptr, parent)
{
}

RootWidget::RootWidget(FileOpenChannel* channel, QWidget* parent)
    : QWidget(parent)
    , m_fileOpenChannel(channel)
    , m_pages(new QStackedLayout(this))
{
    m_pages->setContentsMargins(0, 0, 0, 0);
}

// As a plain child widget the application would be deleted by QWidget's destructor, after the
// members holding the services.
RootWidget::~RootWidget()
{
    // The application goes before the services it borrows.
    delete m_application.data();
}

KestruneApp* RootWidget::application() const
{
    return m_application.data();
}

QWidget* RootWidget::currentPage() const
{
    return m_pages->currentWidget();
}

void RootWidget::start()
{
    // With this widget as context, the call is dropped if the widget is destroyed before the event
    // loop gets to it. The organisation and application names are read inside the call, so they
    // must be set by then.
    QTimer::singleShot(0, this, [this] {
        m_ownStore = std::make_unique<QSettingsPreferenceStore>(
            QCoreApplication::organizationName(), QCoreApplication::applicationName());
        start(*m_ownStore, std::make_unique<AppServices>(*m_ownStore, GUIEnvironment::instance()));
    });
}

void RootWidget::start(PreferenceStore& store, std::unique_ptr<AppServices> services)
{
    // The sequence runs once per widget: a later call changes nothing, and the services passed to
    // it are destroyed on return.
    if (m_startup)
        return;
    m_store = &store;
    m_services = std::move(services);
    m_services->installCrashReporting();
    AppStartup::Steps steps;
    steps.showPage = [this](AppStartup::Stage stage) { showPage(stage); };
    steps.placeWindow = [this] { placeWindow(); };
    steps.mountApplication = [this] { mountApplication(); };
    m_startup = std::make_unique<AppStartup>(*m_services, std::move(steps));
    runDetached(m_startup->run(), QStringLiteral("RootWidget.startup"));
}

void RootWidget::showPage(AppStartup::Stage stage)
{
    QWidget* page = stage == AppStartup::Stage::splash ? static_cast<QWidget*>(new SplashWidget(this))
                                                       : static_cast<QWidget*>(new BlankWidget(this));
    // The start-up pages follow the desktop's lightness.
    AppTheme::attach(page, AppTheme::forMode(ThemeMode::system, QGuiApplication::palette()));
    // Read before the new page is added, since a stacked layout makes the first widget added to it
    // current. For the first page this is null and there is nothing to remove.
    QWidget* previous = m_pages->currentWidget();
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // The new page is already current, so taking the old one out leaves no gap.
    if (previous) {
        m_pages->removeWidget(previous);
        previous->deleteLater();
    }
}

void RootWidget::placeWindow()
{
    QWidget* top = window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen there is no area to compute from, and the window keeps its
    // geometry.
    if (!top || !screen)
        return;
    top->setGeometry(AppStartup::windowGeometryFor(screen->availableGeometry()));
    top->setMinimumSize(AppStartup::kMinimumWindowSize);
}

void RootWidget::mountApplication()
{
    // The update checks start first: the application root shows what they find.
    m_services->startUpdateService();
    // m_store was set by start(), which is what creates the sequence that calls this method.
    KestruneApp::Services services{m_services->guiEnvironment(), m_services->localizationService(), *m_store,
        m_services->accounts(), m_fileOpenChannel};
    services.updates = m_services->updates();
    m_application = new KestruneApp(services, WelcomeScreen::Dialogs::modal(), this);
    QWidget* previous = m_pages->currentWidget();
    m_pages->addWidget(m_application);
    m_pages->setCurrentWidget(m_application);
    if (previous) {
        m_pages->removeWidget(previous);
        previous->deleteLater();
    }
}

}  // namespace kt
