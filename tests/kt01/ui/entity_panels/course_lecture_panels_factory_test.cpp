/*
 * Checks that the tab type names registered by the application lead to the right panel classes for
 * course and course-lecture objects. The fixture registers the real panels once its members exist,
 * and each check then sends a type name and an object through the factory and looks at the class
 * that comes back.
 */
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/ui/entity_panels/all_groups_professor_panel.h"
#include "kt01/ui/entity_panels/course_lecture_configuration_panel.h"
#include "kt01/ui/entity_panels/course_lecture_sub_lectures_tab.h"
#include "kt01/ui/entity_panels/course_optional_lectures_panel.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"

namespace kt {
namespace {

// The tab types of the tree's course and course-lecture nodes reach the panels of this folder
// through the application's registration.
class CourseLecturePanelsFactoryTest : public test::PanelFixture {
protected:
    CourseLecturePanelsFactoryTest() { registerRealPanels(); }

    // An unknown type and a panel of the wrong class fail in the same way in the test, since
    // dynamic_cast yields null for both a null pointer and a foreign class.
    BasePanel* create(const QString& type, KTObject* object)
    {
        return PanelFactory::createPanel(PanelDescriptor(type, QString(), 1), *f.document, object, *bus);
    }

    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(CourseLecturePanelsFactoryTest, EachTabTypeBuildsItsPanel)
{
    EXPECT_NE(dynamic_cast<CourseLectureConfigurationPanel*>(
                  create(QStringLiteral("CourseLectureConfigurationPanel"), f.maths)),
        nullptr);
    // The same type name serves simple and multi-lectures.
    EXPECT_NE(dynamic_cast<CourseLectureConfigurationPanel*>(
                  create(QStringLiteral("CourseLectureConfigurationPanel"), f.languages)),
        nullptr);
    EXPECT_NE(
        dynamic_cast<AllGroupsProfessorPanel*>(create(QStringLiteral("AllGroupsProfessorPanel"), f.maths)), nullptr);
    // Here the type name and the class differ: the name ends in Tab, while the object built is the
    // panel around that tab.
    EXPECT_NE(dynamic_cast<CourseLectureSubLecturesPanel*>(
                  create(QStringLiteral("CourseLectureSubLecturesTab"), f.languages)),
        nullptr);
    auto* optional =
        dynamic_cast<CourseOptionalLecturesPanel*>(create(QStringLiteral("CourseOptionalLecturesPanel"), f.year1));
    ASSERT_NE(optional, nullptr);
    EXPECT_EQ(optional->course(), f.year1);
}

}  // namespace
}  // namespace kt
