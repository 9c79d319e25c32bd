/*
 * Exercises TimeCollection as a week of days, each with its slots and a parallel row of slot
 * types. Collections are made by constructor plus initialize, or by fromJson and the
 * makeCollection helper when a test needs exact slots. Times are plain minutes of the day, so 480
 * is 08:00. The reader tests follow one path: start time, intervals, slot types, repair of empty
 * days, then a final validation that may refuse the result. Error messages and console lines are
 * compared as exact text, so rewording either one breaks tests here.
 */
#include <gtest/gtest.h>

#include <optional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/time/time_collection.h"
#include "support/console_capture.h"
#include "time_test_support.h"

using namespace kt;
using kt::test::ConsoleCapture;
using kt::test::DaySpec;
using kt::test::makeCollection;
using kt::test::slotsOf;

namespace {

// Returns the message so that a test can compare it as a value. A call that does not throw yields
// a marker text instead, which fails the comparison with a readable difference. Exceptions of
// other types are not caught and fail the test themselves.
QString argumentErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ArgumentError& error) {
        return error.message();
    }
    return QStringLiteral("<no ArgumentError>");
}

// Takes the object by value and returns the changed copy, so a case table can build a variation
// inside one initializer without touching its source.
Json withKey(Json json, const char* key, const Json& value)
{
    json[key] = value;
    return json;
}

// A nine-slot 08:00-17:00 day, the shape given to empty days of a loaded collection.
DaySpec repairDay()
{
    DaySpec day;
    // The last pass has k = 8: it starts at 480 + 480 = 960 (16:00) and lasts 60 minutes, which
    // gives the 17:00 end.
    for (int k = 0; k < 9; ++k)
        day.emplace_back(480 + 60 * k, 60);
    return day;
}

}  // namespace

TEST(TimeCollection, ConstructorAndDefaults)
{
    const TimeCollection unnamed;
    // The fallback text belongs to getName alone; name() keeps reporting the stored empty string.
    EXPECT_EQ(unnamed.getName(), "No name");
    EXPECT_EQ(unnamed.name(), "");
    EXPECT_EQ(unnamed.className(), "TimeCollection");
    EXPECT_EQ(unnamed.getDays(), 0);
    EXPECT_EQ(unnamed.getSlotDuration(), 60);
    EXPECT_TRUE(unnamed.isAllEqual());
    EXPECT_EQ(unnamed.getMorningStart().toString(), "08:00");

    const TimeCollection named(QStringLiteral("Week"));
    EXPECT_EQ(named.getName(), "Week");
    EXPECT_EQ(named.toString(), "TimeCollection: Week (ID: 0)");
}

TEST(TimeCollection, EmptyCollectionQueries)
{
    const TimeCollection collection;
    // With no slots to measure, the end of day and the average duration come from fallback values
    // rather than from an error.
    EXPECT_EQ(collection.getAfternoonEnd().toString(), "20:00");
    EXPECT_EQ(collection.getAverageSlotDuration(), 60);
    EXPECT_FALSE(collection.isValid());
    EXPECT_EQ(collection.validate(), QStringList({"TimeCollection has 0 days"}));
    EXPECT_EQ(collection.getWeekTotalSlots(), 0);
    EXPECT_TRUE(collection.getTimeSlotsForDay(0).empty());
    // The upper bound in the message is the day count minus one. With zero days that is -1, hence
    // the doubled hyphen: "0-" followed by "-1".
    EXPECT_EQ(argumentErrorOf([&] { collection.getInterval(0, 0); }), "Invalid day: 0 (must be 0--1)");
}

