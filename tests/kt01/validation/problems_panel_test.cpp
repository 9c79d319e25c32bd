/*
 * Checks how a problems panel holds a list of findings and narrows it for display. A fixture loads
 * six findings that differ in severity and entity type, and the tests then set the severity,
 * search and entity type filters and compare the titles left over. Two tests use a fresh panel
 * instead, for its starting state and its height limits. The rest cover independence from the
 * caller's list and when listeners are told of a schedule change.
 */
#include "kt01/validation/problems_panel.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

// The description is built from the title, so "Too many gaps" gets "Details of Too many gaps". A
// search for "details of" can therefore match only through the description.
TimetableProblem problem(const char* title, ProblemSeverity severity, std::optional<QString> entityType = {})
{
    return TimetableProblem(QString::fromLatin1(title), QStringLiteral("Details of ") + QString::fromLatin1(title),
        nullptr, {.severity = severity, .entityType = std::move(entityType)});
}

// Keeps the order of the findings, so comparing the result with a list also checks their order.
QStringList titlesOf(const std::vector<TimetableProblem>& problems)
{
    QStringList titles;
    for (const TimetableProblem& p : problems)
        titles.append(p.title());
    return titles;
}

// The fixture holds three errors, two warnings and one info. Entity types are spelt in both snake
// case and camel case, and the last finding has none, so the type filter meets each form.
class ProblemsPanelTest : public ::testing::Test {
protected:
    ProblemsPanelTest()
    {
        panel.updateProblems({
            problem("Scheduling Conflict", ProblemSeverity::error, QStringLiteral("group_lecture")),
            problem("Too many gaps", ProblemSeverity::warning, QStringLiteral("Professor")),
            problem("No lectures", ProblemSeverity::error, QStringLiteral("Course")),
            problem("Lecture without room", ProblemSeverity::warning, QStringLiteral("course_lecture")),
            problem("Very easy day", ProblemSeverity::info, QStringLiteral("CourseLecture")),
            problem("Unchecked", ProblemSeverity::error),
        });
    }
    ProblemsPanel panel;
};

TEST(ProblemsPanelInitialTest, StartsEmptyWithEveryFilterOpen)
{
    ProblemsPanel panel;
    EXPECT_EQ(panel.visibleSeverities().size(), 3u);
    EXPECT_TRUE(panel.searchText().isEmpty());
    EXPECT_FALSE(panel.entityTypeFilter().has_value());
    EXPECT_EQ(panel.height(), 150.0);
    EXPECT_EQ(panel.errorCount(), 0);
}

TEST(ProblemsPanelInitialTest, HeightIsClamped)
{
    ProblemsPanel panel;
    // Each pair is the height asked for and the height kept: 120 is raised to 160, 250 is cut to
    // 200, and 180.5 lies between them and stays as it is.
    const std::pair<double, double> cases[] = {{120, 160}, {250, 200}, {180.5, 180.5}};
    for (const auto& [asked, kept] : cases) {
        panel.setHeight(asked);
        EXPECT_EQ(panel.height(), kept);
    }
}

TEST_F(ProblemsPanelTest, Filters)
{
    struct Case {
        std::vector<ProblemSeverity> severities;
        QString search;
        std::optional<QString> entityType;
        QStringList expected;
    };
    // The entity type matches by part and without regard to case: "Course" finds Course,
    // course_lecture and CourseLecture, but neither group_lecture nor the finding without a type.
    const Case cases[] = {
        {{ProblemSeverity::error, ProblemSeverity::warning, ProblemSeverity::info}, QStringLiteral("conflict"), {},
            {QStringLiteral("Scheduling Conflict")}},
        {{ProblemSeverity::error, ProblemSeverity::warning, ProblemSeverity::info}, QStringLiteral("GAPS"), {},
            {QStringLiteral("Too many gaps")}},
        // Searching also looks at the description.
        {{ProblemSeverity::warning}, QStringLiteral("details of lecture"), {},
            {QStringLiteral("Lecture without room")}},
        {{ProblemSeverity::error, ProblemSeverity::warning, ProblemSeverity::info}, {}, QStringLiteral("Course"),
            {QStringLiteral("No lectures"), QStringLiteral("Lecture without room"), QStringLiteral("Very easy day")}},
        {{ProblemSeverity::error}, {}, {},
            {QStringLiteral("Scheduling Conflict"), QStringLiteral("No lectures"), QStringLiteral("Unchecked")}},
        {{ProblemSeverity::error}, {}, QStringLiteral("group"), {QStringLiteral("Scheduling Conflict")}},
    };
    for (const Case& c : cases) {
        // All three filters are set on each pass because the cases share one panel; a filter left
        // out would keep its value from the case before.
        panel.setSeverityFilter(c.severities);
        panel.setSearchFilter(c.search);
        panel.setEntityTypeFilter(c.entityType);
        EXPECT_EQ(titlesOf(panel.filteredProblems()), c.expected) << c.search.toStdString();
    }
    // Counts ignore the filters.
    EXPECT_EQ(panel.errorCount(), 3);
    EXPECT_EQ(panel.warningCount(), 2);
    EXPECT_EQ(panel.infoCount(), 1);
}

TEST_F(ProblemsPanelTest, CopiesInAndOut)
{
    std::vector<TimetableProblem> list{problem("One", ProblemSeverity::info)};
    panel.updateProblems(list);
    list.push_back(problem("Two", ProblemSeverity::info));
    EXPECT_EQ(panel.problems().size(), 1u);

    auto severities = panel.visibleSeverities();
    panel.setSeverityFilter({ProblemSeverity::error});
    EXPECT_EQ(severities.size(), 3u);
}

TEST_F(ProblemsPanelTest, TheSameScheduleTwiceNotifiesOnce)
{
    int notified = 0;
    panel.addListener([&] { ++notified; });
    // Both calls need the very same value; a second now() could differ and count as a real change.
    const Timestamp start = Timestamp::now();
    panel.setAutoCheckSchedule(start);
    panel.setAutoCheckSchedule(start);
    EXPECT_EQ(notified, 1);
    // Clearing the schedule is a change too, hence the second notification, while the interval
    // still reads 300 seconds.
    panel.setAutoCheckSchedule(std::nullopt);
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(panel.autoCheckStart().has_value());
    EXPECT_EQ(panel.autoCheckInterval(), std::chrono::seconds(300));
}

}  // namespace
}  // namespace kt
