#include "kt01/objects/document_validator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace kt {
namespace {

// The message of the refusal, or an empty text when the school passes.
QString refusal(const Json& school)
{
    try {
        DocumentValidator::validateSchoolJson(school);
        return {};
    } catch (const DocumentValidationException& error) {
        return error.message();
    }
}

Json listOf(std::size_t entries)
{
    return Json(entries, Json(0));
}

// A value nested `depth` levels below the school object, alternating lists and maps.
Json nestedSchool(int depth, const Json& innermost)
{
    Json value = innermost;
    for (int level = depth; level > 1; --level)
        value = level % 2 ? Json::array({value}) : Json{{"x", value}};
    return Json{{"extra", value}};
}

TEST(DocumentValidatorTest, ListKeys)
{
    EXPECT_EQ(refusal(Json::object()), QString());
    EXPECT_EQ(refusal(Json{{"rooms", nullptr}}), QString());
    EXPECT_EQ(refusal(Json{{"rooms", Json{{"a", 1}}}}), QStringLiteral(R"(Field "rooms" must be a list but was Map.)"));
    EXPECT_EQ(refusal(Json{{"rooms", listOf(100000)}}), QString());
    EXPECT_EQ(refusal(Json{{"rooms", listOf(100001)}}),
        QStringLiteral(R"(Too many entries in "rooms": 100001 (max 100000).)"));
}

TEST(DocumentValidatorTest, EveryListAndObjectIsBoundedAtAnyDepth)
{
    const auto lecture = [](const Json& sessionIds) {
        return Json{{"courses",
            Json::array({Json{{"studentGroups",
                Json::array({Json{{"groupLectures", Json::array({Json{{"sessionIDs", sessionIds}}})}}})}}})}};
    };
    EXPECT_EQ(refusal(lecture(listOf(100000))), QString());
    EXPECT_EQ(
        refusal(lecture(listOf(100001))), QStringLiteral(R"(Too many entries in "sessionIDs": 100001 (max 100000).)"));
    // A list inside a list is named by the key of the outer one.
    EXPECT_EQ(refusal(Json{{"wishes", Json::array({listOf(100001)})}}),
        QStringLiteral(R"(Too many entries in "wishes": 100001 (max 100000).)"));
    Json parameters = Json::object();
    for (int i = 0; i < 100000; ++i)
        parameters["k" + std::to_string(i)] = 0;
    EXPECT_EQ(refusal(Json{{"rooms", Json::array({Json{{"importParameters", parameters}}})}}), QString());
    parameters["one more"] = 0;
    EXPECT_EQ(refusal(Json{{"rooms", Json::array({Json{{"importParameters", parameters}}})}}),
        QStringLiteral(R"(Too many keys in "importParameters": 100001 (max 100000).)"));
}

TEST(DocumentValidatorTest, TotalOfTheElevenLists)
{
    Json school{{"professors", listOf(100000)}, {"rooms", listOf(100000)}, {"courses", listOf(100000)},
        {"sessions", listOf(100000)}, {"meetings", listOf(100000)}};
    EXPECT_EQ(refusal(school), QString());
    school["lectureRelations"] = listOf(1);
    EXPECT_EQ(refusal(school), QStringLiteral("Document contains too many entities: 500001 (max 500000)."));
    // Keys outside the eleven are not counted.
    school.erase("lectureRelations");
    school["unrelated"] = listOf(10);
    EXPECT_EQ(refusal(school), QString());
}

TEST(DocumentValidatorTest, NestingDepthWhateverTheInnermostValue)
{
    for (const Json& innermost : {Json(1), Json("text"), Json(nullptr), Json(true)}) {
        EXPECT_EQ(refusal(nestedSchool(64, innermost)), QString()) << innermost.dump();
        EXPECT_EQ(
            refusal(nestedSchool(65, innermost)), QStringLiteral("Document is nested too deeply (max 64 levels)."))
            << innermost.dump();
    }
}

TEST(DocumentValidatorTest, StringLengthInUtf16Units)
{
    const std::string atLimit(1048576, 'a');
    EXPECT_EQ(refusal(Json{{"name", atLimit}}), QString());
    EXPECT_EQ(refusal(Json{{"name", atLimit + "a"}}),
        QStringLiteral("A text field exceeds the maximum length of 1048576 characters."));
    // "é" is two UTF-8 bytes but one UTF-16 unit: 600,000 of them pass.
    std::string accented;
    for (int i = 0; i < 600000; ++i)
        accented += "\xC3\xA9";
    EXPECT_EQ(refusal(Json{{"name", accented}}), QString());
    // An emoji is four bytes and two units: 524,289 of them are one unit too many.
    std::string emoji;
    for (int i = 0; i < 524289; ++i)
        emoji += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(refusal(Json{{"rooms", Json::array({Json{{"name", emoji}}})}}).isEmpty());
    // Map keys are not checked.
    EXPECT_EQ(refusal(Json{{std::string(2000000, 'k'), 1}}), QString());
}

// The message with which parseDocument refuses the text, or an empty text when it parses.
QString parseRefusal(const QByteArray& text)
{
    try {
        DocumentValidator::parseDocument(text);
        return {};
    } catch (const DocumentValidationException& error) {
        return error.message();
    }
}

// The address space this process has mapped, in bytes.
rlim_t mappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Run in a child: reads 9.8 million strings of 16 letters (196 MB) under an unknown key with
// one gigabyte of address space beyond what is mapped already. The exit code tells the outcome.
int readManyShortStringsWithinAGigabyte()
{
    constexpr int kStrings = 9800000;
    const rlimit limit{mappedBytes() + (rlim_t(1) << 30), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 4;
    try {
        QByteArray text;
        text.reserve(qsizetype(kStrings) * 19 + 64);
        text += R"({"school":{"unknown":[)";
        char entry[24];
        for (int i = 0; i < kStrings; ++i) {
            const int length = std::snprintf(entry, sizeof entry, "%s\"abcdefgh%08d\"", i > 0 ? "," : "", i);
            text.append(entry, length);
        }
        text += "]}}";
        DocumentValidator::parseDocument(text);
        return 1;
    } catch (const std::bad_alloc&) {
        return 2;
    } catch (const DocumentValidationException& error) {
        return error.message() == QStringLiteral(R"(Too many entries in "unknown": 9800000 (max 100000).)") ? 0 : 3;
    } catch (...) {
        return 3;
    }
}

// A document whose school holds a value nested `depth` levels below it, as text: lists all the
// way down, the innermost one holding `innermost` (or nothing when it is empty).
QByteArray nestedDocument(int depth, const QByteArray& innermost)
{
    // The school is depth 0, its "extra" value depth 1, and so on.
    const int lists = innermost.isEmpty() ? depth : depth - 1;
    return R"({"school":{"extra":)" + QByteArray(lists, '[') + innermost + QByteArray(lists, ']') + "}}";
}

const QString kDepthMessage = QStringLiteral("Document is nested too deeply (max 64 levels).");
const QString kLengthMessage = QStringLiteral("A text field exceeds the maximum length of 1048576 characters.");

TEST(DocumentValidatorTest, ParseRefusesDeepContainersBeforeBuildingThem)
{
    EXPECT_EQ(parseRefusal(nestedDocument(64, "")), QString());
    EXPECT_EQ(parseRefusal(nestedDocument(65, "")), kDepthMessage);
    // A scalar at depth 65 sits in an accepted container: the parse lets it through and the
    // walk of validateSchoolJson refuses it.
    const Json document = DocumentValidator::parseDocument(nestedDocument(65, "1"));
    EXPECT_EQ(refusal(document["school"]), kDepthMessage);
    // 100,000 levels are refused by the scan, long before the parser's own stack or heap grows.
    EXPECT_EQ(parseRefusal(nestedDocument(100000, "")), kDepthMessage);
    EXPECT_EQ(parseRefusal(QByteArray(100000, '[')), kDepthMessage);
}

TEST(DocumentValidatorTest, ParseCountsTextLengthInUtf16Units)
{
    const auto document = [](const QByteArray& value) { return R"({"school":{"name":")" + value + R"("}})"; };
    EXPECT_EQ(parseRefusal(document(QByteArray(1048576, 'a'))), QString());
    EXPECT_EQ(parseRefusal(document(QByteArray(1048577, 'a'))), kLengthMessage);
    // An escape is one unit however it is written; an escaped quote does not end the text.
    EXPECT_EQ(parseRefusal(document(QByteArray(1048576, 'a') + "\\\"")), kLengthMessage);
    EXPECT_EQ(parseRefusal(document(QByteArray(1048575, 'a') + "\\u00e9")), QString());
    // Two-byte characters are one unit, four-byte ones two.
    EXPECT_EQ(parseRefusal(document(QByteArray("\xC3\xA9").repeated(1048576))), QString());
    EXPECT_EQ(parseRefusal(document(QByteArray("\xF0\x9F\x98\x80").repeated(524289))), kLengthMessage);
    // Keys are not bounded, and a long key does not hide the value after it.
    const QByteArray longKey = R"({"school":{")" + QByteArray(2000000, 'k') + R"(":1}})";
    EXPECT_EQ(parseRefusal(longKey), QString());
    EXPECT_EQ(parseRefusal(
                  R"({"school":{"a":1,")" + QByteArray(2000000, 'k') + R"(":")" + QByteArray(1048577, 'v') + R"("}})"),
        kLengthMessage);
    // A text inside a list after a map is a value again.
    EXPECT_EQ(parseRefusal(R"({"school":{"l":[{"a":1},")" + QByteArray(1048577, 'v') + R"("]}})"), kLengthMessage);
}

TEST(DocumentValidatorTest, ParseRefusesAHugeTextWithoutCopyingIt)
{
    // 200 MB in one value: the scan stops at the first unit over the limit.
    QByteArray text = R"({"school":{"name":")";
    text.append(QByteArray(200 * 1024 * 1024, 'x'));
    text.append(R"("}})");
    EXPECT_EQ(parseRefusal(text), kLengthMessage);
}

