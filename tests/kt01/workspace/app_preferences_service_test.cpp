/*
 * Exercises the preferences service and the panel width store against an in-memory key-value
 * store, so real user settings stay out of play. The fixture hands its store to the service before
 * each test, and the tests then work from both ends: they write through the service and look at
 * raw keys, or plant raw text under a key and watch how the service reads it. Unreadable values
 * must be reported on the console and read as absent, and unreadable sessions and negative widths
 * must also leave the store.
 */
#include "kt01/workspace/app_preferences_service.h"

#include <limits>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/workspace/panel_size_persistence.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class AppPreferencesServiceTest : public ::testing::Test {
protected:
    void SetUp() override { service.initialize(store); }
    // Creates an empty file on disk, because the recent files list leaves out paths whose file
    // does not exist. The local QFile closes itself on return.
    QString makeFile(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Builds the same values on each call, so a test can compare a loaded session with a second
    // fresh sample. The active window id is left unset on purpose of nothing else: its key must
    // still appear in the stored JSON.
    SessionState sampleSession() const
    {
        SessionState state;
        // The value ends in 456 microseconds below the millisecond, a part that a conversion
        // keeping only milliseconds would drop.
        state.savedAt = Timestamp::fromMicroseconds(1'765'000'000'123'456);
        state.openFilePaths = {"/a.ktt", "/b.ktt"};
        state.activeFilePath = "/b.ktt";
        WindowState window;
        window.windowId = "w1";
        window.dataEnvironmentFilePath = "/a.ktt";
        window.configuration = Json{{"tab", 2}};
        window.viewState = Json{{"scroll", 10}};
        window.savedAt = state.savedAt;
        state.windowStates.push_back(window);
        state.preferences = Json{{"sessionRestorationEnabled", true}, {"maxWindowsPerEnvironment", 10}};
        return state;
    }

    QTemporaryDir dir;
    // Declared before the service that receives it, so it is destroyed after the service.
    InMemoryPreferenceStore store;
    AppPreferencesService service;
};

TEST_F(AppPreferencesServiceTest, SessionRoundTripsThroughTheStore)
{
    EXPECT_FALSE(service.hasSessionToRestore());
    test::ConsoleCapture console;
    service.saveSession(sampleSession());
    EXPECT_TRUE(service.hasSessionToRestore());
    const auto loaded = service.loadSession();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toJson(), sampleSession().toJson());
    EXPECT_EQ(loaded->toString(),
        QStringLiteral("SessionState(version: 1.0.0, files: 2, windows: 1, saved: %1)").arg(loaded->savedAt.toIso()));
    // Parses the raw text past the service to pin the order of the keys. The expected order is not
    // alphabetical, so a JSON type that sorts its keys would fail here.
    const Json stored = json::parse(store.getString("session_state")->toUtf8());
    std::vector<std::string> keys;
    for (const auto& item : stored.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{
            "version", "savedAt", "openFilePaths", "activeFilePath", "windowStates", "activeWindowId", "preferences"}));
    service.clearSession();
    EXPECT_FALSE(service.hasSessionToRestore());
}

TEST_F(AppPreferencesServiceTest, WindowTypesReadLeniently)
{
    struct Case {
        const char* stored;
        bool warns;
    };
    // Both the bare name and the form with the type prefix are accepted. An unknown name falls
    // back to document, and only that case may warn; comparing with the flag also catches a
    // warning for a readable name.
    for (const Case c : {Case{"document", false}, Case{"WindowType.document", false}, Case{"chart", true}}) {
        Json json = sampleSession().toJson();
        json["windowStates"][0]["windowType"] = c.stored;
        test::ConsoleCapture console;
        const SessionState state = SessionState::fromJson(json);
        EXPECT_EQ(state.windowStates.at(0).windowType, WindowType::document);
        EXPECT_EQ(console.contains(QStringLiteral("Warning: Could not parse WindowType \"%1\", using default")
                                       .arg(QLatin1String(c.stored))),
            c.warns);
    }
}

TEST_F(AppPreferencesServiceTest, UnreadableSessionsAreRemoved)
{
    Json missingKey = sampleSession().toJson();
    missingKey.erase("windowStates");
    Json wrongKind = sampleSession().toJson();
    wrongKind["openFilePaths"] = "one path";
    // Three kinds of damage must end alike: text that is no JSON, a required key that is absent,
    // and a key holding a string where a list belongs.
    for (const QString& text : {QStringLiteral("not json"), fromUtf8(missingKey.dump()), fromUtf8(wrongKind.dump())}) {
        store.setString("session_state", text);
        test::ConsoleCapture console;
        EXPECT_FALSE(service.loadSession());
        EXPECT_TRUE(console.contains("AppPreferencesService: corrupted session data — "));
        EXPECT_FALSE(store.contains("session_state"));
    }
}

