/*
 * Drives the start sequence on a manual clock, so the splash, the blank page and the application
 * can be checked to the millisecond without real waiting. TimedServices plays the services,
 * StartupRun holds the clock and records what the sequence shows and does, and a test starts the
 * coroutine and then advances the clock to push it through its delays. Services and startup both
 * work on the clock inside StartupRun, so that object is declared before them and outlives them.
 * The window geometry test needs none of this and checks plain arithmetic.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "kt01/ui/root/app_startup.h"
#include "kt01/ui/root/clock_delay.h"
#include "support/console_capture.h"

using namespace kt;
using namespace std::chrono_literals;

namespace {

// Services whose steps take a given time on the manual clock; one may fail.
class TimedServices : public StartupServices {
public:
    TimedServices(Clock& clock, std::chrono::milliseconds each)
        : clock(clock)
        , each(each)
    {
    }
    QCoro::Task<> initializeGuiEnvironment() override { co_await step("workspace"); }
    QCoro::Task<> initializeLocalization() override { co_await step("language"); }
    QCoro::Task<> initializeAccounts() override { co_await step("accounts"); }
    void replaceWithFreshServices() override { calls.push_back("fresh"); }

    QCoro::Task<> step(std::string name)
    {
        co_await ClockDelay(clock, each);
        // Recorded after the delay but before the throw, so a failing step still appears in calls:
        // with "language" failing, calls holds "workspace" and "language" before the replacement
        // adds "fresh".
        calls.push_back(name);
        if (name == failing)
            throw std::runtime_error("store unreadable");
    }

    Clock& clock;
    std::chrono::milliseconds each;
    std::string failing;
    std::vector<std::string> calls;
};

struct Recorded {
    AppStartup::Stage stage;
    qint64 atMs;
};

struct StartupRun {
    ManualClock clock;
    std::vector<Recorded> stages;
    std::vector<std::string> steps;

    // The callbacks capture this, so the StartupRun must not be moved or destroyed while they can
    // still be called. Times count from the call of record(), with microseconds cut down to whole
    // milliseconds.
    AppStartup::Steps record()
    {
        const Timestamp start = clock.now();
        const auto at = [this, start] {
            return (clock.now().microsecondsSinceEpoch() - start.microsecondsSinceEpoch()) / 1000;
        };
        AppStartup::Steps result;
        result.showPage = [this, at](AppStartup::Stage stage) { stages.push_back({stage, at()}); };
        result.placeWindow = [this] { steps.push_back("place"); };
        // The application stage is recorded here and not by showPage, which is why a full run
        // gives three entries in stages: two pages and this one.
        result.mountApplication = [this, at] {
            steps.push_back("mount");
            stages.push_back({AppStartup::Stage::application, at()});
        };
        return result;
    }
};

}  // namespace

// Quick services keep the splash for two seconds in all; slow ones are followed by the blank
// page at once. The application follows the blank page 50 ms later, after the window is placed.
TEST(AppStartupTest, SplashStaysTwoSecondsAndTheBlankPageFiftyMilliseconds)
{
    struct Case {
        std::chrono::milliseconds perService;
        qint64 blankAt;
    };
    // The three steps run one after another. At 100 ms each they end at 300 and the splash waits
    // for 2000; at 1000 ms each they end at 3000, past the minimum, so the blank page comes at
    // once.
    for (const Case& c : {Case{100ms, 2000}, Case{1000ms, 3000}, Case{0ms, 2000}}) {
        SCOPED_TRACE(c.perService.count());
        StartupRun run;
        TimedServices services(run.clock, c.perService);
        AppStartup startup(services, run.record(), run.clock);
        QCoro::Task<> task = startup.run();
        EXPECT_EQ(startup.stage(), AppStartup::Stage::splash);
        // One advance covers the whole run. The times recorded below, such as 2000 and 2050, come
        // out only if the clock stops at each deadline on the way instead of jumping to 5000.
        run.clock.advance(5000ms);
        ASSERT_TRUE(task.isReady());
        ASSERT_EQ(run.stages.size(), 3u);
        EXPECT_EQ(run.stages[0].stage, AppStartup::Stage::splash);
        EXPECT_EQ(run.stages[0].atMs, 0);
        EXPECT_EQ(run.stages[1].stage, AppStartup::Stage::blank);
        EXPECT_EQ(run.stages[1].atMs, c.blankAt);
        EXPECT_EQ(run.stages[2].stage, AppStartup::Stage::application);
        EXPECT_EQ(run.stages[2].atMs, c.blankAt + 50);
        EXPECT_EQ(run.steps, (std::vector<std::string>{"place", "mount"}));
        EXPECT_TRUE(startup.servicesStarted());
        EXPECT_EQ(services.calls, (std::vector<std::string>{"workspace", "language", "accounts"}));
    }
}

TEST(AppStartupTest, NothingIsMountedBeforeTheMinimumSplashTime)
{
    StartupRun run;
    TimedServices services(run.clock, 100ms);
    AppStartup startup(services, run.record(), run.clock);
    QCoro::Task<> task = startup.run();
    run.clock.advance(1999ms);
    EXPECT_EQ(startup.stage(), AppStartup::Stage::splash);
    run.clock.advance(1ms);
    EXPECT_EQ(startup.stage(), AppStartup::Stage::blank);
    run.clock.advance(49ms);
    // Placing the window waits for the 50 ms as well, so at 2049 ms neither step has been taken.
    EXPECT_TRUE(run.steps.empty());
    run.clock.advance(1ms);
    EXPECT_EQ(startup.stage(), AppStartup::Stage::application);
    EXPECT_TRUE(task.isReady());
}

// A failing service is reported on the console and replaced by fresh ones; the start goes on.
TEST(AppStartupTest, AFailingServiceIsReplacedAndTheApplicationStillStarts)
{
    test::ConsoleCapture console;
    StartupRun run;
    TimedServices services(run.clock, 300ms);
    services.failing = "language";
    AppStartup startup(services, run.record(), run.clock);
    QCoro::Task<> task = startup.run();
    run.clock.advance(3000ms);
    ASSERT_TRUE(task.isReady());
    // The second step throws at 600 ms; "accounts" is never started and the fresh services follow
    // directly.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"workspace", "language", "fresh"}));
    EXPECT_FALSE(startup.servicesStarted());
    EXPECT_EQ(startup.stage(), AppStartup::Stage::application);
    // The failure does not shorten the splash, which still lasts its full minimum.
    EXPECT_EQ(run.stages[1].atMs, 2000);
    EXPECT_EQ(console.lines(),
        (QStringList{"Initializing GUIEnvironment...", "GUIEnvironment initialized",
            "Initializing LocalizationService...", "ERROR during initialization: store unreadable",
            "Stack trace: (not available)"}));
}

TEST(AppStartupTest, WindowIsEightyPercentOfTheDisplayCentredAndNeverBelowTheMinimum)
{
    struct Case {
        QRect display;
        QRect expected;
    };
    // 80% of 1600x1000 is 1280x800, leaving margins of 160 and 100. The second display starts at x
    // = 1920, which is added to its margin of 192. For 900x700 the share would be 720x560, so the
    // 800x600 minimum applies, still centred with 50 on each side.
    for (const Case& c : {
             Case{QRect(0, 0, 1600, 1000), QRect(160, 100, 1280, 800)},
             Case{QRect(1920, 0, 1920, 1080), QRect(1920 + 192, 108, 1536, 864)},
             Case{QRect(0, 0, 900, 700), QRect(50, 50, 800, 600)},
         }) {
        EXPECT_EQ(AppStartup::windowGeometryFor(c.display), c.expected) << c.display.width();
    }
}