TEST(TimeCollection, InitializeUsesStartAndSlotDuration)
{
    // The start is 7 * 60 + 30 = 450 and slots follow each other without gaps: slot 0 is 450-500
    // (07:30-08:20), slot 1 is 500-550, and slot 7 ends at 450 + 400 = 850 (14:10). The single day
    // read here is replaced by the five that initialize creates.
    auto collection =
        TimeCollection::fromJson(Json{{"startHour", 7}, {"startMinute", 30}, {"slotDuration", 50}, {"days", 1}});
    int notifications = 0;
    collection->addListener([&] { ++notifications; });
    collection->initialize(5);
    // Listeners hear about the whole initialization once, not once per day.
    EXPECT_EQ(notifications, 1);
    ASSERT_EQ(collection->getDays(), 5);
    for (int day = 0; day < 5; ++day) {
        ASSERT_EQ(collection->getNumSlots(day), 8);
        EXPECT_EQ(collection->getInterval(day, 0).format(), QStringLiteral("Day %1: 07:30-08:20").arg(day));
        EXPECT_EQ(collection->getInterval(day, 1).format(), QStringLiteral("Day %1: 08:20-09:10").arg(day));
        EXPECT_EQ(collection->getInterval(day, 7).getEndMinutes(), 450 + 8 * 50);
        EXPECT_EQ(collection->getSlotTypesForDay(day), std::vector<int>(8, 0));
    }
    // A refused count leaves the existing days in place, which the last check confirms: both calls
    // throw and the collection still has its five days.
    EXPECT_THROW(collection->initialize(65), RangeError);
    EXPECT_THROW(collection->initialize(-1), RangeError);
    EXPECT_EQ(collection->getDays(), 5);
}

TEST(TimeCollection, PositionQueries)
{
    // The second argument holds the slot types, row by row in step with the slots: day 0 has types
    // 0 and 1, day 1 has type 2. The queries below depend on these three differing types.
    auto collection = makeCollection({{{480, 45}, {525, 50}}, {{600, 60}}}, {{0, 1}, {2}});
    // A day outside the range simply has zero slots here, whereas getInterval, getSlotType and
    // validateDaySlot raise an ArgumentError for a bad position.
    EXPECT_EQ(collection->getNumSlots(-1), 0);
    EXPECT_EQ(collection->getNumSlots(2), 0);
    EXPECT_EQ(collection->getNumSlots(0), 2);
    EXPECT_EQ(argumentErrorOf([&] { collection->getInterval(2, 0); }), "Invalid day: 2 (must be 0-1)");
    EXPECT_EQ(argumentErrorOf([&] { collection->getInterval(0, 2); }), "Invalid slot: 2 (must be 0-1)");
    EXPECT_EQ(argumentErrorOf([&] { collection->getSlotType(1, -1); }), "Invalid slot: -1 (must be 0-0)");
    EXPECT_EQ(argumentErrorOf([&] { collection->validateDaySlot(-1, 0); }), "Invalid day: -1 (must be 0-1)");
    EXPECT_EQ(collection->getSlotType(1, 0), 2);

    EXPECT_TRUE(collection->isBreakSlotAt(0, 1));
    // The pairs mix slots of types 0 and 2 with positions outside the collection. Type 2 is not a
    // break, and a bad day or slot answers false instead of throwing.
    const std::pair<int, int> notBreaks[] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 2}, {2, 0}};
    for (const auto& [day, slot] : notBreaks)
        EXPECT_FALSE(collection->isBreakSlotAt(day, slot)) << day << "," << slot;

    EXPECT_EQ(collection->getAverageSlotDuration(), 52);  // 155 / 3 = 51.67
    EXPECT_EQ(collection->getWeekTotalSlots(), 3);
    EXPECT_EQ(collection->getWeeklyStayMinutes(), 45);  // only the class slot
    // Day 0 ends at 525 + 50 = 575 (09:35) and day 1 at 600 + 60 = 660 (11:00), so the end must
    // not be taken from the first day alone.
    EXPECT_EQ(collection->getAfternoonEnd().toString(), "11:00");
    EXPECT_EQ(collection->getMorningStart().toString(), "08:00");
    EXPECT_EQ(collection->workingDays(), std::vector<bool>({true, true}));
    // The matrix has one row per day and one cell per slot, so rows may differ in length. Cells
    // start as the default value of the element type: 0 for int, and no value for an optional.
    EXPECT_EQ(collection->getWorkingMatrix<int>(), (std::vector<std::vector<int>>{{0, 0}, {0}}));
    EXPECT_EQ(collection->getWorkingMatrix<std::optional<int>>()[0][1], std::nullopt);
}

