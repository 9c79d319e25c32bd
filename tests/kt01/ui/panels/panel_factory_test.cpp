/*
 * Covers how a panel type string and a selected object become a panel: which class is built, which
 * object or list it receives, and when an error panel or an exception comes instead. Stub builders
 * stand in for the real ones, so tests can read back what a panel was given. Further tests cover
 * the factory's static cache: its keys, hits, limit of 50, and the fate of panels that are
 * evicted, cleared or released. The last test checks the wishes report on its own, without the
 * factory.
 */
#include "kt01/ui/panels/panel_factory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/panels/error_panel.h"
#include "kt01/ui/support/panel_fixture.h"

namespace kt {
namespace {

using test::StubPanel;

// Title key and priority are fixed because the tests that use this vary only the type.
PanelDescriptor descriptor(const QString& type)
{
    return PanelDescriptor(type, QString(), 1);
}

// Holds the objects that are passed as entities. They are members so that their addresses stay
// valid for the whole test body, since the stub panels keep pointers to them.
class PanelFactoryTest : public test::PanelFixture {
protected:
    // Runs before each test, as gtest constructs a new fixture every time, so a builder that one
    // test takes away is stubbed again for the next.
    PanelFactoryTest() { registerStubs(); }

    // Leaving out the entity makes a request without a selection. Two calls with equal arguments
    // describe the same request, which the cache tests rely on.
    BasePanel* create(const QString& type, const PanelEntity& entity = {})
    {
        return PanelFactory::createPanel(descriptor(type), *document, entity, *bus);
    }

