// The generated catalogue: English texts of messages with values and plural messages, and a walk
// over every key of every language.
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/message_index.h"
#include "kt01/services/localization/message_lookup.h"

namespace kt {
namespace {

// The actual text is formed while the table is built; the expected one is UTF-8 and must be
// decoded as such, for example for the arrow.
struct EnglishCase {
    QString actual;
    const char* expected;
};

TEST(EnglishCatalogue, FormsMessagesWithValues)
{
    const SEn en;
    // Values within a message differ from each other, so two swapped placeholders would show. The
    // -1 checks that a negative number keeps its sign.
    const EnglishCase cases[] = {
        {en.solverMovedItem("Math 1A", 2, 3, 4, 5), "Math 1A: Day 2 slot 3 → Day 4 slot 5"},
        {en.guiEnvWindowLimitReachedDetail(10), "Maximum of 10 windows per document reached."},
        {en.standByDialogNameMinLength(2), "Name must be at least 2 characters"},
        {en.problemSessionTooFewDesc("1A", 3, 5, 2), "Group \"1A\" has 3 sessions but needs 5 (2 missing)."},
        {en.problemAssignmentNoRoomDesc("Maths", 2, 5), "Maths: has 2 out of 5 sessions without room assignments"},
        {en.problemProfileLogicDaysNotBalancedDesc(-1, 4, 5), "Daily sessions range from -1 to 4 (difference: 5)"},
        {en.guiEnvPendingSolverMessage("a.ktt"),
            "\"a.ktt\" has sessions placed by the solver that have not been confirmed.\n\nFix them as permanent "
            "sessions, or ignore and revert?"},
    };
    for (const EnglishCase& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(EnglishCatalogue, ChoosesPluralForms)
{
    const SEn en;
    // English uses the singular for exactly 1. Both 0 and 21 take the plural, although 21 ends in
    // 1, which some languages treat as singular.
    const EnglishCase cases[] = {
        {en.courseConfigLecturesCount(1), "1 lecture"},
        {en.courseConfigLecturesCount(0), "0 lectures"},
        {en.courseConfigLecturesCount(21), "21 lectures"},
        {en.lectureMgmtPanelsGroupCount(0), "0 groups"},
        {en.lectureMgmtPanelsGroupCount(1), "1 group"},
        {en.lectureMgmtPanelsStudentCount(0), "0 students"},
        {en.meetingConfigSessionsCount(0), "0 sessions"},
        {en.fixSessionsPanelMultiSessionTitle(4), "MultiSession (4 sessions)"},
        {en.exportPdfSuccessBody(1, "/home/me/out"), "Generated 1 PDF file in:\n/home/me/out"},
        {en.exportPdfSuccessBody(3, "/home/me/out"), "Generated 3 PDF files in:\n/home/me/out"},
        {en.studentGroupConfigRelationshipWarning(2),
            "This group has 2 lectures. Deleting will affect scheduling and remove these lecture assignments."},
    };
    for (const EnglishCase& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(EnglishCatalogue, ConstantMessagesReturnTheirText)
{
    const SEn en;
    EXPECT_EQ(en.guiEnvFileNotFound(), u"File not found");
    EXPECT_EQ(en.canvasToolbarLabelSaveAs(), u"Save as");
    EXPECT_EQ(en.canvasToolbarSaveTooltip(), u"Save (Ctrl+S)");
    // The underscore is needed because delete is a C++ keyword.
    EXPECT_EQ(en.delete_(), u"Delete");
    EXPECT_EQ(en.courseConfigEmptyState(), u"No courses yet. Click \"Add Course\" to get started.");
}

// The English message file as written: each key, whether it takes values and whether it is plural.
struct SourceMessage {
    bool withValues = false;
    bool plural = false;
};

// The transparent comparator lets the map be searched with the string_view keys of the index,
// without building a string for each lookup.
std::map<std::string, SourceMessage, std::less<>> englishSource()
{
    std::ifstream file(KT_TEST_FIXTURES "/../../assets/i18n/en.json");
    // Parsing throws if the file could not be opened or is empty, so a wrong path fails the test
    // instead of giving an empty map.
    const auto json = nlohmann::ordered_json::parse(file);
    std::map<std::string, SourceMessage, std::less<>> messages;
    for (const auto& [key, entry] : json.items()) {
        // Keys that start with @ are not taken as messages.
        if (key.starts_with('@'))
            continue;
        // The lookup inserts the key, so a message that is a plain string is listed too, with both
        // flags false.
        SourceMessage& message = messages[key];
        message.withValues = entry.is_object() && entry.contains("values");
        message.plural =
            entry.is_object() && (entry.contains("zero") || entry.contains("one") || entry.contains("other"));
    }
    return messages;
}

TEST(MessageIndex, ListsEveryKeyOfTheSourceOnceWithItsKind)
{
    const auto source = englishSource();
    // Guards against a source that parsed but holds next to nothing.
    ASSERT_GT(source.size(), 1000u);
    std::set<std::string_view> keys;
    for (const MessageInfo& info : messageIndex()) {
        // The insertion fails for a key that was seen before, which reveals duplicates.
        EXPECT_TRUE(keys.insert(info.key).second) << info.key;
        const auto found = source.find(info.key);
        // Has to stop the test, since the entry is dereferenced below.
        ASSERT_NE(found, source.end()) << info.key;
        EXPECT_EQ(!info.valueKinds.empty(), found->second.withValues) << info.key;
        EXPECT_EQ(info.plural, found->second.plural) << info.key;
    }
    // Each index key was found in the source, so equal sizes mean that no source key is missing
    // from the index.
    EXPECT_EQ(keys.size(), source.size());
}

// Distinct sample values that no template contains by itself.
std::vector<MessageValue> sampleValues(std::string_view kinds)
{
    std::vector<MessageValue> values;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // One letter per value: n asks for a number, any other letter for a text. For two numbers
        // the samples are 40401 and 40402; a text in second place becomes ‹value 2›.
        if (kinds[i] == 'n')
            values.emplace_back(qint64(40401 + i));
        else
            values.emplace_back(QStringLiteral("‹value %1›").arg(i + 1));
    }
    return values;
}

TEST(MessageIndex, EveryLanguageAnswersEveryKeyWithEveryValue)
{
    // Matches a placeholder left unfilled, such as {0}, {12} or {P}.
    static const QRegularExpression leftover(QStringLiteral("\\{(\\d+|P)\\}"));
    for (const QLocale& locale : S::supportedLocales()) {
        const std::unique_ptr<S> catalogue = lookupS(locale);
        const std::string language = catalogue->localeName().toStdString();
        for (const MessageInfo& info : messageIndex()) {
            const std::vector<MessageValue> values = sampleValues(info.valueKinds);
            const QString text = info.format(*catalogue, values);
            EXPECT_FALSE(text.trimmed().isEmpty()) << language << " " << info.key;
            EXPECT_FALSE(text.contains(leftover)) << language << " " << info.key << ": " << text.toStdString();
            // A translation that leaves out one of its values fails here, even if the text reads
            // well.
            for (const MessageValue& value : values)
                EXPECT_TRUE(text.contains(value.text()))
                    << language << " " << info.key << " lacks " << value.text().toStdString();
        }
    }
}

TEST(MessageIndex, RejectsWrongValues)
{
    const SEn en;
    const MessageInfo* info = nullptr;
    // Keeps the matching entry and otherwise the pointer found so far; it stays null if the key is
    // not in the index.
    for (const MessageInfo& candidate : messageIndex())
        info = candidate.key == "guiEnvWindowLimitReachedDetail" ? &candidate : info;
    ASSERT_NE(info, nullptr);
    const std::vector<MessageValue> text{QStringLiteral("ten")};
    const std::vector<MessageValue> tooMany{10, 11};
    // The message takes one number. A text in its place is a TypeError, while two values or none
    // are an ArgumentError.
    EXPECT_THROW(info->format(en, text), TypeError);
    EXPECT_THROW(info->format(en, tooMany), ArgumentError);
    EXPECT_THROW(info->format(en, {}), ArgumentError);
}

}  // namespace
}  // namespace kt
