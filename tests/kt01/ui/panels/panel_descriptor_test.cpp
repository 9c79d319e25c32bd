/*
 * Pins the lookups behind the tabs: which panels a tree node type gets and in what order, how a
 * title key becomes text, and how node types map to and from names. The tests call these lookups
 * directly, with no document and no widgets. Descriptors are reduced to their type strings where
 * only the order matters, so expected rows read as plain lists.
 */
#include "kt01/ui/panels/panel_descriptor.h"

#include <gtest/gtest.h>

#include "kt01/services/localization/app_strings.h"

namespace kt {
namespace {

// Keeps the order of the list, which is what the caller compares; title keys and priorities are
// dropped.
QStringList typesOf(const QList<PanelDescriptor>& panels)
{
    QStringList types;
    for (const PanelDescriptor& panel : panels)
        types << panel.type();
    return types;
}

TEST(PanelConfigurationTest, PanelsOfNodeTypesInPriorityOrder)
{
    struct Case {
        TreeNodeType type;
        QStringList types;
    };
    const std::vector<Case> cases = {
        {TreeNodeType::meeting,
            {QStringLiteral("FixSessionsPanel"), QStringLiteral("LectureGeneralPanel"), QStringLiteral("WishesPanel"),
                QStringLiteral("RoomSelector")}},
        {TreeNodeType::groupLecture, {QStringLiteral("GroupLectureTabbedView")}},
        {TreeNodeType::professors,
            {QStringLiteral("ObjectGeneratorList<Professor>"), QStringLiteral("ProfessorProfileManagementPanel")}},
        {TreeNodeType::course, {QStringLiteral("CourseOptionsPanel"), QStringLiteral("CourseOptionalLecturesPanel")}},
        {TreeNodeType::manyRooms, {QStringLiteral("ManySchedulablePanel")}},
        {TreeNodeType::standby,
            {QStringLiteral("StandByCandidateSelectPanel"), QStringLiteral("StandByTimeSlotAssignPanel"),
                QStringLiteral("StandByProfessorAssignPanel"), QStringLiteral("StandByTimeTablePanel")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typesOf(PanelConfiguration::getPanelsForNodeType(c.type)), c.types)
            << treeNodeTypeText(c.type).toStdString();

    // The empty title key is intended: a group lecture has a single panel, and the container then
    // shows no header text above it.
    const auto groupLecture = PanelConfiguration::getPanelsForNodeType(TreeNodeType::groupLecture);
    EXPECT_TRUE(groupLecture.front().titleKey().isEmpty());
}

TEST(PanelConfigurationTest, EveryNodeTypeHasPanelsSortedByPriority)
{
    for (TreeNodeType type : allTreeNodeTypes()) {
        const auto panels = PanelConfiguration::getPanelsForNodeType(type);
        ASSERT_FALSE(panels.isEmpty()) << treeNodeTypeText(type).toStdString();
        // Compares neighbours, starting at 1 so that panels[i - 1] exists. A node type with one
        // panel skips the loop, and equal priorities are accepted.
        for (qsizetype i = 1; i < panels.size(); ++i)
            EXPECT_GE(panels[i - 1].priority(), panels[i].priority()) << treeNodeTypeText(type).toStdString();
    }
}

TEST(PanelConfigurationTest, ResultIsACopy)
{
    // Changes to the returned list must not reach the stored configuration, so a second lookup
    // still has to give all four professor panels.
    auto panels = PanelConfiguration::getPanelsForNodeType(TreeNodeType::professor);
    panels.removeFirst();
    panels.clear();
    EXPECT_EQ(PanelConfiguration::getPanelsForNodeType(TreeNodeType::professor).size(), 4);
}

TEST(PanelDescriptorTest, EqualityIgnoresPriority)
{
    // a and b differ only in priority, 1 and 7, and must be equal with equal hashes, as a hash
    // container requires of equal keys. c differs from a only in its title key, which is enough to
    // make it unequal.
    const PanelDescriptor a(QStringLiteral("WishesPanel"), QStringLiteral("wishes"), 1);
    const PanelDescriptor b(QStringLiteral("WishesPanel"), QStringLiteral("wishes"), 7);
    const PanelDescriptor c(QStringLiteral("WishesPanel"), QStringLiteral("timetable"), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
}

TEST(PanelTitleTest, TitleKeysTranslate)
{
    const auto strings = appStrings();
    // Keys are matched by exact case: "wishes" translates to "Wishes", while "WISHES" comes back
    // unchanged, just like an unknown key. Two keys may share a text, as "assignAllGroups" and
    // "professors" do, and an empty key gives an empty title.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("groups"), QStringLiteral("Student Groups")},
        {QStringLiteral("unknownKey"), QStringLiteral("unknownKey")},
        {QString(), QString()},
        {QStringLiteral("assignAllGroups"), QStringLiteral("Professors")},
        {QStringLiteral("professors"), QStringLiteral("Professors")},
        {QStringLiteral("Wishes"), QStringLiteral("Wishes")},
        {QStringLiteral("wishes"), QStringLiteral("Wishes")},
        {QStringLiteral("timeCollections"), QStringLiteral("Time Collections")},
        {QStringLiteral("multiView"), QStringLiteral("Multi-View")},
        {QStringLiteral("standbys"), QStringLiteral("Stand-bys")},
        {QStringLiteral("WISHES"), QStringLiteral("WISHES")},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(localizedPanelTitle(*strings, key), text) << key.toStdString();
}

TEST(TreeNodeTypeTest, NamesRoundTripInDeclarationOrder)
{
    // Adding a node type to the list means changing this count too.
    ASSERT_EQ(allTreeNodeTypes().size(), 25U);
    EXPECT_EQ(treeNodeTypeName(TreeNodeType::courseLecture), QStringLiteral("courseLecture"));
    EXPECT_EQ(treeNodeTypeText(TreeNodeType::standby), QStringLiteral("TreeNodeType.standby"));
    // Getting the same type back from its name also proves that no two types share a name.
    for (TreeNodeType type : allTreeNodeTypes())
        EXPECT_EQ(treeNodeTypeFromName(treeNodeTypeName(type)), type);
    // The lookup is case-sensitive, and a name it does not know gives an empty optional instead of
    // a default type.
    EXPECT_FALSE(treeNodeTypeFromName(QStringLiteral("CourseLecture")).has_value());
}

}  // namespace
}  // namespace kt