    Professor professor{QStringLiteral("Ada")};
    Course course{QStringLiteral("Year 1")};
    StudentGroup group{QStringLiteral("1A")};
    RoomInstance room{QStringLiteral("Lab")};
    Meeting meeting{QStringLiteral("Staff")};
    CourseSimpleLecture courseLecture{QStringLiteral("Maths")};
    CourseMultiLecture courseMultiLecture{QStringLiteral("Sports")};
    CourseSubLecture courseSubLecture{QStringLiteral("French")};
    GroupSimpleLecture groupLecture{QStringLiteral("Maths 1A")};
};

TEST_F(PanelFactoryTest, RowsChooseThePanelClassAndWhatItGets)
{
    // type and panelClass differ where several types share a class: the three ObjectGeneratorList
    // types all build ObjectGeneratorListPanel and are told apart by extra. object is what the
    // stub must have received; it is null where the row hands on no single object, as for
    // SchoolStatisticsPanel, which is given a professor and passes none.
    struct Case {
        QString type;
        PanelEntity entity;
        QString panelClass;
        KTObject* object;
        QString extra;  // list configuration or profile kind
    };
    const std::vector<Case> cases = {
        {QStringLiteral("ObjectGeneratorList<Professor>"), {}, QStringLiteral("ObjectGeneratorListPanel"), nullptr,
            QStringLiteral("professorConfig")},
        {QStringLiteral("ObjectGeneratorList<StudentGroup>"), {}, QStringLiteral("ObjectGeneratorListPanel"), nullptr,
            QStringLiteral("studentGroupConfig")},
        {QStringLiteral("ObjectGeneratorList<Lecture>"), {}, QStringLiteral("ObjectGeneratorListPanel"), nullptr,
            QStringLiteral("courseLectureConfig")},
        {QStringLiteral("ProfessorProfileManagementPanel"), {}, QStringLiteral("ProfileManagementPanel"), nullptr,
            QStringLiteral("ProfessorProfile")},
        {QStringLiteral("ProfileManagementPanel"), {}, QStringLiteral("ProfileManagementPanel"), nullptr,
            QStringLiteral("ProfessorProfile")},
        {QStringLiteral("LectureProfileManagementPanel"), {}, QStringLiteral("ProfileManagementPanel"), nullptr,
            QStringLiteral("LectureProfile")},
        {QStringLiteral("FixSessionsPanel"), &professor, QStringLiteral("FixSessionsPanel"), &professor, {}},
        {QStringLiteral("RoomSelector"), &group, QStringLiteral("RoomSelector"), &group, {}},
        {QStringLiteral("LectureGeneralPanel"), &meeting, QStringLiteral("LectureGeneralPanel"), &meeting, {}},
        // Not Professable, but its tab says where its teachers are chosen.
        {QStringLiteral("LectureGeneralPanel"), &courseSubLecture, QStringLiteral("LectureGeneralPanel"),
            &courseSubLecture, {}},
        {QStringLiteral("CourseLectureConfigurationPanel"), &courseLecture,
            QStringLiteral("CourseLectureConfigurationPanel"), &courseLecture, {}},
        {QStringLiteral("GroupLectureTabbedView"), &groupLecture, QStringLiteral("GroupLectureTabbedPanel"),
            &groupLecture, {}},
        {QStringLiteral("CourseLectureSubLecturesTab"), &courseMultiLecture,
            QStringLiteral("CourseLectureSubLecturesPanel"), &courseMultiLecture, {}},
        {QStringLiteral("WishesPanel"), &room, QStringLiteral("WishesPanel"), &room, {}},
        // A student group is wishable though not among the known kinds: built, with a warning line.
        {QStringLiteral("WishesPanel"), &group, QStringLiteral("WishesPanel"), &group, {}},
        {QStringLiteral("SchoolStatisticsPanel"), &professor, QStringLiteral("SchoolStatisticsPanel"), nullptr, {}},
    };
    for (const Case& c : cases) {
        auto* panel = dynamic_cast<StubPanel*>(create(c.type, c.entity));
        ASSERT_NE(panel, nullptr) << c.type.toStdString();
        EXPECT_EQ(panel->panelClass, c.panelClass) << c.type.toStdString();
        EXPECT_EQ(panel->object, c.object) << c.type.toStdString();
        // The table expects at most one of the two strings for each row, so joining them lets a
        // single column check both, and a stray value in the other one breaks the match.
        EXPECT_EQ(panel->listConfiguration + panel->profileKind, c.extra) << c.type.toStdString();
        // Compares addresses: the panel must refer to the document it was requested for, not to a
        // copy.
        EXPECT_EQ(&panel->dataEnvironment(), document.get());
        EXPECT_FALSE(panel->isEmbedded());
    }
    EXPECT_TRUE(console.contains(
        QStringLiteral("PanelFactory: warning - Entity passed interface check but is not a known type: StudentGroup")));
}

TEST_F(PanelFactoryTest, ListRowsGetAList)
{
    Professor other(QStringLiteral("Bo"));
    auto* many = dynamic_cast<StubPanel*>(
        create(QStringLiteral("ManySchedulablePanel"), PanelEntity(EntityList{&professor, &other})));
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->objects, (EntityList{&professor, &other}));
    // A single object handed to this row arrives as a list of one, so the panel has just one form
    // of input to deal with.
    auto* sync = dynamic_cast<StubPanel*>(create(QStringLiteral("SynchronisationPanel"), &courseLecture));
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->objects, EntityList{&courseLecture});
}

