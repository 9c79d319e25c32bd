/*
 * Covers the time of day and the interval built on minutes since midnight: parsing and range
 * checks, wrapping, text, JSON, comparison, collision and change listeners. Most tests run through
 * tables of cases, with exact error messages as part of the expectation. A time of day wraps into
 * 0 to 1439, while an interval keeps its day, start and length and may run past midnight.
 */
#include <gtest/gtest.h>

#include <optional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/kt_time.h"

using kt::ArgumentError;
using kt::FormatException;
using kt::Json;
using kt::KTInterval;
using kt::KTTime;

namespace {

// Separates text that cannot be read as a time from numbers that were read but are out of range.
enum class Outcome { ok, formatError, argumentError };

struct ParseCase {
    const char* text;
    Outcome outcome;
    int minutes;  // when ok
    const char* printed;  // when ok: toString; otherwise the exact error message
};

// Runs parse and reports what came out: the printed time or the error's kind and message.
std::pair<Outcome, QString> parseOutcome(const QString& text)
{
    // An exception of another type is not caught here and makes the calling test fail.
    try {
        return {Outcome::ok, KTTime::parse(text).toString()};
    } catch (const FormatException& error) {
        return {Outcome::formatError, error.message()};
    } catch (const ArgumentError& error) {
        return {Outcome::argumentError, error.message()};
    }
}

}  // namespace

// Text without exactly two parts, or with a part that does not read as a number, is a format
// error. Single digits are accepted, so "8:5" is 8 * 60 + 5 = 485. "-1:30" does read as numbers
// and fails only in the range check, and "24:99" reports the hour because it is checked first.
TEST(KTTime, ParseTable)
{
    const ParseCase cases[] = {
        {"08:00", Outcome::ok, 480, "08:00"},
        {"8:5", Outcome::ok, 485, "08:05"},
        {"23:59", Outcome::ok, 1439, "23:59"},
        {"0:0", Outcome::ok, 0, "00:00"},
        {"08:00:00", Outcome::formatError, 0, "Invalid time format. Expected HH:mm, got \"08:00:00\""},
        {"0800", Outcome::formatError, 0, "Invalid time format. Expected HH:mm, got \"0800\""},
        {"", Outcome::formatError, 0, "Invalid time format. Expected HH:mm, got \"\""},
        {"ab:00", Outcome::formatError, 0,
            "Invalid time format. Expected HH:mm, got \"ab:00\": Invalid decimal number \"ab\""},
        {"8:", Outcome::formatError, 0, "Invalid time format. Expected HH:mm, got \"8:\": Invalid decimal number \"\""},
        {"99999999999:00", Outcome::formatError, 0,
            "Invalid time format. Expected HH:mm, got \"99999999999:00\": Invalid decimal number \"99999999999\""},
        {"12:75", Outcome::argumentError, 0, "Minute must be 0-59, got 75"},
        {"24:99", Outcome::argumentError, 0, "Hour must be 0-23, got 24"},
        {"-1:30", Outcome::argumentError, 0, "Hour must be 0-23, got -1"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [outcome, printed] = parseOutcome(QString::fromUtf8(c.text));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(printed, QString::fromUtf8(c.printed));
        if (c.outcome == Outcome::ok) {
            // The helper returns only text, so the minutes need a second parse. Rows that expect
            // an error are left out, since parsing them again would throw.
            EXPECT_EQ(KTTime::parse(QString::fromUtf8(c.text)).minutes(), c.minutes);
        }
    }
}

// Whole days are added or removed until the value lies within one day: -1 becomes 1439, 1500
// becomes 60, and 2880, exactly two days, becomes 0.
TEST(KTTime, FromMinutesWrapsIntoOneDay)
{
    const std::pair<int, int> cases[] = {{-1, 1439}, {-10, 1430}, {1440, 0}, {2880, 0}, {1500, 60}, {785, 785}};
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(KTTime::fromMinutes(given).getDayMinute(), expected);
    }
    EXPECT_EQ(KTTime::fromMinutes(-1).toString(), "23:59");
    EXPECT_EQ(KTTime::fromMinutes(785).toString(), "13:05");
}

// With 24 and 99 both parts are out of range, and the message must name the hour.
TEST(KTTime, FromHoursMinutesChecksTheHourFirst)
{
    const struct {
        int hour, minute;
        const char* message;
    } failures[] = {
        {24, 0, "Hour must be 0-23, got 24"},
        {24, 99, "Hour must be 0-23, got 24"},
        {-1, 0, "Hour must be 0-23, got -1"},
        {5, 60, "Minute must be 0-59, got 60"},
        {5, -1, "Minute must be 0-59, got -1"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        try {
            KTTime::fromHoursMinutes(f.hour, f.minute);
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(f.message));
        }
    }
    const KTTime time = KTTime::fromHoursMinutes(23, 59);
    EXPECT_EQ(time.minutes(), 1439);
    EXPECT_EQ(time.getHour(), 23);
}

