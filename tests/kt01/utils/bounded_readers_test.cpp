// Hostile numbers from a document: every one is refused with a clear range or format error
// before it can overflow an id, a duration or a day index.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/time_preference.h"
#include "kt01/time/time_limits.h"
#include "kt01/utils/id_generator.h"
#include "kt01/utils/json.h"

using namespace kt;

namespace {

// "range: <message>", "format: <message>", "other: <message>" or "none".
std::string outcomeOf(const std::function<void()>& read)
{
    // Handlers are tried in order, so the general one has to come last or it could catch the
    // specific errors and hide their kind.
    try {
        read();
    } catch (const RangeError& error) {
        return "range: " + error.message().toStdString();
    } catch (const FormatException& error) {
        return "format: " + error.message().toStdString();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "none";
}

// Numbers read from text can exceed qint64: 18446744073709551615 arrives as an unsigned value,
// which a Json built from a qint64 could not show.
Json parsed(const char* text)
{
    return json::parse(QByteArray(text));
}

}  // namespace

TEST(BoundedReaders, HostileNumbersGiveClearRangeOrFormatErrors)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // The reads are stored as functions and run only in the loop further down, after the counters
    // have been recorded. Two kinds of value matter most here. 4294967297 is 2^32 + 1 and would
    // become day 1, a valid day, if it were cut to 32 bits before the check. 9223372036854775808
    // is one more than the largest qint64 and would turn negative in a plain conversion.
    const struct {
        const char* label;
        std::function<void()> read;
        // The whole text is compared, including the kind of error and the allowed range, so
        // changing a limit or the wording of a message means changing the table as well.
        const char* expected;
    } cases[] = {
        {"id INT64_MAX",
            [&] {
                // Ids are limited to 2^53 = 9007199254740992 in either direction, the range in
                // which a double still holds every whole number exactly. The case of 2^53 + 1
                // below is the first value outside it.
                Professor::fromJson(Json{{"id", max}});
            },
            "range: \"id\" out of range: 9223372036854775807 (must be -9007199254740992..9007199254740992)"},
        {"id INT64_MIN",
            [&] {
                Professor::fromJson(Json{{"id", min}});
            },
            "range: \"id\" out of range: -9223372036854775808 (must be -9007199254740992..9007199254740992)"},
        {"id 2^53+1", [] { Professor::fromJson(parsed(R"({"id": 9007199254740993})")); },
            "range: \"id\" out of range: 9007199254740993 (must be -9007199254740992..9007199254740992)"},
        {"id 2^64-1", [] { Professor::fromJson(parsed(R"({"id": 18446744073709551615})")); },
            "range: \"id\" out of range: 18446744073709551615 (must be -9007199254740992..9007199254740992)"},
        {"counter INT64_MAX",
            [&] {
                // Unlike an id, a counter may not be negative, so its range starts at 0.
                IDGenerator::instance().loadFromJson(Json{{"nextSessionId", max}});
            },
            "range: \"nextSessionId\" out of range: 9223372036854775807 (must be 0..9007199254740992)"},
        {"registered id INT64_MAX", [&] { IDGenerator::instance().registerId(IdKind::course, max); },
            "range: nextCourseId id out of range: 9223372036854775807 (must be -9007199254740992..9007199254740992)"},
        {"time value INT64_MIN", [&] { time_limits::toBoundedInt(min, QStringLiteral("start")); },
            "range: start out of range: -9223372036854775808"},
        {"session length 1e8", [] { SimpleLectureSession().fromJson(parsed(R"({"length": 100000000})")); },
            "range: \"length\" out of range: 100000000 (must be 0..1440)"},
        {"session day 2^32+1", [] { SimpleLectureSession().fromJson(parsed(R"({"day": 4294967297})")); },
            "range: \"day\" out of range: 4294967297 (must be -1..63)"},
        {"preference day 2^32+1", [] { TimePreference::fromJson(parsed(R"({"day": 4294967297, "hour": 1})")); },
            "range: \"day\" out of range: 4294967297 (must be 0..63)"},
        {"setting 2^63", [] { School::fromJson(parsed(R"({"workingDays": 9223372036854775808})")); },
            "range: \"workingDays\" out of range: 9223372036854775808 (must be "
            "-9223372036854775808..9223372036854775807)"},
        {"course lecture id 2^63",
            [] { Course::fromJson(parsed(R"({"id": 1, "courseLectures": [{"id": 9223372036854775808}]})")); },
            "range: \"id\" out of range: 9223372036854775808 (must be -9007199254740992..9007199254740992)"},
        {"number 1e400", [] { parsed(R"({"id": 1e400})"); },
            "format: Invalid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
    };
    // The generator is a single shared instance, so its counters are recorded before any case
    // runs. The lambda is called on the spot, which lets the array be const.
    const std::array<qint64, IDGenerator::kKindCount> before = [] {
        std::array<qint64, IDGenerator::kKindCount> counters{};
        for (std::size_t i = 0; i < counters.size(); ++i)
            counters[i] = IDGenerator::instance().peek(static_cast<IdKind>(i));
        return counters;
    }();
    for (const auto& c : cases)
        EXPECT_EQ(outcomeOf(c.read), c.expected) << c.label;
    // A refused id must not have moved the counter of any kind. Had a huge one been registered
    // before its check, later ids would continue from there.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(IDGenerator::instance().peek(static_cast<IdKind>(i)), before[i]) << "counter " << i << " moved";
}

TEST(BoundedReaders, ValuesAtTheBoundsAreRead)
{
    const Json record{{"id", json::kMaxId}, {"low", -json::kMaxId}};
    // Both limits are inclusive, so the largest id and its negative are read back unchanged.
    EXPECT_EQ(json::readId(record, "id"), json::kMaxId);
    EXPECT_EQ(json::readId(record, "low"), -json::kMaxId);
    // The key is absent, so the fallback 4 is returned.
    EXPECT_EQ(json::readBoundedInt(record, "missing", 0, 5, 4), 4);
    // A fraction is refused rather than cut to 3, although 3.5 lies within 0..5. The error is
    // about the type, so it is neither a range nor a format error and gets the prefix for others.
    EXPECT_EQ(outcomeOf([&] {
        json::readBoundedInt(Json{{"n", 3.5}}, "n", 0, 5, 0);
    }),
        "other: type 'double' is not a subtype of type 'int' of 'n'");
}
