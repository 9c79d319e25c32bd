/*
 * Connects the panel classes to the factory, which knows them only by class name and so needs no
 * include of a concrete panel. Each call hands the factory to a static function of one panel
 * class, which registers the builder for that class. This has to run before the first panel is
 * created: createPanel raises for a row without a builder, and the tab then shows a placeholder
 * instead of the panel.
 */
#include "kt01/ui/panels/register_all_panels.h"

#include "kt01/ui/entity_panels/all_groups_professor_panel.h"
#include "kt01/ui/entity_panels/course_lecture_configuration_panel.h"
#include "kt01/ui/entity_panels/course_lecture_sub_lectures_tab.h"
#include "kt01/ui/entity_panels/course_optional_lectures_panel.h"
#include "kt01/ui/entity_panels/course_options_panel.h"
#include "kt01/ui/entity_panels/free_form_panel.h"
#include "kt01/ui/entity_panels/group_general_panel.h"
#include "kt01/ui/entity_panels/group_lecture_options_panel.h"
#include "kt01/ui/entity_panels/group_lecture_sub_lectures_panel.h"
#include "kt01/ui/entity_panels/group_lecture_views.h"
#include "kt01/ui/entity_panels/lecture_general_panel.h"
#include "kt01/ui/entity_panels/lecture_group_panel.h"
#include "kt01/ui/entity_panels/lecture_relationship_panel.h"
#include "kt01/ui/entity_panels/many_schedulable_panel.h"
#include "kt01/ui/entity_panels/meeting_panel.h"
#include "kt01/ui/entity_panels/professor_options_panel.h"
#include "kt01/ui/entity_panels/room_session_selector.h"
#include "kt01/ui/entity_panels/seminars_cycles_panel.h"
#include "kt01/ui/entity_panels/stand_by_panels.h"
#include "kt01/ui/entity_panels/time_collection_panel.h"
#include "kt01/ui/fix_sessions/fix_sessions_panel.h"
#include "kt01/ui/lists/object_generator_list_panel.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/pickers/room_selector.h"
#include "kt01/ui/profiles/profile_management_panel.h"
#include "kt01/ui/synchronisation/synchronisation_panel.h"
#include "kt01/ui/wishes/wishes_panel.h"
#include "kt01/ui/working_panels/itinerary_panel.h"
#include "kt01/ui/working_panels/school_statistics_panel.h"
#include "kt01/ui/working_panels/summarizable_statistics_panel.h"

namespace kt {

// The builders are process-wide, so the argument only names the one factory and does not select a
// separate set of panels.
void registerAllPanels(PanelFactory& factory)
{
    // The calls follow the alphabet by class name, as the includes do by path within each folder,
    // which makes a forgotten class easy to spot. A new class needs both its include and its call.
    AllGroupsProfessorPanel::registerWithFactory(factory);
    CourseLectureConfigurationPanel::registerWithFactory(factory);
    CourseLectureSubLecturesPanel::registerWithFactory(factory);
    CourseOptionalLecturesPanel::registerWithFactory(factory);
    CourseOptionsPanel::registerWithFactory(factory);
    FixSessionsPanel::registerWithFactory(factory);
    FreeFormPanel::registerWithFactory(factory);
    GroupGeneralPanel::registerWithFactory(factory);
    GroupLectureOptionsPanel::registerWithFactory(factory);
    GroupLectureSubLecturesPanel::registerWithFactory(factory);
    // This class and the two after it have no include of their own name above; the same holds for
    // SessionRelationsPanel and the four StandBy classes, so look for such a class in a header
    // that covers several.
    GroupLectureTabbedPanel::registerWithFactory(factory);
    GroupSubLecturePanel::registerWithFactory(factory);
    GroupSubLectureTabbedView::registerWithFactory(factory);
    ItineraryPanel::registerWithFactory(factory);
    LectureGeneralPanel::registerWithFactory(factory);
    LectureGroupPanel::registerWithFactory(factory);
    LectureRelationshipPanel::registerWithFactory(factory);
    ManySchedulablePanel::registerWithFactory(factory);
    MeetingPanel::registerWithFactory(factory);
    ObjectGeneratorListPanel::registerWithFactory(factory);
    ProfessorOptionsPanel::registerWithFactory(factory);
    ProfileManagementPanel::registerWithFactory(factory);
    RoomSelector::registerWithFactory(factory);
    RoomSessionSelector::registerWithFactory(factory);
    SchoolStatisticsPanel::registerWithFactory(factory);
    SeminarsCyclesPanel::registerWithFactory(factory);
    SessionRelationsPanel::registerWithFactory(factory);
    StandByCandidateSelectPanel::registerWithFactory(factory);
    StandByProfessorAssignPanel::registerWithFactory(factory);
    StandByTimeSlotAssignPanel::registerWithFactory(factory);
    StandByTimeTablePanel::registerWithFactory(factory);
    SummarizableStatisticsPanel::registerWithFactory(factory);
    SynchronisationPanel::registerWithFactory(factory);
    TimeCollectionPanel::registerWithFactory(factory);
    WishesPanel::registerWithFactory(factory);
}

}  // namespace kt