TEST(TimeCollection, AverageRoundsHalfAwayFromZero)
{
    // Both sums are odd, 95 and 91, so halving them leaves exactly .5. Plain integer division
    // would give 47 and 45 and fail both checks.
    EXPECT_EQ(makeCollection({{{480, 45}, {525, 50}}})->getAverageSlotDuration(), 48);  // 47.5
    EXPECT_EQ(makeCollection({{{480, 45}, {525, 46}}})->getAverageSlotDuration(), 46);  // 45.5
}

TEST(TimeCollection, SlotContainingMinute)
{
    // The slots cover 480-540, 540-600 and 620-660. The first two touch and the third follows a
    // 20-minute gap, so one day offers a shared boundary, a hole and both outer edges.
    auto collection = makeCollection({{{480, 60}, {540, 60}, {620, 40}}});
    const struct {
        int day, minute;
        std::optional<int> slot;
    } cases[] = {
        {0, 479, std::nullopt},
        {0, 480, 0},
        {0, 539, 0},
        {0, 540, 1},  // an end minute belongs to the next slot
        {0, 600, std::nullopt},  // the gap 10:00-10:20
        {0, 659, 2},
        {0, 660, std::nullopt},
        {1, 480, std::nullopt},
        {-1, 480, std::nullopt},
    };
    // The second argument is a minute of the day, despite the method's name: 480 finds the slot
    // that begins at 08:00. Unknown days give no slot rather than an error.
    for (const auto& c : cases)
        EXPECT_EQ(collection->getSlotContainingHour(c.day, c.minute), c.slot) << c.day << " " << c.minute;
}

TEST(TimeCollection, ValidateNamesEmptyDays)
{
    TimeCollection collection;
    collection.initialize(3);
    // Setting the slot count to zero empties a day but keeps it in the week, which is how these
    // tests reach an invalid state. Validation then reports each such day separately instead of
    // stopping at the first.
    collection.setNumSlots(1, 0);
    collection.setNumSlots(2, 0);
    EXPECT_EQ(collection.validate(), QStringList({"Day 1 has 0 slots", "Day 2 has 0 slots"}));
    EXPECT_FALSE(collection.isValid());
}

TEST(TimeCollection, RepairFillsEmptyDaysAndRebuildsTypeRows)
{
    TimeCollection empty;
    // The result tells whether anything was changed. A collection without days is given a full
    // week of seven, while the one below keeps its two days and has just the empty one filled.
    EXPECT_TRUE(empty.repair());
    EXPECT_EQ(empty.getDays(), 7);
    EXPECT_TRUE(empty.isValid());

    TimeCollection collection;
    collection.initialize(2);
    collection.setNumSlots(1, 0);
    int notifications = 0;
    // Registered after the setup calls, so the counter sees nothing but repair. It stays at 0
    // because repair changes the slots without notifying; a caller with a display to refresh
    // cannot rely on the listener here.
    collection.addListener([&] { ++notifications; });
    EXPECT_TRUE(collection.repair());
    EXPECT_EQ(slotsOf(collection, 1), repairDay());
    // The type row has to grow along with the slots, from zero to nine entries, because validation
    // compares the two lengths.
    EXPECT_EQ(collection.getSlotTypesForDay(1), std::vector<int>(9, 0));
    EXPECT_TRUE(collection.isValid());
    EXPECT_FALSE(collection.repair());
    EXPECT_EQ(notifications, 0);
}