TEST_F(PanelFactoryTest, FailedChecksGiveErrorPanels)
{
    // The details name what was required and what was received. A request without an entity is
    // reported as type null by the interface check, while the wishes row has its own message for
    // that case.
    struct Case {
        QString type;
        PanelEntity entity;
        QString message;
        QString details;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("FixSessionsPanel"), {}, QStringLiteral("The selected entity does not support this panel."),
            QStringLiteral("Required interface: PanelSchedulable\nEntity type: null\n\nPlease ensure the entity "
                           "implements the PanelSchedulable interface.")},
        {QStringLiteral("RoomSelector"), &professor, QStringLiteral("The selected entity does not support this panel."),
            QStringLiteral("Required interface: Roomable\nEntity type: Professor\n\nPlease ensure the entity "
                           "implements the Roomable interface.")},
        {QStringLiteral("GroupSubLectureTabbedView"), &groupLecture,
            QStringLiteral("Invalid entity for GroupSubLecture view"),
            QStringLiteral("Expected: GroupSubLecture\nReceived: GroupSimpleLecture\n\nPlease select a "
                           "GroupSubLecture from the tree.")},
        {QStringLiteral("CourseLectureSubLecturesTab"), &courseLecture,
            QStringLiteral("Invalid entity for SubLectures tab"),
            QStringLiteral("Expected: CourseMultiLecture\nReceived: CourseSimpleLecture\n\nPlease select a "
                           "CourseMultiLecture from the tree.")},
        {QStringLiteral("WishesPanel"), {}, QStringLiteral("No entity selected for Wishes Panel."),
            QStringLiteral("Please select a Professor, Room, CourseLecture, or Meeting.")},
    };
    for (const Case& c : cases) {
        // A failed check is reported by returning an ErrorPanel, not by throwing, so the dynamic
        // type is what tells success from failure.
        auto* panel = dynamic_cast<ErrorPanel*>(create(c.type, c.entity));
        ASSERT_NE(panel, nullptr) << c.type.toStdString();
        EXPECT_EQ(panel->message(), c.message) << c.type.toStdString();
        EXPECT_EQ(panel->details(), c.details) << c.type.toStdString();
    }
    // The reason also goes to the console, under the interface name or the panel class.
    EXPECT_TRUE(console.contains(QStringLiteral("PanelFactory: Interface validation failed for PanelSchedulable")));
    EXPECT_TRUE(console.contains(
        QStringLiteral("PanelFactory: CourseLectureSubLecturesPanel requires a CourseMultiLecture entity")));
}

// What canServe says is what createPanel does: a panel it refuses would be an error panel.
TEST_F(PanelFactoryTest, CanServeTellsWhichObjectsAPanelShows)
{
    RoomCategory category(QStringLiteral("Labs"));
    struct Case {
        QString type;
        KTObject* object;
        bool served;
    };
    // FixSessionsPanel, WishesPanel and RoomSelector each appear with an accepted and a refused
    // object. The last two rows cover a missing object and an unknown type, and both count as
    // served.
    const std::vector<Case> cases = {
        {QStringLiteral("FixSessionsPanel"), &room, true},
        {QStringLiteral("FixSessionsPanel"), &category, false},
        {QStringLiteral("WishesPanel"), &room, true},
        {QStringLiteral("WishesPanel"), &category, false},
        {QStringLiteral("WishesPanel"), &course, false},
        {QStringLiteral("RoomSelector"), &professor, false},
        {QStringLiteral("RoomSelector"), &group, true},
        {QStringLiteral("SummarizableStatisticsPanel"), &category, true},
        {QStringLiteral("FixSessionsPanel"), nullptr, true},
        {QStringLiteral("NoSuchPanel"), &category, true},
    };
    for (const Case& c : cases) {
        // The same type occurs in several rows, so a failure message needs the object's class as
        // well to point at one of them.
        SCOPED_TRACE(
            c.type.toStdString() + " " + (c.object ? c.object->className() : QStringLiteral("null")).toStdString());
        EXPECT_EQ(PanelFactory::canServe(descriptor(c.type), c.object), c.served);
        // Null objects and the unknown type are left out of the comparison. canServe accepts them,
        // but createPanel gives an error panel for FixSessionsPanel without an entity and raises
        // for a type it does not know.
        if (c.object && c.type != QLatin1String("NoSuchPanel")) {
            EXPECT_EQ(dynamic_cast<ErrorPanel*>(create(c.type, c.object)) == nullptr, c.served);
        }
    }
}

TEST_F(PanelFactoryTest, ACourseHasNoWishes)
{
    auto* panel = dynamic_cast<ErrorPanel*>(create(QStringLiteral("WishesPanel"), &course));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), QStringLiteral("Entity does not support wishes"));
    // Split into lines so that the heading, the rule and the ending can be checked by position and
    // the rest by content. With 43 lines, the last one is at index 42.
    const QStringList lines = panel->details().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(0), QStringLiteral("DIAGNOSTIC INFORMATION:"));
    // The heading is underlined with forty box-drawing characters.
    EXPECT_EQ(lines.at(1), QString(40, QChar(0x2501)));
    EXPECT_TRUE(lines.contains(QStringLiteral("  • Runtime Type: Course")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  • Implements Wishable: false")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  • getId(): true")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   The selected entity (Course) does not")));
    EXPECT_EQ(lines.last(), QStringLiteral("   logs that may provide additional context."));
    EXPECT_EQ(lines.size(), 43);
    // Error panels are cached like any panel.
    EXPECT_EQ(create(QStringLiteral("WishesPanel"), &course), panel);
}

