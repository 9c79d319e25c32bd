/*
 * Checks what callers may expect of a preference store: typed values, absent keys, removal and
 * unusual key names. The parameterized tests run once for each entry of kStoreKinds, with the
 * store built by that entry's factory in SetUp, so a rule added there binds both implementations.
 * The remaining tests cover what only the file-backed store has: reopening, the JSON on disk, and
 * files that cannot be read or written.
 */
#include "kt01/services/storage/preference_store.h"

#include <functional>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/json.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// Both stores must behave alike; the QSettings one writes into a temporary folder.
struct StoreKind {
    // Becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest allows there, such as letters and digits.
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const QTemporaryDir&)> create;
};

// GoogleTest finds this by argument-dependent lookup and prints the store's name for the parameter
// instead of its raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const StoreKind kStoreKinds[] = {
    {"InMemory", [](const QTemporaryDir&) { return std::make_unique<InMemoryPreferenceStore>(); }},
    {"QSettings",
        [](const QTemporaryDir& dir) {
            return std::make_unique<QSettingsPreferenceStore>(dir.filePath("settings.json"));
        }},
};

class PreferenceStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use store
        // without checking it.
        ASSERT_TRUE(dir.isValid());
        store = GetParam().create(dir);
    }

    // Declared before store, so it is destroyed after it: the folder is still there while a
    // file-backed store shuts down.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
};

// The values are picked for their edges: -9000000000 does not fit in 32 bits, while false and the
// empty list must come back as stored values and not as absent ones. 312.5 is exact in binary, so
// it can be compared with ==.
TEST_P(PreferenceStoreTest, KeepsEachKindOfValue)
{
    store->setString("app_locale", "fr");
    store->setStringList("recent_files", {"/a.ktt", "/b c.ktt"});
    store->setStringList("empty", {});
    store->setInt("count", -9000000000);
    store->setDouble("panel_tree_width", 312.5);
    store->setBool("flag", false);

    EXPECT_EQ(store->getString("app_locale"), QStringLiteral("fr"));
    EXPECT_EQ(store->getStringList("recent_files"), QStringList({"/a.ktt", "/b c.ktt"}));
    EXPECT_EQ(store->getStringList("empty"), QStringList());
    EXPECT_EQ(store->getInt("count"), -9000000000);
    EXPECT_EQ(store->getDouble("panel_tree_width"), 312.5);
    EXPECT_EQ(store->getBool("flag"), false);
}

TEST_P(PreferenceStoreTest, AbsentKeysReadAsNone)
{
    EXPECT_FALSE(store->contains("missing"));
    EXPECT_EQ(store->getString("missing"), std::nullopt);
    EXPECT_EQ(store->getStringList("missing"), std::nullopt);
    EXPECT_EQ(store->getInt("missing"), std::nullopt);
    EXPECT_EQ(store->getDouble("missing"), std::nullopt);
    EXPECT_EQ(store->getBool("missing"), std::nullopt);
}

TEST_P(PreferenceStoreTest, RemoveDropsOnlyThatKey)
{
    store->setString("a", "1");
    store->setString("b", "2");
    store->remove("a");
    // Removing a key that was never set must do nothing, not raise.
    store->remove("never-set");
    EXPECT_FALSE(store->contains("a"));
    EXPECT_EQ(store->getString("b"), QStringLiteral("2"));
}

// Kinds are not converted, even where the text looks like a number: "3" is no int. The one
// widening allowed is int to double, so 3 reads as 3.0, while 3.5 does not read as an int.
TEST_P(PreferenceStoreTest, ReadingAnotherKindRaisesTypeError)
{
    store->setString("text", "3");
    store->setInt("number", 3);
    store->setDouble("fraction", 3.5);
    EXPECT_THROW(store->getInt("text"), TypeError);
    EXPECT_THROW(store->getString("number"), TypeError);
    EXPECT_THROW(store->getInt("fraction"), TypeError);
    EXPECT_THROW(store->getStringList("text"), TypeError);
    EXPECT_THROW(store->getBool("number"), TypeError);
    EXPECT_EQ(store->getDouble("number"), 3.0);
}