TEST(TimeCollection, WriteThenReadKeepsEverything)
{
    auto original = makeCollection({{{465, 45}, {510, 45}}, {{465, 90}}}, {{0, 2}, {1}});
    original->setName(QStringLiteral("Winter"));
    original->setStartMinute(45);
    original->setStartHour(7);
    original->setAllEqual(false);
    const Json written = original->toJson();
    // The names are compared as a sequence, so this fixes the order in which toJson writes the
    // keys as well as their presence. Adding or moving a key means changing this list.
    const std::vector<std::string> keys = {"id", "name", "slotDuration", "allEqual", "startHour", "startMinute", "days",
        "intervals", "slotTypes", "masterID"};
    std::vector<std::string> writtenKeys;
    for (const auto& item : written.items())
        writtenKeys.push_back(item.key());
    EXPECT_EQ(writtenKeys, keys);
    // The key is written with a null value rather than left out.
    EXPECT_TRUE(written["masterID"].is_null());
    EXPECT_EQ(written["days"], 2);

    ConsoleCapture console;
    const auto read = TimeCollection::fromJson(written);
    // Comparing the second output with the first covers every written field at once, including the
    // slots and types that have no check of their own below.
    EXPECT_EQ(read->toJson(), written);
    EXPECT_EQ(read->getName(), "Winter");
    EXPECT_EQ(read->getMorningStart().toString(), "07:45");
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST(TimeCollection, ReaderStartTimeFallbacks)
{
    // Without this key the reader has to find the start by itself. The first case then gets 465 =
    // 7 * 60 + 45, that is 07:45.
    const auto withoutStartHour = [](Json json) {
        json.erase("startHour");
        return json;
    };
    const auto oneSlot = [](const Json& slot) {
        return Json{{"intervals", Json::array({Json::array({slot})})}, {"slotTypes", Json::array({Json::array({0})})}};
    };
    const struct {
        const char* label;
        Json json;
        int hour, minute;
    } cases[] = {
        {"from the first slot", withoutStartHour(kt::test::collectionJson({{{465, 60}}})), 7, 45},
        {"explicit start wins", withKey(kt::test::collectionJson({{{465, 60}}}), "startHour", 9), 9, 0},
        {"first day empty",
            Json{{"intervals", Json::array({Json::array(), Json::array({Json{{"startMinutes", 300}}})})}}, 8, 0},
        {"startMinutes missing", oneSlot(Json{{"day", 0}}), 8, 0},
        {"no intervals", Json{{"days", 2}}, 8, 0},
    };
    // An explicit hour of 9 gives 09:00 and takes no minutes from the 07:45 slot. With an empty
    // first day the reader does not move on to the second day's 300 (05:00), but falls back to
    // 08:00, as it does when the first slot lacks startMinutes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConsoleCapture console;
        const auto collection = TimeCollection::fromJson(c.json);
        EXPECT_EQ(collection->getStartHour(), c.hour);
        EXPECT_EQ(collection->getStartMinute(), c.minute);
    }
}

TEST(TimeCollection, ReaderRefusesAStartOutsideTheDay)
{
    // 1500 minutes would be 25:00. The value matters because startHour is removed, which forces
    // the reader to derive the start from this slot; the -5 further down tests the lower bound the
    // same way.
    Json json = kt::test::collectionJson({{{1500, 60}}});
    json.erase("startHour");
    try {
        TimeCollection::fromJson(json);
        FAIL() << "no error";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.message(),
            "TimeCollection 1: the first slot starts at 1500 minutes, outside the day (0-1439), "
            "so it gives no start time");
    }
    json["intervals"][0][0]["startMinutes"] = -5;
    EXPECT_THROW(TimeCollection::fromJson(json), FormatException);
}

TEST(TimeCollection, ReaderRepairsEmptyDaysWithTwoWarnings)
{
    ConsoleCapture console;
    // Just the middle day is empty. The reader fills it in place and so accepts the data, which
    // would otherwise fail validation, but it reports the change on the console.
    const auto collection = kt::test::makeCollection({{{480, 60}}, {}, {{480, 60}}});
    EXPECT_EQ(slotsOf(*collection, 1), repairDay());
    EXPECT_EQ(collection->getSlotTypesForDay(1), std::vector<int>(9, 0));
    // The generated slots carry the index of the day they were put in, not 0.
    EXPECT_EQ(collection->getInterval(1, 0).getDay(), 1);
    EXPECT_EQ(console.lines(),
        QStringList({"WARNING: TimeCollection 1: Day 1 has 0 slots, will initialize with defaults",
            "WARNING: TimeCollection 1: Repaired 3 days with default slots"}));
}

