/*
 * Pins a value type's argument checks, JSON form, text form, equality and hash. The tables compare
 * exact exception texts through errorMessageOf, so rewording a message breaks them. Bad input
 * fails in three ways: a missing or mistyped field gives FormatException, a negative value
 * ArgumentError and a too large one RangeError.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/comment.h"
#include "support/error_message.h"

using kt::Comment;
using kt::Json;
using kt::test::errorMessageOf;

TEST(Comment, ConstructorRejectsNegativeDayThenHour)
{
    // The pair (-1, -1) fixes the order of the checks: day is tested first, so its message is the
    // one reported.
    const struct {
        int day;
        int hour;
        const char* message;
    } cases[] = {{-1, 0, "Day must be non-negative"}, {0, -1, "Hour must be non-negative"},
        {-1, -1, "Day must be non-negative"}};
    for (const auto& c : cases)
        EXPECT_EQ(errorMessageOf<kt::ArgumentError>([&] { Comment(c.day, c.hour, "x"); }), c.message)
            << c.day << "," << c.hour;
}

TEST(Comment, JsonRoundTripTextEqualityAndHash)
{
    const Comment comment(1, 2, "bring the key");
    EXPECT_EQ(comment.toJson().dump(), R"({"day":1,"hour":2,"comment":"bring the key"})");
    EXPECT_EQ(Comment::fromJson(comment.toJson()), comment);
    EXPECT_EQ(comment.toString(), "Comment(day: 1, hour: 2, comment: 'bring the key')");
    EXPECT_NE(comment, Comment(1, 2, "other"));
    // The lookup uses a separately built equal comment, so it succeeds only if equal comments also
    // hash alike.
    EXPECT_TRUE(QSet<Comment>({comment}).contains(Comment(1, 2, "bring the key")));
}

TEST(Comment, FromJsonReportsTheFirstMissingOrMistypedField)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"hour":2,"comment":"c"})", "Missing required field: day"},
        {R"({"day":1,"comment":"c"})", "Missing required field: hour"},
        {R"({"day":1,"hour":2})", "Missing required field: comment"},
        {R"({"day":"1","hour":2,"comment":"c"})", "Field \"day\" must be an integer, got String"},
        {R"({"day":1,"hour":2.5,"comment":"c"})", "Field \"hour\" must be an integer, got double"},
        {R"({"day":1,"hour":2,"comment":null})", "Field \"comment\" must be a string, got Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorMessageOf<kt::FormatException>([&] { Comment::fromJson(Json::parse(c.json)); }), c.message)
            << c.json;
    EXPECT_THROW(Comment::fromJson(Json::parse(R"({"day":0,"hour":-3,"comment":"c"})")), kt::ArgumentError);
    // 9999999999 is a valid JSON integer, so it passes the type check and fails because it does
    // not fit a 32-bit int.
    EXPECT_THROW(Comment::fromJson(Json::parse(R"({"day":9999999999,"hour":0,"comment":"c"})")), kt::RangeError);
}