TEST_F(PanelFactoryTest, UnknownTypesAndWrongKindsRaise)
{
    // A try block is used instead of EXPECT_THROW because the message text is checked too; FAIL()
    // covers the case where nothing is thrown.
    try {
        create(QStringLiteral("UnknownLecturesTab"), &groupLecture);
        FAIL() << "no error";
    } catch (const KTException& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Panel type UnknownLecturesTab not yet implemented in PanelFactory. Add panel "
                           "instantiation logic in _instantiatePanel method."));
    }
    // Unlike the interface checks, these requests end in exceptions: an unknown element type in a
    // list row gives ArgumentError, and an entity of the wrong kind for its row gives TypeError.
    EXPECT_THROW(create(QStringLiteral("ObjectGeneratorList<Session>")), ArgumentError);
    EXPECT_THROW(create(QStringLiteral("AllGroupsProfessorPanel"), &professor), TypeError);
    EXPECT_THROW(create(QStringLiteral("ManySchedulablePanel"), &course), TypeError);
    // None of the four failed requests may leave an entry behind, or a later request with the same
    // key would find it.
    EXPECT_EQ(PanelFactory::cacheSize(), 0);
}

TEST_F(PanelFactoryTest, ARowWithoutBuilderRaisesAndCachesNothing)
{
    // An empty function leaves the row known but with nothing to build it. A professor passes this
    // row's interface check, so the StateError comes from the missing builder.
    PanelFactory::registerBuilder(QStringLiteral("FixSessionsPanel"), {});
    EXPECT_THROW(create(QStringLiteral("FixSessionsPanel"), &professor), StateError);
    EXPECT_EQ(PanelFactory::cacheSize(), 0);
}

TEST_F(PanelFactoryTest, SameRequestHitsTheCache)
{
    BasePanel* first = create(QStringLiteral("FixSessionsPanel"), &professor);
    // Cleared after the first build, so the log lines checked below come from the second request.
    console.clear();
    EXPECT_EQ(create(QStringLiteral("FixSessionsPanel"), &professor), first);
    const QString key = PanelFactory::generateCacheKey(descriptor(QStringLiteral("FixSessionsPanel")), &professor);
    // The key begins with panel type, runtime class and id, and more follows the last underscore,
    // so only this prefix is compared.
    EXPECT_TRUE(key.startsWith(
        QStringLiteral("FixSessionsPanel_Professor_") + QString::number(professor.id) + QLatin1Char('_')));
    EXPECT_TRUE(console.contains(QStringLiteral("PanelFactory: Cache hit for ") + key));
    PanelFactory::clearCache();
    // The result is not compared with first: that panel was deleted by the clear, and a new one
    // may get the same address.
    EXPECT_NE(create(QStringLiteral("FixSessionsPanel"), &professor), nullptr);
    EXPECT_EQ(PanelFactory::cacheSize(), 1);
}

