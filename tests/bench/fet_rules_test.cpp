#include "fet_rules.h"

#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include <QFile>

#include <gtest/gtest.h>

namespace kt::bench {
namespace {

// Three days of four hours; Ann, Bob and Cara; the year Y of the group G1 (subgroups S1, S2) and
// the group G2; the rooms R1 to R3; eight activities (6 inactive) and a full-weight rule of every
// kind the check knows, as well as a wish, a rule switched off and a kind it does not know.
FetRules fixtureRules()
{
    QFile file(QStringLiteral(KT_TEST_FIXTURES "/bench/fet_rules.fet"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing");
    return FetRules::read(file.readAll());
}

// A timetable that keeps every rule of the fixture (days and hours from 0).
QHash<qint64, FetPlace> keptTimetable()
{
    const auto at = [](int day, int hour, const char* room) { return FetPlace{day, hour, QString::fromUtf8(room)}; };
    return {
        {1, at(0, 0, "R1")},  // Maths, Ann, G1
        {2, at(2, 1, "R1")},  // Maths, Ann, G1: two days after 1
        {3, at(0, 1, "R2")},  // Art (Lab), Bob, S1, two hours
        {4, at(1, 0, "R1")},  // Sport, Bob, all of Y: required on Tue at 1
        {5, at(1, 1, "R1")},  // Duty, Ann alone
        {7, at(2, 0, "R2")},  // Music, Cara, G2
        {8, at(1, 3, "R2")},  // Drama, Cara, G2
    };
}

std::set<QString> brokenKinds(const FetRulesReport& report)
{
    std::set<QString> kinds;
    for (const FetRuleCount& count : report.kinds) {
        if (count.broken > 0)
            kinds.insert(count.kind);
    }
    return kinds;
}

TEST(FetRulesTest, AKeptTimetableBreaksNothingAndEveryRuleIsCounted)
{
    const FetRulesReport report = fixtureRules().check(keptTimetable());
    EXPECT_EQ(report.broken(), 0);
    // The seven active activities; the other kinds once each, the rule switched off not at all.
    EXPECT_EQ(report[FetRules::kPlaced].checked, 7);
    EXPECT_EQ(report[QStringLiteral("ConstraintBasicCompulsoryTime")].checked, 7);
    EXPECT_EQ(report[QStringLiteral("ConstraintBasicCompulsorySpace")].checked, 7);
    for (const FetRuleCount& count : report.kinds) {
        if (count.kind.contains(QStringLiteral("Basic")) || count.kind == FetRules::kPlaced)
            continue;
        EXPECT_EQ(count.checked, 1) << qPrintable(count.kind);
        EXPECT_EQ(count.unjudged, 0) << qPrintable(count.kind);
    }
    EXPECT_EQ(report.unchecked, (std::map<QString, int>{{QStringLiteral("ConstraintStudentsMaxGapsPerWeek"), 1}}));
    EXPECT_EQ(report.wishes, 1);
}

struct Move {
    const char* what;
    qint64 activity;
    std::optional<FetPlace> place;  // none: unplaced
    std::set<QString> broken;
};

TEST(FetRulesTest, EachPlacementBreaksTheRulesItShould)
{
    const auto at = [](int day, int hour, const char* room) {
        return std::optional<FetPlace>(FetPlace{day, hour, QString::fromUtf8(room)});
    };
    const auto kinds = [](std::initializer_list<const char*> names) {
        std::set<QString> set;
        for (const char* name : names)
            set.insert(QString::fromUtf8(name));
        return set;
    };
    const Move moves[] = {
        {"an activity left out", 2, std::nullopt, {FetRules::kPlaced}},
        {"S1 twice on Wed at 2", 3, at(2, 1, "R2"), kinds({"ConstraintBasicCompulsoryTime"})},
        {"two hours from the last hour", 3, at(0, 3, "R2"), kinds({"ConstraintBasicCompulsoryTime"})},
        {"R2 twice on Mon at 2", 7, at(0, 1, "R2"), kinds({"ConstraintBasicCompulsorySpace"})},
        {"Ann when she is away", 2, at(2, 0, "R1"), kinds({"ConstraintTeacherNotAvailableTimes"})},
        {"G2 when it is away", 7, at(0, 3, "R2"), kinds({"ConstraintStudentsSetNotAvailableTimes"})},
        {"R2 when it is shut", 7, at(0, 0, "R2"), kinds({"ConstraintRoomNotAvailableTimes"})},
        {"in the break", 7, at(2, 3, "R2"), kinds({"ConstraintBreakTimes"})},
        {"away from its required start", 4, at(2, 2, "R1"), kinds({"ConstraintActivityPreferredStartingTime"})},
        {"one day after its pair", 2, at(1, 3, "R1"), kinds({"ConstraintMinDaysBetweenActivities"})},
        {"Cara twice on Wed", 8, at(2, 1, "R2"), kinds({"ConstraintTeacherMaxHoursDaily"})},
        {"Bob three hours on Tue", 3, at(1, 1, "R2"), kinds({"ConstraintTeachersMaxHoursDaily"})},
        {"the other of its two rooms", 4, at(1, 0, "R2"), kinds({"ConstraintActivityPreferredRoom"})},
        {"in neither of its rooms", 4, at(1, 0, "R3"),
            kinds({"ConstraintActivityPreferredRoom", "ConstraintActivityPreferredRooms"})},
        {"Art in the third room", 3, at(0, 1, "R3"),
            kinds({"ConstraintSubjectPreferredRoom", "ConstraintSubjectActivityTagPreferredRoom",
                "ConstraintActivityTagPreferredRoom"})},
        {"Art in the first room", 3, at(0, 1, "R1"),
            kinds({"ConstraintSubjectPreferredRoom", "ConstraintSubjectActivityTagPreferredRoom",
                "ConstraintSubjectActivityTagPreferredRooms", "ConstraintActivityTagPreferredRoom",
                "ConstraintActivityTagPreferredRooms"})},
        {"G2 out of its home room", 8, at(1, 3, "R3"), kinds({"ConstraintStudentsSetHomeRoom"})},
        {"Cara and G2 out of their home rooms", 8, at(1, 3, "R1"),
            kinds({"ConstraintTeacherHomeRooms", "ConstraintStudentsSetHomeRoom"})},
        {"Music in neither of its rooms", 7, at(2, 0, "R1"), kinds({"ConstraintSubjectPreferredRooms"})},
        // As fet-cl has it: the home rooms of Cara and G2 yield to the rooms of the subject.
        {"a home room yields to a subject's rooms", 7, at(2, 0, "R3"), {}},
        {"Ann's duty out of her home room", 5, at(1, 1, "R3"), kinds({"ConstraintTeacherHomeRoom"})},
        {"G1's lesson with Ann in R2", 2, at(2, 1, "R2"),
            kinds({"ConstraintTeacherHomeRoom", "ConstraintStudentsSetHomeRooms"})},
        {"an inactive activity counts nowhere", 6, at(0, 0, "R1"), {}},
    };
    std::set<QString> covered;
    const FetRules rules = fixtureRules();
    for (const Move& move : moves) {
        QHash<qint64, FetPlace> places = keptTimetable();
        if (move.place)
            places.insert(move.activity, *move.place);
        else
            places.remove(move.activity);
        const FetRulesReport report = rules.check(places);
        EXPECT_EQ(brokenKinds(report), move.broken) << move.what;
        for (const QString& kind : move.broken) {
            EXPECT_EQ(report[kind].broken, 1) << move.what << ": " << qPrintable(kind);
            // The finding names the activity that broke the rule.
            EXPECT_TRUE(report[kind].findings.join(u' ').contains(QString::number(move.activity)))
                << move.what << ": " << qPrintable(report[kind].findings.join(u'\n'));
        }
        covered.insert(move.broken.begin(), move.broken.end());
    }
    // Every kind the check knows is broken by one of the moves.
    for (const FetRuleCount& count : rules.check(keptTimetable()).kinds)
        EXPECT_TRUE(covered.count(count.kind)) << qPrintable(count.kind);
}

TEST(FetRulesTest, AnActivityWithoutARoomLeavesItsRoomRulesUnjudged)
{
    QHash<qint64, FetPlace> places = keptTimetable();
    places[4].room.clear();
    const FetRulesReport report = fixtureRules().check(places);
    EXPECT_EQ(report.broken(), 0);
    EXPECT_EQ(report[QStringLiteral("ConstraintActivityPreferredRoom")].unjudged, 1);
    EXPECT_EQ(report[QStringLiteral("ConstraintActivityPreferredRooms")].unjudged, 1);
    EXPECT_EQ(report[QStringLiteral("ConstraintBasicCompulsorySpace")].checked, 6);
}

TEST(FetRulesTest, AFileThatIsNotWellFormedIsRefused)
{
    EXPECT_THROW(FetRules::read("<fet><Days_List></fet>"), std::runtime_error);
}

}  // namespace
}  // namespace kt::bench