TEST_F(AppPreferencesServiceTest, RecentFilesKeepTheTenNewestWithoutDuplicates)
{
    test::ConsoleCapture console;
    QStringList paths;
    // Eleven files for ten places: f0, the oldest, drops out and the list runs from f10 down to
    // f1.
    for (int i = 0; i < 11; ++i) {
        paths.append(makeFile(QStringLiteral("f%1.ktt").arg(i)));
        service.addRecentFile(paths.last());
    }
    QStringList expected;
    for (int i = 10; i >= 1; --i)
        expected.append(paths[i]);
    EXPECT_EQ(service.getRecentFiles(), expected);
    // Adding f5 again moves it to the front instead of listing it twice, so ten entries remain.
    service.addRecentFile(paths[5]);
    expected.removeAll(paths[5]);
    expected.prepend(paths[5]);
    EXPECT_EQ(service.getRecentFiles(), expected);

    // Missing files are filtered on reading only. The stored list still has f5 in front after its
    // file is gone.
    QFile::remove(paths[5]);
    EXPECT_FALSE(service.getRecentFiles().contains(paths[5]));
    EXPECT_EQ(store.getStringList("recent_files")->front(), paths[5]);
    service.clearRecentFiles();
    EXPECT_TRUE(service.getRecentFiles().isEmpty());
}

TEST_F(AppPreferencesServiceTest, IgnoredBackupsReadAsIntegers)
{
    // Fractions are cut off, not rounded: 99.9 reads as 99.
    store.setString("ignored_backups", R"({"/a.ktt": 1234.0, "/b.ktt": 99.9})");
    const std::map<QString, qint64> expected{{"/a.ktt", 1234}, {"/b.ktt", 99}};
    EXPECT_EQ(service.getIgnoredBackups(), expected);
    // Valid JSON of the wrong kind, an array instead of an object, also counts as no entries.
    store.setString("ignored_backups", R"(["/a.ktt"])");
    EXPECT_TRUE(service.getIgnoredBackups().empty());
    store.setString("ignored_backups", "{broken");
    {
        test::ConsoleCapture console;
        EXPECT_TRUE(service.getIgnoredBackups().empty());
        EXPECT_TRUE(console.contains("AppPreferencesService: corrupted ignored backups — "));
    }
    // Writing replaces the broken text left from the step before.
    service.setIgnoredBackups({{"/c.ktt", 5}});
    EXPECT_EQ(*store.getString("ignored_backups"), QStringLiteral(R"({"/c.ktt":5})"));
}

TEST_F(AppPreferencesServiceTest, WithoutAStoreEverythingIsEmpty)
{
    // This service never gets a store. Its writes must pass without effect or exception, and its
    // reads must give empty results.
    AppPreferencesService idle;
    idle.saveSession(sampleSession());
    idle.addRecentFile("/x.ktt");
    idle.setIgnoredBackups({{"/x.ktt", 1}});
    EXPECT_FALSE(idle.hasSessionToRestore());
    EXPECT_FALSE(idle.loadSession());
    EXPECT_TRUE(idle.getRecentFiles().isEmpty());
    EXPECT_TRUE(idle.getIgnoredBackups().empty());
}

TEST(PanelSizePersistenceTest, KeepsOnlyFiniteNonNegativeWidths)
{
    InMemoryPreferenceStore store;
    PanelSizePersistence persistence(store);
    EXPECT_FALSE(persistence.loadTreePanelWidth());
    // Zero is a real width and must stay distinct from the empty result for a width that was never
    // saved.
    EXPECT_TRUE(persistence.saveTreePanelWidth(0));
    EXPECT_EQ(persistence.loadTreePanelWidth(), 0.0);
    EXPECT_TRUE(persistence.saveTreePanelWidth(280.5));
    EXPECT_EQ(persistence.loadTreePanelWidth(), 280.5);
    test::ConsoleCapture console;
    // NaN needs a check of its own, since it compares false with everything and a plain test for
    // below zero would let it pass. Refused values leave the stored 280.5 alone.
    for (const double bad : {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(persistence.saveTreePanelWidth(bad));
    EXPECT_EQ(persistence.loadTreePanelWidth(), 280.5);

    // Planted directly in the store, because saving through the persistence object would refuse a
    // negative width.
    store.setDouble("panel_tree_width", -5.0);
    EXPECT_FALSE(persistence.loadTreePanelWidth());
    EXPECT_TRUE(console.contains("PanelSizePersistence: Invalid saved tree panel width: -5, removing"));
    EXPECT_FALSE(store.contains("panel_tree_width"));
    // A string under a key that is read as a number must give no width and a message, not an
    // exception.
    store.setString("panel_tree_width", "wide");
    EXPECT_FALSE(persistence.loadTreePanelWidth());
    EXPECT_TRUE(console.contains("PanelSizePersistence: Failed to load tree panel width: "));
}

}  // namespace
}  // namespace kt