// QSettings treats slashes in a key as group separators, which could split or merge these keys.
// The raw path and its percent-encoded form must stay two entries, and the part before the first
// slash must not show up as a key of its own.
TEST_P(PreferenceStoreTest, KeysWithSeparatorsStayDistinct)
{
    store->setString("macos_bookmark_v2:/home/me/a.ktt", "one");
    store->setString("macos_bookmark_v2:%2Fhome%2Fme%2Fa.ktt", "two");
    store->setString("back\\slash", "three");
    EXPECT_EQ(store->getString("macos_bookmark_v2:/home/me/a.ktt"), QStringLiteral("one"));
    EXPECT_EQ(store->getString("macos_bookmark_v2:%2Fhome%2Fme%2Fa.ktt"), QStringLiteral("two"));
    EXPECT_EQ(store->getString("back\\slash"), QStringLiteral("three"));
    EXPECT_FALSE(store->contains("macos_bookmark_v2:"));
}

TEST_P(PreferenceStoreTest, RejectsAnEmptyKey)
{
    EXPECT_THROW(store->setString("", "x"), ArgumentError);
    EXPECT_THROW(store->remove(""), ArgumentError);
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreTest, ::testing::ValuesIn(kStoreKinds),
    [](const auto& info) { return std::string(info.param.name); });

class QSettingsPreferenceStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("settings.json"); }
    QTemporaryDir dir;
};

// The inner block destroys the first store, so the second one can take its values only from the
// file. The kind must survive as well: 3.0 has no fraction, yet still reads back as a double.
TEST_F(QSettingsPreferenceStoreTest, ValuesAndKindsSurviveReopening)
{
    {
        QSettingsPreferenceStore store(path());
        store.setStringList("recent_files", {"/only.ktt"});
        store.setInt("count", 4);
        store.setDouble("whole", 3.0);
        store.setBool("on", true);
        store.setString("a/b", "nested?");
    }
    const QSettingsPreferenceStore reopened(path());
    EXPECT_EQ(reopened.getStringList("recent_files"), QStringList({"/only.ktt"}));
    EXPECT_EQ(reopened.getInt("count"), 4);
    EXPECT_EQ(reopened.getDouble("whole"), 3.0);
    EXPECT_EQ(reopened.getBool("on"), true);
    EXPECT_EQ(reopened.getString("a/b"), QStringLiteral("nested?"));
}

TEST_F(QSettingsPreferenceStoreTest, WritesAJsonObjectWithTheKeysAsGiven)
{
    QSettingsPreferenceStore store(path());
    store.setString("macos_bookmark_v2:/x/y.ktt", "data");
    store.setInt("n", 7);

    // The store is still open here, so the setters must have written the file by the time they
    // return.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json root = json::parse(file.readAll());
    EXPECT_EQ(root.at("macos_bookmark_v2:/x/y.ktt"), "data");
    EXPECT_EQ(root.at("n"), 7);
}

TEST_F(QSettingsPreferenceStoreTest, AnUnreadableFileIsReplacedByTheNextWrite)
{
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    // Capture starts before the store is built, because the constructor or the first read may be
    // what reports the broken file.
    test::ConsoleCapture console;
    QSettingsPreferenceStore store(path());
    EXPECT_FALSE(store.contains("app_locale"));
    EXPECT_TRUE(console.contains("[Preferences] settings file unreadable — "));
    store.setString("app_locale", "de");
    // A second store on the same path shows that the new value reached the disk and that the file
    // parses again.
    EXPECT_EQ(QSettingsPreferenceStore(path()).getString("app_locale"), QStringLiteral("de"));
}

TEST_F(QSettingsPreferenceStoreTest, AFileThatCannotBeWrittenRaises)
{
    // A regular file stands where the settings folder would have to be, so nothing can be created
    // below it. Building the store must still succeed; only the write raises.
    const QString blocker = dir.filePath("not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QSettingsPreferenceStore store(blocker + "/settings.json");
    EXPECT_THROW(store.setString("app_locale", "de"), FileSystemException);
}

}  // namespace
}  // namespace kt
