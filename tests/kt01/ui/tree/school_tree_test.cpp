/*
 * Exercises the school tree without its widget, in three layers: the builder that turns a school
 * into nested nodes, the item model over those nodes, and the selection logic. The builder tests
 * compare labels and expansion keys, and the model is also run under Qt's own model tester. The
 * selection tests extend the same fixture with a message bus. Each handled selection is then
 * judged by the last message published and the last callback received.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLocale>

#include "generated/messages.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/tree/school_tree_builder.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/ui/tree/school_tree_selection.h"

namespace kt::test {
namespace {

// Takes the labels of one level only and keeps their order, so comparing the result also checks
// the sorting.
QStringList labelsOf(const std::vector<SchoolTreeNode>& nodes)
{
    QStringList labels;
    for (const SchoolTreeNode& node : nodes)
        labels.append(node.label);
    return labels;
}

// Looks through the top rows only and returns a reference into the vector it is given. A temporary
// from rows() will do within a single expression; a reference that is kept needs the rows in a
// named variable.
const SchoolTreeNode& section(const std::vector<SchoolTreeNode>& rows, const QString& nodeString)
{
    for (const SchoolTreeNode& row : rows) {
        if (row.nodeString == nodeString)
            return row;
    }
    // Throwing fails the test at once, where a reference return type leaves no way to report a
    // missing row.
    throw std::runtime_error("no section");
}

class SchoolTreeTest : public SchoolTest {
protected:
    // The group also gets its own lecture of Maths, separate from the course's; tests fetch it
    // with groupLectureOf.
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Course 7"));
        maths = addLecture(*course, QStringLiteral("Maths"));
        groupA = addGroup(*course, QStringLiteral("A"));
    }

    // Builds afresh from the school's present state on each call, so rows taken earlier do not
    // show later changes.
    std::vector<SchoolTreeNode> rows(bool showOptional = true)
    {
        return SchoolTreeBuilder::build(*school, *strings, showOptional);
    }

    // The expected labels are English, so the language is fixed.
    std::unique_ptr<S> strings = S::delegate().load(QLocale(QStringLiteral("en")));
    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* groupA = nullptr;
};

// The school header is a row beside the sections and not their parent, which is why section() can
// search a single list.
TEST_F(SchoolTreeTest, SectionsFollowTheSchoolHeader)
{
    const auto tree = rows();
    EXPECT_EQ(labelsOf(tree), QStringList({"Test School", "Courses", "Professors", "Rooms", "Meetings"}));
    // A school without a name still needs a header, so a default text stands in.
    school->setName(QString());
    EXPECT_EQ(rows().front().label, QStringLiteral("New Timetable"));
}

TEST_F(SchoolTreeTest, NamesSortIgnoringCaseAndAccents)
{
    // Eve goes in first though it sorts last, and eva goes in before Éva, so the result shows both
    // the sorting and its stability. The names are read as UTF-8 because of the accent.
    for (const char* name : {"Eve", "eva", "Éva"})
        addProfessor(QString::fromUtf8(name));
    // Folded, Éva and eva share the key EVA and keep their order of insertion (stable).
    EXPECT_EQ(labelsOf(section(rows(), QStringLiteral("professors")).children), QStringList({"eva", "Éva", "Eve"}));
}

// Numbers in names sort by their value, not as text ("Teacher 1, 10, 100, 2").
TEST_F(SchoolTreeTest, NumbersInNamesSortByTheirValue)
{
    // Added out of order, so that insertion order cannot pass for sorted order.
    for (const char* name : {"Teacher 10", "Teacher 2", "Teacher 100", "Teacher 1"})
        addProfessor(QString::fromUtf8(name));
    for (const char* name : {"Year 10", "Year 2", "Year 11", "Year 1"})
        addCourse(QString::fromUtf8(name));
    const auto tree = rows();
    EXPECT_EQ(labelsOf(section(tree, QStringLiteral("professors")).children),
        QStringList({"Teacher 1", "Teacher 2", "Teacher 10", "Teacher 100"}));
    // Course 7 comes from SetUp. The text before the number is compared first, so it precedes Year
    // 1 although 7 is greater than 1.
    EXPECT_EQ(labelsOf(section(tree, QStringLiteral("courses")).children),
        QStringList({"Course 7", "Year 1", "Year 2", "Year 10", "Year 11"}));
}

// By name alone "0 Diversified" would come before A and B; its place at the end shows that the
// kind of group outweighs the name.
TEST_F(SchoolTreeTest, DiversificationGroupsComeLastAndCourseHasGroupsThenLectures)
{
    StudentGroup* diversified = addGroup(*course, QStringLiteral("0 Diversified"));
    diversified->kind = GroupKind::diversification;
    addGroup(*course, QStringLiteral("B"));
    // Kept in a variable because courseRow below refers into it.
    const std::vector<SchoolTreeNode> tree = rows();
    const SchoolTreeNode& courseRow = section(tree, QStringLiteral("courses")).children.front();
    EXPECT_EQ(courseRow.expansionKey, QStringLiteral("course_") + QString::number(course->id));
    // The size is asserted before the children are read by position: 0 holds the student groups, 1
    // the lectures.
    ASSERT_EQ(courseRow.children.size(), 2u);
    EXPECT_EQ(labelsOf(courseRow.children), QStringList({"Student Groups", "Lectures"}));
    EXPECT_EQ(labelsOf(courseRow.children[0].children), QStringList({"A", "B", "0 Diversified"}));
    EXPECT_TRUE(courseRow.children[0].children[2].diversification);
}

TEST_F(SchoolTreeTest, LunchAndBreakShowInTheCurrentLanguage)
{
    // The stored name differs from the shown one on purpose, so a label taken from the object
    // would be noticed.
    auto lunch = std::make_unique<CourseSimpleLecture>(QStringLiteral("stored lunch"));
    // The id marks the lecture as Lunch and is set before the object is moved into the course. The
    // assertion after that makes sure adding it did not assign another id.
    lunch->id = CourseLecture::kLunchId;
    CourseLecture* added = course->addLecture(std::move(lunch));
    ASSERT_EQ(added->id, CourseLecture::kLunchId);
    EXPECT_EQ(SchoolTreeBuilder::displayName(*added, *strings, {}), QStringLiteral("Lunch"));
    auto german = S::delegate().load(QLocale(QStringLiteral("de")));
    // The expected text comes from the German messages themselves, so a changed translation does
    // not break the test.
    EXPECT_EQ(SchoolTreeBuilder::displayName(*added, *german, {}), german->sessionLunch());
    const std::vector<SchoolTreeNode> tree = rows();
    // The path leads to the only course and from there to its second child, the Lectures branch.
    const SchoolTreeNode& lectures = section(tree, QStringLiteral("courses")).children.front().children[1];
    EXPECT_TRUE(labelsOf(lectures.children).contains(QStringLiteral("Lunch")));
    // The group's own lecture of Lunch is named after it too.
    GroupLecture* groupLunch = groupLectureOf(*groupA, CourseLecture::kLunchId);
    // Ends the test here if the group has no lunch lecture, as the next line dereferences it.
    ASSERT_NE(groupLunch, nullptr);
    EXPECT_EQ(SchoolTreeBuilder::displayName(*groupLunch, *strings, {}), QStringLiteral("Lunch"));
}

// For one course with one group the keys are six sections, three for the course and one for the
// group. Standbys and professors are included although none were added, and rows without children,
// such as Maths, have no key. A set is compared, so order plays no part.
TEST_F(SchoolTreeTest, ExpandAllOpensEveryBranchButTopics)
{
    school->addRoomCategory(std::make_unique<RoomCategory>(QStringLiteral("Labs")));
    const QString id = QString::number(course->id);
    const QSet<QString> keys = SchoolTreeBuilder::allExpandableKeys(*school);
    const QSet<QString> expected{"courses", "professors", "rooms", "meetings", "standbys", "roomCategories",
        "course_" + id, "groups_" + id, "lectures_" + id, "group_" + QString::number(groupA->id)};
    EXPECT_EQ(keys, expected);
}

TEST_F(SchoolTreeTest, ModelPassesTheItemModelTesterAndFollowsTheSchool)
{
    SchoolTreeModel model(*school, *strings);
    // Fatal mode aborts the run as soon as the model breaks a rule of Qt's item models, including
    // during the later rebuild. The tester is declared after the model and so is destroyed before
    // it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // This local index hides the fixture's lecture of the same name, hence this->maths in the
    // call.
    const QModelIndex maths =
        model.find(QStringLiteral("group_lecture"), QString::number(groupLectureOf(*groupA, this->maths->id)->id));
    ASSERT_TRUE(maths.isValid());
    EXPECT_EQ(maths.data().toString(), QStringLiteral("Maths"));
    EXPECT_EQ(maths.parent().data(SchoolTreeModel::NodeStringRole).toString(), QStringLiteral("group"));
    // Each change of the school asks for one rebuild at the next turn of the event loop.
    addProfessor(QStringLiteral("Ada"));
    // A second change before the event loop turns; both are covered by the one pending rebuild.
    addProfessor(QStringLiteral("Grace"));
    EXPECT_TRUE(model.isRebuildPending());
    // Until the rebuild the model keeps its old rows, although the school already has two
    // professors.
    EXPECT_EQ(model.rowCount(model.findByExpansionKey(QStringLiteral("professors"))), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isRebuildPending());
    // The branch is looked up again by its key, because an index from before the rebuild may no
    // longer be valid.
    EXPECT_EQ(model.rowCount(model.findByExpansionKey(QStringLiteral("professors"))), 2);
}

// Checks the choice of icon on nodes made by hand, then walks a real model to make sure each name
// it uses is known to the font. A misspelt name would get past the first part if the table had the
// same mistake, but not past the second.
TEST_F(SchoolTreeTest, EveryRowHasTheIconOfItsKindFromTheShippedFont)
{
    struct Case {
        QString nodeString;
        bool diversification;
        bool multi;
        QString icon;
    };
    // The node type decides the icon, except that a group marked as diversification gets
    // call_split in place of group. A node with an empty type falls back to label.
    const Case cases[] = {
        {"school", false, false, "account_balance"}, {"course", false, false, "class"},
        {"group", false, false, "group"}, {"group", true, false, "call_split"}, {"group_lecture", false, false, "book"},
        {"group_multi_lecture", false, true, "library_books"}, {"professor", false, false, "person"},
        {"roomCategory", false, false, "style"}, {"", false, false, "label"},  // a diversification topic
    };
    for (const Case& c : cases) {
        SchoolTreeNode node;
        node.nodeString = c.nodeString;
        node.diversification = c.diversification;
        node.multi = c.multi;
        EXPECT_EQ(SchoolTreeModel::iconNameFor(node), c.icon) << c.nodeString.toStdString();
    }

    // Each row of a school with every kind of row names a glyph of the icon font.
    addProfessor(QStringLiteral("Ada"));
    addRoom(QStringLiteral("R1"));
    school->addRoomCategory(std::make_unique<RoomCategory>(QStringLiteral("Labs")));
    QStringList fontNames;
    for (const char* name : Icons::otherNames())
        fontNames << QString::fromLatin1(name);
    // Created only now that the school is filled, since later changes would reach the model only
    // after the event loop has turned.
    SchoolTreeModel model(*school, *strings);
    // Held in a std::function so that the lambda can call itself by name.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const QString icon = index.data(SchoolTreeModel::IconNameRole).toString();
            EXPECT_TRUE(fontNames.contains(icon)) << index.data().toString().toStdString() << " " << icon.toStdString();
            walk(index);
        }
    };
    // The invalid index stands for the root, so the walk begins at the top rows.
    walk({});
}

class SchoolTreeSelectionTest : public SchoolTreeTest {
protected:
    struct Call {
        QString nodeString;
        std::optional<QString> id;
        int action;
        std::vector<KTObject*> entities;
    };

    // The base SetUp is called explicitly because this override replaces it; without it the
    // course, lecture and group would stay null.
    void SetUp() override
    {
        SchoolTreeTest::SetUp();
        bus.subscribe(kTreeSelectionTopic, [this](const MessageBus::Message& message) { messages.append(message); });
    }

    // An empty map when nothing was published lets a check fail on its value instead of reading
    // from an empty list.
    QVariantMap lastMessage() const { return messages.isEmpty() ? QVariantMap() : messages.back(); }
    // Decodes the entities from the last message, so tests can compare them with the objects
    // themselves.
    EntityList lastEntities() const { return TreeSelectionMessage::fromMap(lastMessage()).selectedEntities(); }

    MessageBus bus;
    QList<QVariantMap> messages;
    std::vector<Call> calls;
    // Declared last, so the bus and calls it uses are constructed before it and destroyed after
    // it. The initialiser dereferences school while the fixture is being constructed, before SetUp
    // runs, so the base class must have it ready by then.
    SchoolTreeSelection selection{*school, &bus,
        [this](const QString& nodeString, const std::optional<QString>& id, int action,
            const std::vector<KTObject*>& entities) {
            calls.push_back({nodeString, id, action, entities});
        }};
};

// The last argument of handleSelection tells whether Ctrl is held. Ada alone publishes professor
// with one entity; adding Bob publishes manyProfessors with both, in the order chosen, and action
// 2. A course cannot join professors, so even with Ctrl the selection then holds the course alone.
TEST_F(SchoolTreeSelectionTest, CtrlGathersProfessorsAndACourseStartsAnew)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    selection.handleSelection(QStringLiteral("professor"), QString::number(ada->id), false);
    EXPECT_EQ(lastMessage().value("nodeType").toString(), QStringLiteral("professor"));
    EXPECT_EQ(lastEntities(), EntityList({ada}));
    EXPECT_FALSE(lastMessage().value("isMultiSelection").toBool());

    selection.handleSelection(QStringLiteral("professor"), QString::number(bob->id), true);
    EXPECT_EQ(lastMessage().value("nodeType").toString(), QStringLiteral("manyProfessors"));
    EXPECT_EQ(lastEntities(), EntityList({ada, bob}));
    EXPECT_TRUE(lastMessage().value("isMultiSelection").toBool());
    EXPECT_EQ(calls.back().action, 2);

    selection.handleSelection(QStringLiteral("course"), QString::number(course->id), true);
    EXPECT_EQ(lastMessage().value("nodeType").toString(), QStringLiteral("course"));
    EXPECT_EQ(lastEntities(), EntityList({course}));
    EXPECT_EQ(calls.back().entities, std::vector<KTObject*>({course}));
}

// Choosing the selected professor again with Ctrl takes her out. The gathered type is cleared with
// the last entity, yet a message still goes out, so listeners learn that nothing is selected: it
// keeps the type professor and carries no entities.
TEST_F(SchoolTreeSelectionTest, RemovingTheLastEntityPublishesACollection)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    selection.handleSelection(QStringLiteral("professor"), QString::number(ada->id), false);
    selection.handleSelection(QStringLiteral("professor"), QString::number(ada->id), true);
    EXPECT_TRUE(selection.multiSelection().empty());
    EXPECT_FALSE(selection.multiSelectionType().has_value());
    EXPECT_EQ(lastMessage().value("nodeType").toString(), QStringLiteral("professor"));
    EXPECT_TRUE(lastEntities().isEmpty());
}

// The published type can differ from the row's: roomCategories goes out as rooms and a
// roomCategory as room. The lectures and groups branches carry the id of their course, so the
// course is their entity.
TEST_F(SchoolTreeSelectionTest, SectionsAndBranchesPublishTheirNodeTypes)
{
    school->addRoomCategory(std::make_unique<RoomCategory>(QStringLiteral("Labs")));
    struct Case {
        QString nodeString;
        std::optional<QString> id;
        QString nodeType;
        EntityList entities;
    };
    RoomCategory* labs = school->roomCategories().front();
    const Case cases[] = {
        {"rooms", std::nullopt, "rooms", {}},
        {"roomCategories", std::nullopt, "rooms", {}},
        {"lectures", QString::number(course->id), "lectures", {course}},
        {"groups", QString::number(course->id), "groups", {course}},
        {"school", std::nullopt, "school", {}},
        {"roomCategory", QString::number(labs->id), "room", {labs}},
    };
    // Ctrl is off, so each selection replaces the one before and the cases do not affect each
    // other.
    for (const Case& c : cases) {
        selection.handleSelection(c.nodeString, c.id, false);
        EXPECT_EQ(lastMessage().value("nodeType").toString(), c.nodeType) << c.nodeString.toStdString();
        EXPECT_EQ(lastEntities(), c.entities) << c.nodeString.toStdString();
    }
}

// Plain and multi lectures of the same side may be gathered together, but a group's lecture and a
// course's may not. With no type gathered yet the answer is false, so there is nothing to join.
TEST_F(SchoolTreeSelectionTest, LecturesOfGroupsAndOfCoursesNeverMix)
{
    EXPECT_TRUE(SchoolTreeSelection::canMultiSelectTogether(QStringLiteral("group_lecture"), "group_multi_lecture"));
    EXPECT_TRUE(SchoolTreeSelection::canMultiSelectTogether(QStringLiteral("course_multi_lecture"), "course_lecture"));
    EXPECT_FALSE(SchoolTreeSelection::canMultiSelectTogether(QStringLiteral("group_lecture"), "course_lecture"));
    EXPECT_FALSE(SchoolTreeSelection::canMultiSelectTogether(std::nullopt, "course"));
    EXPECT_TRUE(SchoolTreeSelection::canMultiSelectTogether(QStringLiteral("course"), "course"));

    // The group's Maths and the course's Maths are separate objects with separate node types.
    // Choosing the second with Ctrl therefore starts anew and leaves only the course's lecture.
    GroupLecture* groupMaths = groupLectureOf(*groupA, maths->id);
    selection.handleSelection(QStringLiteral("group_lecture"), QString::number(groupMaths->id), false);
    selection.handleSelection(QStringLiteral("course_lecture"), QString::number(maths->id), true);
    EXPECT_EQ(lastEntities(), EntityList({maths}));
    EXPECT_EQ(lastMessage().value("nodeType").toString(), QStringLiteral("courseLecture"));
}

// Resolving depends on the node type as well as the id: under groups, an id names the course that
// holds the branch.
TEST_F(SchoolTreeSelectionTest, IdsResolveToTheirObjects)
{
    Room* room = addRoom(QStringLiteral("R1"));
    auto* labs = school->addRoomCategory(std::make_unique<RoomCategory>(QStringLiteral("Labs")));
    GroupLecture* groupMaths = groupLectureOf(*groupA, maths->id);
    const QString courseId = QString::number(course->id);
    EXPECT_EQ(selection.entityById(QStringLiteral("groups"), courseId), course);
    EXPECT_EQ(selection.entityById(QStringLiteral("group_lecture"), QString::number(groupMaths->id)), groupMaths);
    EXPECT_EQ(selection.entityById(QStringLiteral("course_lecture"), QString::number(maths->id)), maths);
    EXPECT_EQ(selection.entityById(QStringLiteral("room"), QString::number(room->id)), room);
    EXPECT_EQ(selection.entityById(QStringLiteral("roomCategory"), QString::number(labs->id)), labs);
    // An unknown id of a known type gives null, and so does an unknown type, which is also
    // reported on the console.
    EXPECT_EQ(selection.entityById(QStringLiteral("group_sub_lecture"), QStringLiteral("99999")), nullptr);
    EXPECT_EQ(selection.entityById(QStringLiteral("nonsense"), courseId), nullptr);
    EXPECT_TRUE(console.contains(QStringLiteral("Unknown entity type: nonsense")));
}

// The keys are the branches to open so that the row becomes visible, without the row's own key.
// For a lecture of group 5 in course 3 they are courses, course_3, groups_3 and group_5; for the
// Lectures branch of that course, only courses and course_3.
TEST_F(SchoolTreeSelectionTest, PathKeysOpenTheBranchesAboveTheEntity)
{
    GroupLecture* groupMaths = groupLectureOf(*groupA, maths->id);
    const QString c = QString::number(course->id);
    const QString g = QString::number(groupA->id);
    EXPECT_EQ(selection.pathKeys(QStringLiteral("group_lecture"), QString::number(groupMaths->id), nullptr),
        (QSet<QString>{"courses", "course_" + c, "groups_" + c, "group_" + g}));
    EXPECT_EQ(selection.pathKeys(QStringLiteral("course_lecture"), QString::number(maths->id), nullptr),
        (QSet<QString>{"courses", "course_" + c, "lectures_" + c}));
    EXPECT_EQ(selection.pathKeys(QStringLiteral("lectures"), c, nullptr), (QSet<QString>{"courses", "course_" + c}));
    // No professor was added here, yet the branch is known: for this type it follows from the type
    // alone.
    EXPECT_EQ(selection.pathKeys(QStringLiteral("professor"), "1", nullptr), (QSet<QString>{"professors"}));
}

}  // namespace
}  // namespace kt::test
