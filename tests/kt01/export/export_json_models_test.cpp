/*
 * Fixes the exact JSON text that the export's data records turn into. Each test fills a record by
 * hand, calls toJson and compares the compact dump, so the order of keys counts as well as their
 * values. The tests also separate two ways of writing a missing value: some keys are left out,
 * others stay with null. No school is built, and the tests share no state.
 */
#include "kt01/export/export_json_models.h"

#include <gtest/gtest.h>

namespace kt::test {
namespace {

// An unset optional field must leave its key out altogether, not write null. Accented letters are
// expected as they are, not as escape sequences.
TEST(ExportJsonModels, SessionWritesItsOptionalKeysOnlyWithAValue)
{
    // The duration is not set here, yet the expected text has "duration":1, so this also fixes the
    // field's default.
    SessionData bare;
    bare.backgroundColor = QStringLiteral("#E3F2FD");
    bare.fontColor = QStringLiteral("#000000");
    bare.timeSlot = 2;
    bare.dayOfWeek = 4;
    EXPECT_EQ(bare.toJson().dump(),
        R"({"backgroundColor":"#E3F2FD","fontColor":"#000000","timeSlot":2,"dayOfWeek":4,"duration":1})");

    // Starts as a copy, so the first five keys must come out just as before and the optional ones
    // must follow them.
    SessionData full = bare;
    full.lectureName = QStringLiteral("Música");
    full.professorName = QStringLiteral("Zoë");
    full.studentGroupName = QStringLiteral("ESO1: 1A");
    full.courseName = QStringLiteral("ESO1");
    full.roomName = QStringLiteral("Lab");
    full.multiSessionRef = QStringLiteral("ms_7");
    full.timeCollectionId = QStringLiteral("3");
    // The minutes are written as given and not worked out from each other: the duration stays 1
    // while durationMinutes is 120 with slots of 60.
    full.startMinutes = 480;
    full.slotDurationMinutes = 60;
    full.durationMinutes = 120;
    EXPECT_EQ(full.toJson().dump(),
        R"({"backgroundColor":"#E3F2FD","fontColor":"#000000","timeSlot":2,"dayOfWeek":4,"duration":1,)"
        R"("lectureName":"Música","professorName":"Zoë","studentGroupName":"ESO1: 1A","courseName":"ESO1",)"
        R"("roomName":"Lab","multiSessionRef":"ms_7","timeCollectionId":"3","startMinutes":480,)"
        R"("slotDurationMinutes":60,"durationMinutes":120})");
}

// Unlike a session's optional keys, multiSessionDetails keeps its key and holds null when there is
// no value. An empty session list is written as [] and not as null.
TEST(ExportJsonModels, TimetableWritesNullWithoutDetails)
{
    TimetableData timetable{QStringLiteral("sg_1"), QStringLiteral("ESO1: 1A"), QStringLiteral("studentGroup"),
        {QStringLiteral("3")}, {}, std::nullopt};
    EXPECT_EQ(timetable.toJson().dump(),
        R"({"id":"sg_1","name":"ESO1: 1A","type":"studentGroup","timeCollectionIds":["3"],"sessions":[],)"
        R"("multiSessionDetails":null})");
    // The text holds a real line break here. The expected string is a raw literal, so its \n is a
    // backslash and a letter, the escape that JSON needs.
    timetable.multiSessionDetails = std::vector<MultiSessionDetail>{{QStringLiteral("ms_7"), QStringLiteral("a\nb")}};
    EXPECT_EQ(timetable.toJson()["multiSessionDetails"].dump(), R"([{"id":"ms_7","fullContent":"a\nb"}])");
}

// The record is given no start times per day, and the key must still be there with null.
TEST(ExportJsonModels, TimeCollectionAlwaysWritesNullStartTimes)
{
    // The slot crosses midnight: 1410 minutes is 23:30, and 60 more make 1470, which is 30 past
    // midnight, or 00:30. The two clock texts are given here and are only copied by toJson.
    const TimeCollectionData collection{
        QStringLiteral("3"), 5, {{0, QStringLiteral("23:30"), QStringLiteral("00:30"), 1410, 60}}};
    EXPECT_EQ(collection.toJson().dump(),
        R"({"id":"3","numberOfDays":5,"timeSlots":[{"index":0,"startTime":"23:30","endTime":"00:30",)"
        R"("startMinutes":1410,"durationMinutes":60}],"startTimesPerDay":null})");
}

// Missing values are written in two ways within one manifest: without a logo, logoFile is null,
// while an item without a course has no course key at all.
TEST(ExportJsonModels, ManifestWithAndWithoutLogoAndCourse)
{
    // Only the logo is given for the branding, so the palette in the expected text comes from the
    // record's defaults. The first item has a course and the second has none, which shows both
    // forms side by side.
    ManifestData manifest{QStringLiteral("1.0"), QStringLiteral("2026-12-14T10:00:00.000000"), QStringLiteral("Escola"),
        SchoolBranding{std::nullopt},
        {{QStringLiteral("sg_1"), QStringLiteral("ESO1: 1A"), QStringLiteral("studentGroup"),
             QStringLiteral("timetables/tt_sg_1.json"), QStringLiteral("ESO1")},
            {QStringLiteral("prof_2"), QStringLiteral("Zoë"), QStringLiteral("professor"),
                QStringLiteral("timetables/tt_prof_2.json"), std::nullopt}},
        {QStringLiteral("timecollections/tc_3.json")}};
    // The viewer's words close the manifest; ViewerLabels' own test checks their content.
    EXPECT_EQ(manifest.toJson().dump(),
        std::string(
            R"({"version":"1.0","exportDate":"2026-12-14T10:00:00.000000","schoolName":"Escola",)"
            R"("branding":{"logoFile":null,"colorPalette":{"backgroundColor":"#1976D2","fontColor":"#FFFFFF"}},)"
            R"("items":[{"id":"sg_1","name":"ESO1: 1A","type":"studentGroup","timetableFile":"timetables/tt_sg_1.json",)"
            R"("course":"ESO1"},{"id":"prof_2","name":"Zoë","type":"professor","timetableFile":"timetables/tt_prof_2.json"}],)"
            R"("timeCollectionFiles":["timecollections/tc_3.json"],"labels":)")
            + ViewerLabels().toJson().dump() + "}");
    // With a name set, the same key holds a string in place of null.
    manifest.branding.logoFile = QStringLiteral("logo.png");
    EXPECT_EQ(manifest.toJson()["branding"]["logoFile"], "logo.png");
}

}  // namespace
}  // namespace kt::test