TEST(TimeCollection, ReaderRefusesMalformedIntervals)
{
    // The faults sit one level deeper each time: the day, the slot, then a field of the slot. Each
    // one must come out as a FormatException that keeps the inner cause in its text.
    const struct {
        const char* label;
        Json intervals;
        const char* cause;
    } cases[] = {
        {"a text where a day belongs", Json::array({"Monday"}),
            "type 'String' is not a subtype of type 'List' of 'intervals day'"},
        {"a number where a slot belongs", Json::array({Json::array({5})}),
            "type 'int' is not a subtype of type 'Map' of 'KTInterval'"},
        {"a text in a slot field", Json::array({Json::array({Json{{"startMinutes", "8"}}})}),
            "type 'String' is not a subtype of type 'int' of 'startMinutes'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConsoleCapture console;
        try {
            // The start hour is given, so no start has to be derived from the malformed first slot
            // and the error comes from loading the intervals.
            TimeCollection::fromJson(Json{{"id", 4}, {"startHour", 8}, {"intervals", c.intervals},
                {"slotTypes", Json::array({Json::array({1})})}});
            ADD_FAILURE() << "read";
        } catch (const FormatException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("TimeCollection 4: Failed to load intervals: %1").arg(c.cause));
        }
        EXPECT_TRUE(console.lines().isEmpty());
    }
}

TEST(TimeCollection, ReaderRaisesForWrongKindsAndInvalidResults)
{
    // A wrong kind at these places surfaces as a plain TypeError. That includes "intervals"
    // itself, while wrong kinds inside that array are wrapped in a FormatException, as the
    // previous test shows.
    const struct {
        const char* label;
        Json json;
    } typeErrors[] = {
        {"intervals not an array", Json{{"intervals", "x"}}},
        {"slotTypes not an array", Json{{"days", 1}, {"slotTypes", 3}}},
        {"slot type not an integer", withKey(Json{{"days", 1}}, "slotTypes", Json::array({Json::array({"0"})}))},
        {"id as text", Json{{"id", "1"}}},
        {"days as text", Json{{"days", "5"}}},
        {"allEqual as number", Json{{"allEqual", 1}}},
        {"not an object", Json::array()},
    };
    for (const auto& c : typeErrors) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(TimeCollection::fromJson(c.json), TypeError);
    }

    // These inputs have the right kinds but contradict themselves. In the first, one type row
    // faces two days, and that row has one entry for two slots, so validation lists both findings,
    // joined by a comma.
    const struct {
        const char* label;
        Json json;
        const char* validation;
    } invalid[] = {
        {"mismatched slot types",
            Json{{"id", 1}, {"intervals", kt::test::collectionJson({{{480, 60}, {540, 60}}, {{480, 60}}})["intervals"]},
                {"slotTypes", Json::array({Json::array({0})})}},
            "slotTypes length (1) != intervals length (2), Day 0: slotTypes length (1) != intervals length (2)"},
        {"missing slot types",
            Json{{"id", 1},
                {"intervals",
                    Json::array({Json::array({Json{{"day", 0}, {"startMinutes", 480}, {"durationMinutes", 60}}})})}},
            "slotTypes length (0) != intervals length (1)"},
        {"empty intervals array", Json{{"id", 1}, {"intervals", Json::array()}}, "TimeCollection has 0 days"},
        {"zero days", Json{{"id", 1}, {"days", 0}}, "TimeCollection has 0 days"},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.label);
        ConsoleCapture console;
        try {
            TimeCollection::fromJson(c.json);
            ADD_FAILURE() << "no error";
        } catch (const StateError& error) {
            // The exception carries just the id and a general sentence. The individual findings go
            // to the console line checked below, so both outputs are needed to diagnose a bad
            // record.
            EXPECT_EQ(error.message(), "TimeCollection 1 is invalid after deserialization");
        }
        EXPECT_EQ(console.lines(),
            QStringList({QStringLiteral("error: TimeCollection 1: Validation failed after loading: %1")
                             .arg(QString::fromUtf8(c.validation))}));
    }
}

