/*
 * Keeps a handwritten table in step with the panel factory. The test first compares the table's
 * class names with the rows the factory knows, then registers the application's real builders and
 * checks, class by class, whether one is present. A class missing on either side fails the first
 * comparison; a builder gained or lost without a change to the table fails the second.
 */
#include "kt01/ui/panels/register_all_panels.h"

#include <map>

#include <gtest/gtest.h>

#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/support/panel_fixture.h"

namespace kt {
namespace {

// Every panel class of the factory's rows, and whether the application registers a real builder
// for it. A new panel flips its line to true when it joins registerAllPanels; the rows still false
// show the "not yet implemented" placeholder.
const std::map<QString, bool> kBuilt = {
    {QStringLiteral("ObjectGeneratorListPanel"), true},
    {QStringLiteral("SummarizableStatisticsPanel"), true},
    {QStringLiteral("SchoolStatisticsPanel"), true},
    {QStringLiteral("SynchronisationPanel"), true},
    {QStringLiteral("ItineraryPanel"), true},
    {QStringLiteral("CourseOptionalLecturesPanel"), true},
    {QStringLiteral("CourseOptionsPanel"), true},
    {QStringLiteral("ProfessorOptionsPanel"), true},
    {QStringLiteral("GroupLectureOptionsPanel"), true},
    {QStringLiteral("EasyOptionsPanel"), false},
    {QStringLiteral("ProfileManagementPanel"), true},
    {QStringLiteral("LectureGeneralPanel"), true},
    {QStringLiteral("CourseLectureConfigurationPanel"), true},
    {QStringLiteral("AllGroupsProfessorPanel"), true},
    {QStringLiteral("GroupGeneralPanel"), true},
    {QStringLiteral("LectureGroupPanel"), true},
    {QStringLiteral("LectureRelationshipPanel"), true},
    {QStringLiteral("SessionRelationsPanel"), true},
    {QStringLiteral("ManySchedulablePanel"), true},
    {QStringLiteral("FreeFormPanel"), true},
    {QStringLiteral("SeminarsCyclesPanel"), true},
    {QStringLiteral("TimeCollectionPanel"), true},
    {QStringLiteral("MeetingPanel"), true},
    {QStringLiteral("RoomSessionSelector"), true},
    {QStringLiteral("StandByCandidateSelectPanel"), true},
    {QStringLiteral("StandByTimeSlotAssignPanel"), true},
    {QStringLiteral("StandByProfessorAssignPanel"), true},
    {QStringLiteral("StandByTimeTablePanel"), true},
    {QStringLiteral("WishesPanel"), true},
    {QStringLiteral("FixSessionsPanel"), true},
    {QStringLiteral("RoomSelector"), true},
    {QStringLiteral("GroupLectureTabbedPanel"), true},
    {QStringLiteral("GroupSubLectureTabbedView"), true},
    {QStringLiteral("CourseLectureSubLecturesPanel"), true},
    {QStringLiteral("GroupLectureSubLecturesPanel"), true},
    {QStringLiteral("GroupSubLecturePanel"), true},
};

class RegisterAllPanelsTest : public test::PanelFixture { };

TEST_F(RegisterAllPanelsTest, EveryRowOfTheFactoryIsListedWithWhetherItHasABuilder)
{
    // std::map iterates in key order, so this list comes out sorted. The factory's rows are sorted
    // to match, and comparing them as lists also catches a class that is named twice.
    QStringList listed;
    for (const auto& [panelClass, built] : kBuilt)
        listed << panelClass;
    QStringList rows = PanelFactory::panelClasses();
    rows.sort();
    EXPECT_EQ(rows, listed);

    // The names were compared before this call, so the list of rows has to be complete without the
    // real builders.
    registerRealPanels();
    // Entries marked false are checked as strictly as the others: EasyOptionsPanel must have no
    // builder, so adding one means changing its line as well.
    for (const auto& [panelClass, built] : kBuilt)
        EXPECT_EQ(PanelFactory::hasBuilder(panelClass), built) << panelClass.toStdString();
}

}  // namespace
}  // namespace kt