TEST(DocumentValidatorTest, ParseRefusesMoreValuesThanTheLimitBeforeBuildingThem)
{
    // The text, "school" and "x" are three values; the list's elements are the others.
    QByteArray text = R"({"school":{"x":[0)";
    text += QByteArray(",0").repeated(DocumentValidator::kMaxValues - 3);
    text += "]}}";
    EXPECT_EQ(parseRefusal(text), QStringLiteral("Document holds too many values (max 10000000)."));
}

// A list or object past the entry limit is refused by the scan, named as the walk over a parsed
// school names it and counted to its end, before any value is built.
TEST(DocumentValidatorTest, ParseRefusesAContainerOverTheEntryLimitBeforeBuildingIt)
{
    const auto many = [](const char* open, int count, const char* element, const char* close) {
        QByteArray text = open;
        for (int i = 0; i < count; ++i)
            text += (i > 0 ? "," : "") + QByteArray(element).replace("#", QByteArray::number(i));
        return text + close;
    };
    const struct {
        const char* name;
        QByteArray text;
        QString refusal;
    } cases[] = {
        {"a list at the limit", many(R"({"school":{"rooms":[)", 100000, "0", "]}}"), QString()},
        {"a list past it", many(R"({"school":{"unknown":[)", 100001, R"("s#")", "]}}"),
            QStringLiteral(R"(Too many entries in "unknown": 100001 (max 100000).)")},
        {"a list in a list, by the outer key", many(R"({"school":{"wishes":[[)", 100002, "1", "]]}}"),
            QStringLiteral(R"(Too many entries in "wishes": 100002 (max 100000).)")},
        {"an object's members",
            many(R"({"school":{"rooms":[{"id":1},{"importParameters":{)", 100001, R"("k#":0)", "}}]}}"),
            QStringLiteral(R"(Too many keys in "importParameters": 100001 (max 100000).)")},
        {"the document itself", many("{", 100001, R"("k#":0)", "}"),
            QStringLiteral(R"(Too many keys in "document": 100001 (max 100000).)")},
        {"a list left open", many(R"({"school":{"unknown":[)", 100001, "0", ""),
            QStringLiteral(R"(Too many entries in "unknown": 100001 (max 100000).)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRefusal(c.text), c.refusal) << c.name;
}

// The reader refuses a document of millions of short strings under a key it does not know while
// it scans the text: 9.8 million of them once took 1.55 GB to build before the list's length
// was looked at. A child process reads it with one gigabyte of address space to spare.
TEST(DocumentValidatorTest, ManyShortStringsAreRefusedWithinAGigabyte)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own reservations do not fit a bound on the address space";
#else
    const pid_t child = fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0)
        _exit(readManyShortStringsWithinAGigabyte());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: accepted, 2: out of memory, 3: another refusal";
#endif
}

TEST(DocumentValidatorTest, ParseReportsMalformedTextAsFormatError)
{
    EXPECT_THROW(DocumentValidator::parseDocument(R"({"school":{"name":"x"})"), FormatException);
    const Json document = DocumentValidator::parseDocument(R"({"school":{"name":"x","rooms":[]}})");
    EXPECT_EQ(document["school"]["name"], "x");
}

TEST(DocumentValidatorTest, TextForm)
{
    EXPECT_EQ(
        DocumentValidationException(QStringLiteral("x")).toString(), QStringLiteral("DocumentValidationException: x"));
}

}  // namespace
}  // namespace kt