TEST(TimeCollection, ReaderWithoutIntervalsUsesDaysAndSlotTypes)
{
    // With no intervals given, the reader generates the slots from the day count. Each type row
    // has eight entries, so each generated day must have eight slots too; otherwise loading would
    // end in the StateError of the previous test.
    const auto collection = TimeCollection::fromJson(Json{{"name", ""}, {"days", 2},
        {"slotTypes", Json::array({Json::array({0, 1, 0, 0, 2, 0, 0, 0}), Json::array({0, 0, 0, 0, 0, 0, 0, 1})})}});
    // An empty name that is present is kept as it is, while a missing one becomes "No name", as
    // the defaults below show.
    EXPECT_EQ(collection->getName(), "");
    EXPECT_EQ(collection->getDays(), 2);
    EXPECT_EQ(collection->getSlotType(0, 4), 2);
    EXPECT_TRUE(collection->isBreakSlotAt(1, 7));

    const auto defaults = TimeCollection::fromJson(Json::object());
    EXPECT_EQ(defaults->getName(), "No name");
    EXPECT_EQ(defaults->getDays(), 7);
}

TEST(TimeCollection, ReaderBoundsDaysAndSlots)
{
    // Each of the 65 days has a valid slot, so the day count, one above the accepted 64, is the
    // reason for the refusal.
    Json tooManyDays = Json{{"intervals", Json::array()}};
    for (int day = 0; day < 65; ++day)
        tooManyDays["intervals"].push_back(Json::array({KTInterval(day, 480, 60).toJson()}));
    EXPECT_THROW(TimeCollection::fromJson(tooManyDays), FormatException);

    Json tooManySlots = kt::test::collectionJson({{}});
    // Five-minute slots fill 24 hours with 1440 / 5 = 288, so 289 is one too many; the last would
    // start at minute 1440.
    for (int slot = 0; slot < 289; ++slot)
        tooManySlots["intervals"][0].push_back(KTInterval(0, slot * 5, 5).toJson());
    EXPECT_THROW(TimeCollection::fromJson(tooManySlots), FormatException);

    Json longTypeRow = Json{{"days", 1}, {"slotTypes", Json::array({Json(std::vector<int>(289, 0))})}};
    EXPECT_THROW(TimeCollection::fromJson(longTypeRow), FormatException);
    EXPECT_THROW(TimeCollection::fromJson(Json{{"days", 65}}), FormatException);
    // The reader reports a bad day count as a FormatException, whereas initialize raises a
    // RangeError for the same value.
    EXPECT_THROW(TimeCollection::fromJson(Json{{"days", -1}}), FormatException);
    // Nine billion does not fit a 32-bit int, whose maximum is 2,147,483,647. The reader must
    // raise an error rather than cut the number down to some other duration.
    EXPECT_THROW(TimeCollection::fromJson(Json{{"slotDuration", 9'000'000'000LL}}), RangeError);

    // The limits themselves are accepted.
    Json largest = Json{{"days", 64}};
    EXPECT_EQ(TimeCollection::fromJson(largest)->getDays(), 64);
}

TEST(TimeCollection, MasterEndComesFromTheOwnersFirstCollection)
{
    auto master = makeCollection({{{480, 60}, {540, 300}}, {{480, 60}}});  // latest end 14:00
    auto other = makeCollection({{{480, 60}}, {{480, 60}}});
    EXPECT_EQ(other->getMasterEnd(), std::nullopt);  // no owner

    // The owner receives a plain pointer to the collection it presents as the master; the
    // unique_ptr above keeps the ownership.
    kt::test::FakeOwner owner(master.get());
    other->setSchool(&owner);
    master->setSchool(&owner);
    // 540 + 300 = 840, the master's latest end. The asking collection's own slots end at 540 and
    // play no part.
    EXPECT_EQ(other->getMasterEnd(), 840);
    EXPECT_EQ(master->getMasterEnd(), std::nullopt);  // the master itself

    // An owner without a master gives the same answer as having no owner at all.
    kt::test::FakeOwner noMaster(nullptr);
    other->setSchool(&noMaster);
    EXPECT_EQ(other->getMasterEnd(), std::nullopt);
}
