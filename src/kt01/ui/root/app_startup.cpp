/*
 * Runs the start-up as one coroutine that moves through the stages, takes its times from the given
 * clock and calls the caller's steps along the way. The services are awaited one after the other;
 * whatever they throw is caught in initializeServices, so run continues to the application in
 * either case.
 */
#include "kt01/ui/root/app_startup.h"

#include <algorithm>
#include <cmath>

#include "kt01/ui/root/clock_delay.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

std::chrono::milliseconds elapsedSince(const Clock& clock, Timestamp start)
{
    // The division drops the fraction: 1,999,999 microseconds count as 1999 ms, so the splash wait
    // errs on the long side.
    const qint64 micros = clock.now().microsecondsSinceEpoch() - start.microsecondsSinceEpoch();
    return std::chrono::milliseconds(micros / 1000);
}

}  // namespace

AppStartup::AppStartup(StartupServices& services, Steps steps, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_steps(std::move(steps))
    , m_clock(clock)
{
}

QRect AppStartup::windowGeometryFor(const QRect& displayArea)
{
    // A 1920x1080 area gives 1536x864. For 900x700 the share would be 720x560, so the minimum of
    // 800x600 applies; on an area smaller than that the frame extends past its edges.
    const QSize size(std::max(kMinimumWindowSize.width(), int(std::lround(displayArea.width() * kWindowShare))),
        std::max(kMinimumWindowSize.height(), int(std::lround(displayArea.height() * kWindowShare))));
    QRect frame(QPoint(0, 0), size);
    // Moves the frame without resizing it and follows the area's own origin, which need not be (0,
    // 0) on a second display.
    frame.moveCenter(displayArea.center());
    return frame;
}

void AppStartup::enter(Stage stage)
{
    m_stage = stage;
    if (stage != Stage::application && m_steps.showPage)
        m_steps.showPage(stage);
    Q_EMIT stageChanged(stage);
}

QCoro::Task<> AppStartup::run()
{
    // The stage leaves notStarted before the first await, so a second call returns at once even
    // while the first is suspended.
    if (m_stage != Stage::notStarted)
        co_return;
    enter(Stage::splash);
    const Timestamp splashShown = m_clock.now();
    co_await initializeServices();
    // Services that took 1200 ms leave 800 ms to wait; after 2500 ms there is no wait.
    const std::chrono::milliseconds shown = elapsedSince(m_clock, splashShown);
    if (shown < kMinimumSplashTime)
        co_await ClockDelay(m_clock, kMinimumSplashTime - shown);
    enter(Stage::blank);
    co_await ClockDelay(m_clock, kBlankTime);
    if (m_steps.placeWindow)
        m_steps.placeWindow();
    // Set here and not through enter, so stage() already says application while the mount step
    // runs, yet the signal goes out only after mounting.
    m_stage = Stage::application;
    if (m_steps.mountApplication)
        m_steps.mountApplication();
    Q_EMIT stageChanged(Stage::application);
}

QCoro::Task<> AppStartup::initializeServices()
{
    // The first failure skips the remaining services: if the localization throws, the accounts are
    // not initialised and m_servicesStarted stays false.
    try {
        Console::print(QStringLiteral("Initializing GUIEnvironment..."));
        co_await m_services.initializeGuiEnvironment();
        Console::print(QStringLiteral("GUIEnvironment initialized"));
        Console::print(QStringLiteral("Initializing LocalizationService..."));
        co_await m_services.initializeLocalization();
        Console::print(QStringLiteral("LocalizationService initialized"));
        Console::print(QStringLiteral("Initializing auth services..."));
        co_await m_services.initializeAccounts();
        Console::print(QStringLiteral("Auth services initialized"));
        m_servicesStarted = true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Console::print(QStringLiteral("ERROR during initialization: ") + describeError(error));
        // C++ keeps no stack trace with an exception; the line stays so the log reads the same.
        Console::print(QStringLiteral("Stack trace: (not available)"));
        // A plain call, since C++ forbids co_await inside a catch handler.
        m_services.replaceWithFreshServices();
    }
}

}  // namespace kt
