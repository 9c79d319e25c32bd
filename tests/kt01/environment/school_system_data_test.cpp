/*
 * Checks the school system data in two ways: the shipped data as load() delivers it, and small
 * JSON texts given straight to fromJson. The first guards the content, the others the parsing
 * rules: array order is kept, and a fault at any tested depth throws TypeError.
 */
#include "kt01/environment/school_system_data.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

TEST(SchoolSystemDataTest, TheShippedDataLoadsWithEveryCountryOfTheWizard)
{
    const SchoolSystemData data = QCoro::waitFor(SchoolSystemData::load());
    QStringList countries;
    for (const SchoolSystem& system : data.systems) {
        countries.append(system.country);
        EXPECT_FALSE(system.cycles.empty()) << system.country.toStdString();
        for (const SchoolCycle& cycle : system.cycles) {
            EXPECT_FALSE(cycle.years.empty()) << cycle.name.toStdString();
            for (const SchoolYear& year : cycle.years) {
                EXPECT_GE(year.lectures.size(), 3) << year.name.toStdString();
                // removeDuplicates() edits the list and returns how many entries it dropped, so it
                // runs on a copy of the const lectures; 0 means no subject is repeated within the
                // year.
                EXPECT_EQ(QStringList(year.lectures).removeDuplicates(), 0) << year.name.toStdString();
            }
        }
    }
    // List equality is order-sensitive, so moving a country in the data fails here just as adding
    // or dropping one does.
    EXPECT_EQ(countries,
        (QStringList{QStringLiteral("Spain"), QStringLiteral("USA"), QStringLiteral("France"),
            QStringLiteral("Catalonia"), QStringLiteral("Germany"), QStringLiteral("Italy"), QStringLiteral("Estonia"),
            QStringLiteral("Portugal"), QStringLiteral("Brazil"), QStringLiteral("Australia"),
            QStringLiteral("New Zealand"), QStringLiteral("UK"), QStringLiteral("South Africa"),
            QStringLiteral("Ireland"), QStringLiteral("Philippines")}));
}

TEST(SchoolSystemDataTest, KeepsTheOrderOfTheArrays)
{
    // Year 2 stands before Year 1 so that any sorting by name would show.
    const Json json = Json::parse(R"({"systems": [{"country": "X", "cycles": [{"name": "Primary", "years": [
        {"name": "Year 2", "lectures": ["Maths", "Art"]}, {"name": "Year 1", "lectures": []}]}]}]})");
    const SchoolSystemData data = SchoolSystemData::fromJson(json);
    ASSERT_EQ(data.systems.size(), 1u);
    const auto& years = data.systems[0].cycles[0].years;
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0], (SchoolYear{QStringLiteral("Year 2"), {QStringLiteral("Maths"), QStringLiteral("Art")}}));
    // An empty lectures array parses; the minimum of three is asked of the shipped data only.
    EXPECT_TRUE(years[1].lectures.isEmpty());
}

TEST(SchoolSystemDataTest, AMissingKeyOrWrongKindFailsTheWholeLoad)
{
    // Each text is well-formed JSON, so parse() succeeds and the TypeError has to come from
    // fromJson.
    const char* broken[] = {
        R"({})",
        R"({"systems": {}})",
        R"({"systems": [{"cycles": []}]})",
        R"({"systems": [{"country": 3, "cycles": []}]})",
        R"({"systems": [{"country": "X", "cycles": [{"name": "C", "years": [{"name": "Y"}]}]}]})",
        R"({"systems": [{"country": "X", "cycles": [{"name": "C", "years": [{"name": "Y", "lectures": [1]}]}]}]})",
    };
    for (const char* text : broken)
        EXPECT_THROW(SchoolSystemData::fromJson(Json::parse(text)), TypeError) << text;
}

}  // namespace
}  // namespace kt