TEST_F(PanelFactoryTest, LeastRecentlyUsedLeavesAtFiftyOne)
{
    // Held by unique_ptr so that each professor keeps its address while the vector grows; the
    // panels point to them.
    std::vector<std::unique_ptr<Professor>> professors;
    std::vector<BasePanel*> panels;
    for (int i = 0; i < 51; ++i) {
        professors.push_back(std::make_unique<Professor>(QString::number(i)));
        // Distinct ids, 1000 to 1050, keep the 51 requests apart in the cache.
        professors.back()->id = 1000 + i;
    }
    // Professors 0 to 49 fill the cache exactly. The extra request for 0 then makes 1 the least
    // recently used, so adding professor 50 evicts panel 1 and leaves panel 0, although 0 was
    // built first.
    for (int i = 0; i < 50; ++i)
        panels.push_back(create(QStringLiteral("FixSessionsPanel"), professors[i].get()));
    EXPECT_EQ(create(QStringLiteral("FixSessionsPanel"), professors[0].get()), panels[0]);  // a hit just before
    // A QPointer becomes null when its panel is deleted, which lets the test tell a panel that is
    // evicted but still alive from one that is gone.
    QPointer<BasePanel> second = panels[1];
    create(QStringLiteral("FixSessionsPanel"), professors[50].get());
    EXPECT_EQ(PanelFactory::cacheSize(), 50);
    EXPECT_TRUE(PanelFactory::isCached(panels[0]));
    // Evicted; no container shows it, so it is deleted once control is back in the event loop
    // (an eviction may run while the window's bus is still delivering to it).
    EXPECT_FALSE(PanelFactory::isCached(second));
    EXPECT_FALSE(second.isNull());
    // Sends only the events that deleteLater() posts, so the deletion happens here without running
    // a full event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(console.contains(QStringLiteral("PanelFactory: Evicted panel ")
        + PanelFactory::generateCacheKey(descriptor(QStringLiteral("FixSessionsPanel")), professors[1].get())
        + QStringLiteral(" from cache")));
}

TEST_F(PanelFactoryTest, TwoDocumentsGetTwoListPanels)
{
    auto other = makeDocument(QStringLiteral("other"));
    // The descriptor and the empty entity are the same in both requests. Only the document
    // differs, so the cache has to tell documents apart, or the second request would get a panel
    // showing the first document's courses.
    const PanelDescriptor courses(QStringLiteral("ObjectGeneratorList<Course>"), QStringLiteral("courses"), 1);
    auto* first = dynamic_cast<StubPanel*>(PanelFactory::createPanel(courses, *document, {}, *bus));
    auto* second = dynamic_cast<StubPanel*>(PanelFactory::createPanel(courses, *other, {}, *bus));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(&first->dataEnvironment(), document.get());
    EXPECT_EQ(&second->dataEnvironment(), other.get());
    EXPECT_EQ(PanelFactory::createPanel(courses, *document, {}, *bus), first);
    // The second panel refers to a document that is local to this test, so the cache is emptied
    // while that document still exists.
    PanelFactory::clearCache();
}

TEST_F(PanelFactoryTest, ClearingKeepsPanelsThatAreShown)
{
    QWidget container;
    QPointer<BasePanel> shown = create(QStringLiteral("FixSessionsPanel"), &professor);
    QPointer<BasePanel> hidden = create(QStringLiteral("WishesPanel"), &professor);
    // The parent marks this panel as in use; the other one is cached but has none.
    shown->setParent(&container);
    PanelFactory::clearCache();
    // A panel without a parent is deleted during the clear itself, while an evicted one waits for
    // the event loop.
    EXPECT_TRUE(hidden.isNull());
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(PanelFactory::isCached(shown));
    // Given back after the clear, it is no longer the cache's: it goes.
    PanelFactory::releasePanel(shown);
    // The release need not delete on the spot, so pending deletions are run before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST(WishesReportTest, MarksMethodsPresent)
{
    // Facts are filled in by hand, so one flag can be set alone. Only hasGetId is true;
    // getWisher() is left at its default and prints as false. Several checks span line breaks, so
    // the order of the report lines counts too.
    WishesCheckFacts facts;
    facts.runtimeType = QStringLiteral("Course");
    facts.entityId = QStringLiteral("unknown");
    facts.hasGetId = true;
    const QString report = wishesDiagnosticReport(facts);
    EXPECT_TRUE(report.contains(QStringLiteral("  • Entity ID: unknown\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("  • getWisher(): false\n  • getId(): true\n")));
    EXPECT_TRUE(report.contains(
        QStringLiteral("Expected Types:\n  • Professor\n  • Room\n  • CourseLecture\n  • Meeting\n\nRESOLUTION")));
}

}  // namespace
}  // namespace kt
