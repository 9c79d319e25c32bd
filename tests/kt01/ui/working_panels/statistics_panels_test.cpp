/*
 * These tests cover two statistics panels: one shows a table and summary for a single object, the
 * other counts the contents of a whole school. The tests change the fixture school, build a panel
 * and read its cells, labels and icons back. The school panel's static counting functions are
 * tested directly and then supply expected values for its table. The last test follows a change
 * from the document's broadcast through delivery to the table, which is refreshed at once only
 * while the panel is visible.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>

#include "generated/messages.h"
#include "kt01/environment/data_change.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/working_panels/school_statistics_panel.h"
#include "kt01/ui/working_panels/summarizable_statistics_panel.h"

namespace kt {
namespace {

// findChildren searches at every depth, so the result holds the texts of nested labels too.
// Callers only ask whether a text is present and do not rely on its position.
QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

class StatisticsPanelsTest : public test::PanelFixture {
protected:
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(StatisticsPanelsTest, ARoomHasNoSummaryTable)
{
    SummarizableStatisticsPanel panel(*f.document, f.r1);
    EXPECT_EQ(panel.table(), nullptr);
    const QStringList texts = labelTexts(panel);
    EXPECT_TRUE(texts.contains(QStringLiteral("R1")));
    EXPECT_TRUE(texts.contains(appStrings()->room()));
    EXPECT_TRUE(texts.contains(QStringLiteral("No data available")));
    // A null object is accepted: the panel is still built and names it Unknown.
    SummarizableStatisticsPanel nothing(*f.document, nullptr);
    EXPECT_TRUE(labelTexts(nothing).contains(QStringLiteral("Unknown")));
}

TEST_F(StatisticsPanelsTest, ACourseTableShowsSwatchesBooleanIconsAndItsSummary)
{
    // Set before the panel is built, so that the table has an optional lecture beside ones that
    // are not and both icons appear.
    f.physics->optional = true;
    SummarizableStatisticsPanel panel(*f.document, f.year1);
    QTableWidget* table = panel.table();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Color"));
    QStringList optional;
    for (int row = 0; row < table->rowCount(); ++row) {
        EXPECT_NE(table->cellWidget(row, 1)->findChild<QFrame*>(QStringLiteral("colourSwatch")), nullptr);
        // Columns 1 and 3 hold cell widgets rather than text, so they are read through
        // cellWidget(), while the name in column 0 is a plain item.
        const auto* icon = table->cellWidget(row, 3)->findChild<IconLabel*>();
        ASSERT_NE(icon, nullptr);
        // Each row becomes name=icon, for example Physics=check_circle, so the checks below do not
        // depend on the order of the rows.
        optional << table->item(row, 0)->text() + QLatin1Char('=') + icon->iconName();
        const QColor expected = table->item(row, 0)->text() == QLatin1String("Physics") ? QColor(0x4C, 0xAF, 0x50)
                                                                                        : QColor(0x9E, 0x9E, 0x9E);
        EXPECT_EQ(icon->colour(), expected);
    }
    EXPECT_TRUE(optional.contains(QStringLiteral("Physics=check_circle"))) << optional.join(u' ').toStdString();
    EXPECT_TRUE(optional.contains(QStringLiteral("Maths=cancel"))) << optional.join(u' ').toStdString();
    ASSERT_FALSE(panel.summaryTexts().isEmpty());
    EXPECT_TRUE(panel.summaryTexts().join(u'|').contains(QStringLiteral("Lective sessions: ")));
    test::saveScreenshot(panel, QStringLiteral("statistics_course"), QSize(720, 480));
}

TEST_F(StatisticsPanelsTest, AProfessorTableHasRowsAndNoSummary)
{
    SummarizableStatisticsPanel panel(*f.document, f.ada);
    ASSERT_NE(panel.table(), nullptr);
    EXPECT_GT(panel.table()->rowCount(), 0);
    EXPECT_TRUE(panel.summaryTexts().isEmpty());
    // Another object is read afresh.
    panel.setObject(f.r1);
    EXPECT_EQ(panel.table(), nullptr);
}

TEST_F(StatisticsPanelsTest, UnplacedSessionsCountOnlyFreeLectiveSessionsOffTheGrid)
{
    Session& session = *f.unplacedSession;
    // With this session on the grid it adds nothing to the count, whatever its status, so the
    // baseline holds just the other unplaced sessions of the school.
    session.setLocation(2, 3);
    const int others = SchoolStatisticsPanel::countUnplacedSessions(*f.school);
    // One missing coordinate is enough to make a session unplaced: (-1, 3) and (2, -1) both add 1.
    // A fixed or locked session adds nothing, even with both coordinates missing.
    const struct {
        int day;
        int hour;
        SessionStatus status;
        int extra;
    } cases[] = {
        {-1, 3, SessionStatus::free, 1},
        {-1, -1, SessionStatus::free, 1},
        {2, -1, SessionStatus::free, 1},
        {2, 3, SessionStatus::free, 0},
        {-1, -1, SessionStatus::fixed, 0},
        {-1, -1, SessionStatus::locked, 0},
    };
    for (const auto& c : cases) {
        // Place and status are both set on every pass, so no case inherits anything from the one
        // before it.
        session.setLocation(c.day, c.hour);
        session.setStatus(c.status);
        EXPECT_EQ(SchoolStatisticsPanel::countUnplacedSessions(*f.school), others + c.extra)
            << c.day << " " << c.hour << " " << static_cast<int>(c.status);
    }
    EXPECT_TRUE(console.contains(QStringLiteral("[STATS] Total free lective sessions: ")));
}

TEST_F(StatisticsPanelsTest, LunchAndBreakSessionsAreNeverCounted)
{
    // Taken before the break and lunch slots exist, so that any special session counted later
    // would show as a difference.
    const int before = SchoolStatisticsPanel::countUnplacedSessions(*f.school);
    TimeCollection* week = f.school->getTimeCollection();
    week->setSlotType(0, 2, TimeCollection::kBreakSlot);
    week->setSlotType(0, 4, TimeCollection::kLunchSlot);
    // Turns the two slot types set above into sessions of lectures that are not lective; group2A
    // gets one for the break and one for lunch.
    f.school->applyLunchBreakConstraints();
    int specials = 0;
    for (Session* session : f.group2A->getSessions()) {
        const auto* lecture = dynamic_cast<const GroupLecture*>(session->getLecture());
        if (lecture && !lecture->isLective()) {
            // Off the grid and free is exactly the state in which a lective session would be
            // counted, so only the kind of lecture can keep these out.
            session->setLocation(-1, -1);
            session->setStatus(SessionStatus::free);
            ++specials;
        }
    }
    // Without this check the comparison below would also hold if no special session had been found
    // at all.
    ASSERT_EQ(specials, 2);
    EXPECT_EQ(SchoolStatisticsPanel::countUnplacedSessions(*f.school), before);
}

TEST_F(StatisticsPanelsTest, TheSchoolTableCountsTheSchool)
{
    SchoolStatisticsPanel panel(*f.document);
    QTableWidget* table = panel.table();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 7);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text() + QLatin1Char('=') + table->item(row, 1)->text();
    // These two values come from the same functions the panel offers, so here they check that the
    // table shows the right numbers in the right rows. The other five counts are written out from
    // the fixture.
    const QString lectures = QString::number(SchoolStatisticsPanel::countLectures(*f.school));
    const QString unplaced = QString::number(SchoolStatisticsPanel::countUnplacedSessions(*f.school));
    EXPECT_EQ(rows,
        QStringList({"Courses=2", "Groups=3", "Lectures=" + lectures, "Professors=2", "Rooms=2", "Meetings=1",
            "Unplaced Sessions=" + unplaced}));
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Entity"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("School (#)"));
    EXPECT_TRUE(table->item(0, 1)->font().bold());
    test::saveScreenshot(panel, QStringLiteral("statistics_school"), QSize(720, 480));
}

TEST_F(StatisticsPanelsTest, ASchoolWithoutCoursesCountsNoLectures)
{
    auto empty = makeDocument(QStringLiteral("empty"));
    SchoolStatisticsPanel panel(*empty);
    EXPECT_EQ(panel.table()->item(0, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(panel.table()->item(2, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(SchoolStatisticsPanel::countLectures(empty->school()), 0);
}

TEST_F(StatisticsPanelsTest, TheSchoolTableFollowsChangesWhileShown)
{
    // The panel is made by name through the factory, so the real panel types have to be registered
    // first.
    registerRealPanels();
    QWidget container;
    auto* panel = dynamic_cast<SchoolStatisticsPanel*>(PanelFactory::createPanel(
        PanelDescriptor(QStringLiteral("SchoolStatisticsPanel"), {}, 1), *f.document, {}, *bus));
    ASSERT_NE(panel, nullptr);
    // The container owns the panel from here on and deletes it at the end of the test, before the
    // fixture's document goes. Showing the container afterwards makes the panel visible with it.
    panel->setParent(&container);
    container.show();
    f.school->addProfessor(std::make_unique<Professor>(QStringLiteral("Cy")));
    f.document->broadcastChange(DataChange(ChangeType::created, QStringLiteral("professor")));
    deliver();
    // Row 3 is the professors: two from the fixture plus Cy.
    EXPECT_EQ(panel->table()->item(3, 1)->text(), QStringLiteral("3"));
    // Hidden, it waits until it is shown again.
    container.hide();
    f.school->addProfessor(std::make_unique<Professor>(QStringLiteral("Di")));
    f.document->broadcastChange(DataChange(ChangeType::created, QStringLiteral("professor")));
    deliver();
    // The school now has four professors, but the hidden panel keeps its old figure.
    EXPECT_EQ(panel->table()->item(3, 1)->text(), QStringLiteral("3"));
    // This call alone brings the table up to date; the container itself stays hidden.
    panel->panelState()->onPanelShowing();
    EXPECT_EQ(panel->table()->item(3, 1)->text(), QStringLiteral("4"));
}

}  // namespace
}  // namespace kt
