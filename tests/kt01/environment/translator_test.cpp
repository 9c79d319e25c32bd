/*
 * Checks how Translator fills its string table: from the built-in defaults, from a JSON file given
 * by path, and from the language file that configure looks up below the working directory. The
 * fixture gives each test its own temporary folder, and writeFile puts the JSON there. The failure
 * tests compare the loaded table with getDefaultResources, so they hold whatever the defaults
 * contain.
 */
#include "kt01/environment/translator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/console_capture.h"

namespace kt {
namespace {

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        // Opening a QFile for writing does not create folders, so a name such as
        // assets/i18n/en.json needs its parents made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(TranslatorTest, DefaultTableHoldsTheBuiltInEntriesInOrder)
{
    const StringMap table = Translator::getDefaultResources();
    ASSERT_EQ(table.size(), 57u);
    EXPECT_EQ(table.begin()->first, u"Monday");
    EXPECT_EQ(std::prev(table.end())->first, u"Problems");
    EXPECT_EQ(table.value("General_Properties_File"), QStringLiteral("General Properties File"));
    EXPECT_EQ(table.value("delete_generic_message"), QStringLiteral("selected item"));
    EXPECT_EQ(table.value("No_check_performed"), QStringLiteral("No check performed"));
    EXPECT_EQ(table.value("log"), QStringLiteral("log"));
}

TEST_F(TranslatorTest, ReadsEveryMemberAsText)
{
    const QString path = writeFile("table.json", R"({"Yes": true, "Count": 3, "Name": "Nom"})");
    const StringMap table = Translator::loadResourcesFromPath(path);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.value("Yes"), QStringLiteral("true"));
    EXPECT_EQ(table.value("Count"), QStringLiteral("3"));
    EXPECT_EQ(table.value("Name"), QStringLiteral("Nom"));
}

TEST_F(TranslatorTest, AMissingFileGivesTheDefaultTableSilently)
{
    test::ConsoleCapture console;
    EXPECT_EQ(Translator::loadResourcesFromPath(dir.filePath("absent.json")), Translator::getDefaultResources());
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(TranslatorTest, AnUnreadableFileGivesTheDefaultTableAndALogLine)
{
    // The first content is not valid JSON at all; the second parses but is an array instead of an
    // object. Both must end in the default table.
    for (const QByteArray& content : {QByteArray("{ broken"), QByteArray("[1, 2]")}) {
        const QString path = writeFile("bad.json", content);
        // A new capture for each content keeps the count at one line per failed load.
        test::ConsoleCapture console;
        EXPECT_EQ(Translator::loadResourcesFromPath(path), Translator::getDefaultResources()) << content.constData();
        ASSERT_EQ(console.lines().size(), 1);
        EXPECT_TRUE(console.lines().first().startsWith("Error loading resources from " + path + ": "));
    }
}

TEST_F(TranslatorTest, ConfigureLoadsEnglishFromTheWorkingDirectory)
{
    writeFile("assets/i18n/en.json", R"({"Yes": true, "Count": 3})");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Translator::configure();
    // The working directory belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(previous);

    EXPECT_EQ(Translator::languageCode(), QStringLiteral("en"));
    const StringMap& english = Translator::resources().at("en");
    EXPECT_EQ(english.size(), 2u);
    EXPECT_EQ(english.value("Yes"), QStringLiteral("true"));
}

TEST_F(TranslatorTest, ConfigureWithoutTheFileKeepsTheDefaultTable)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Translator::configure();
    // Restored at once, as later tests share this process's working directory.
    QDir::setCurrent(previous);

    EXPECT_EQ(Translator::resources().at("en"), Translator::getDefaultResources());
}

}  // namespace
}  // namespace kt
