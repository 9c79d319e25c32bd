// The start-up sequence of the application inside the host's window: the splash page while the
// services come up (at least two seconds from the moment it is shown), a blank page for 50 ms,
// the window sized to 80 % of the display and centred, then the application itself. A service
// that fails to start never stops the sequence: the failure is written to the console and fresh,
// uninitialised services take the failed ones' place. Time runs on the workspace clock, so tests
// move it by hand.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QObject>
#include <QRect>
#include <QSize>
#include <qcoro/qcorotask.h>

#include "kt01/utils/clock.h"

class QWidget;

namespace kt {

// The services the start-up brings up, in this order. The application uses the real ones; tests
// decide how long each takes and whether it fails.
class StartupServices {
public:
    virtual ~StartupServices() = default;
    // The single workspace; it keeps whatever state its own start left it in.
    virtual QCoro::Task<> initializeGuiEnvironment() = 0;
    // The language service, created for "en" and then initialised.
    virtual QCoro::Task<> initializeLocalization() = 0;
    // The account state and the session supervisor.
    virtual QCoro::Task<> initializeAccounts() = 0;
    // After a failure: a fresh language service for "en" and fresh account services, none of
    // them initialised, take the place of the ones made so far. The workspace stays.
    virtual void replaceWithFreshServices() = 0;
};

class AppStartup : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMinimumSplashTime{2000};
    static constexpr std::chrono::milliseconds kBlankTime{50};
    static constexpr double kWindowShare = 0.8;
    static constexpr QSize kMinimumWindowSize{800, 600};

    enum class Stage { notStarted, splash, blank, application };

    // What the sequence shows and does; each is called once, in the order of the stages.
    struct Steps {
        // Replaces what the window shows by the splash or the blank page.
        std::function<void(Stage stage)> showPage;
        // Sizes and centres the window and sets its minimum size.
        std::function<void()> placeWindow;
        // Builds and shows the application with the services that started.
        std::function<void()> mountApplication;
    };

    AppStartup(StartupServices& services, Steps steps, Clock& clock = Clock::current(), QObject* parent = nullptr);

    // Runs the whole sequence once.
    QCoro::Task<> run();

    Stage stage() const { return m_stage; }
    // False when a service failed and fresh ones stand in.
    bool servicesStarted() const { return m_servicesStarted; }

    // The window's frame on a display area: 80 % of its width and height (never below the
    // minimum size), centred on it.
    static QRect windowGeometryFor(const QRect& displayArea);

Q_SIGNALS:
    void stageChanged(Stage stage);

private:
    QCoro::Task<> initializeServices();
    void enter(Stage stage);

    StartupServices& m_services;
    Steps m_steps;
    Clock& m_clock;
    Stage m_stage = Stage::notStarted;
    bool m_servicesStarted = false;
};

}  // namespace kt