TEST(KTTime, JsonOrderAndEquality)
{
    const KTTime time = KTTime::fromMinutes(65);
    EXPECT_EQ(time.toJson().dump(), R"({"minutes":65})");
    EXPECT_EQ(time.toString(), "01:05");
    EXPECT_EQ(time, KTTime::parse("1:05"));
    EXPECT_LT(time, KTTime::fromMinutes(66));
    EXPECT_EQ(time.compareTo(KTTime::fromMinutes(66)), -1);
    EXPECT_EQ(time.compareTo(KTTime::fromMinutes(65)), 0);
    EXPECT_EQ(KTTime::fromMinutes(66).compareTo(time), 1);
    // 65 + 1440 wraps to minute 65, so both are the same time and must share a hash.
    EXPECT_EQ(qHash(time), qHash(KTTime::fromMinutes(65 + 1440)));
}

// Absent keys fall back to day -1, start 0 and length 0, which is an unscheduled interval. Present
// values are not converted: a string, a fraction or a document that is no object is a type error,
// and 5,000,000,000 is an integer too large for the field, hence a range error.
TEST(KTInterval, ReadsDefaultsAndRejectsWrongKinds)
{
    const KTInterval empty = KTInterval::fromJson(Json::object());
    EXPECT_EQ(empty.getDay(), -1);
    EXPECT_EQ(empty.getStartMinutes(), 0);
    EXPECT_EQ(empty.getDurationMinutes(), 0);
    EXPECT_FALSE(empty.isScheduled());
    EXPECT_EQ(empty.format(), "Unscheduled");

    const KTInterval read = KTInterval::fromJson(Json{{"day", 2}, {"startMinutes", 480}, {"durationMinutes", 45}});
    EXPECT_EQ(read, KTInterval(2, 480, 45));
    EXPECT_EQ(read.toJson().dump(), R"({"day":2,"startMinutes":480,"durationMinutes":45})");

    EXPECT_THROW(KTInterval::fromJson(Json{{"day", "1"}}), kt::TypeError);
    EXPECT_THROW(KTInterval::fromJson(Json{{"startMinutes", 3.5}}), kt::TypeError);
    EXPECT_THROW(KTInterval::fromJson(Json(5)), kt::TypeError);
    EXPECT_THROW(KTInterval::fromJson(Json{{"durationMinutes", 5'000'000'000LL}}), kt::RangeError);
}

// The printed end keeps counting past midnight: 1380 + 120 = 1500 prints as 25:00.
TEST(KTInterval, FormatAndEnds)
{
    const struct {
        KTInterval interval;
        const char* text;
    } cases[] = {
        {KTInterval(0, 480, 60), "Day 0: 08:00-09:00"},
        {KTInterval(2, 1380, 120), "Day 2: 23:00-25:00"},
        {KTInterval(1, 485, 50), "Day 1: 08:05-08:55"},
        {KTInterval(-1, 480, 60), "Unscheduled"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.interval.format(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.interval.toString(), c.interval.format());
    }
    // For an end at exactly 1440 the two ways of asking differ: getEnd gives a time of day and
    // wraps to 00:00, while getEndHour stays at 24.
    const KTInterval late(0, 1380, 60);
    EXPECT_EQ(late.getEnd().toString(), "00:00");
    EXPECT_EQ(late.getEndHour(), 24);
    EXPECT_EQ(late.getEndMinute(), 0);
    EXPECT_EQ(late.getStart().toString(), "23:00");
}

// An interval includes its start minute but not its end. 480 + 60 ends at 540, so a start of 540
// only touches it, while 539 shares one minute. Unscheduled intervals do not collide, even with
// identical values.
TEST(KTInterval, CollisionIsHalfOpen)
{
    const struct {
        KTInterval a, b;
        bool collide;
    } cases[] = {
        {KTInterval(0, 480, 60), KTInterval(0, 540, 60), false},  // touching
        {KTInterval(0, 540, 60), KTInterval(0, 480, 60), false},  // touching, other order
        {KTInterval(0, 480, 60), KTInterval(0, 539, 31), true},
        {KTInterval(0, 480, 120), KTInterval(0, 500, 10), true},  // contained
        {KTInterval(0, 480, 60), KTInterval(1, 480, 60), false},  // other day
        {KTInterval(-1, 480, 60), KTInterval(-1, 480, 60), false},  // unscheduled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a.format() + " / " + c.b.format()).toStdString());
        EXPECT_EQ(c.a.isCollidingWith(c.b), c.collide);
        // The collision test has to give the same answer from either side.
        EXPECT_EQ(c.b.isCollidingWith(c.a), c.collide);
    }
}

// Setting the length to the 60 it already has still notifies, so three setter calls give three
// notifications. Listeners belong to one object: a copy takes the values but starts without
// listeners, and changing it must not reach those of the original.
TEST(KTInterval, SettersNotifyEveryTimeAndCopiesDropListeners)
{
    KTInterval interval(0, 480, 60);
    int notifications = 0;
    interval.addListener([&] { ++notifications; });
    interval.setDurationMinutes(60);
    interval.setStartMinutes(490);
    interval.setDay(3);
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(interval, KTInterval(3, 490, 60));

    KTInterval copy(interval);
    EXPECT_EQ(copy, interval);
    EXPECT_EQ(copy.listenerCount(), 0u);
    copy.setDay(4);
    EXPECT_EQ(notifications, 3);
    // Equality and hash depend on the values alone; the listener on `interval` plays no part.
    EXPECT_EQ(qHash(interval), qHash(KTInterval(3, 490, 60)));
}
