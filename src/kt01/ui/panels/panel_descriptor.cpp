/*
 * Holds a fixed table from tree node type to panel descriptors, and a second one from title key to
 * catalogue text. getPanelsForNodeType copies a node type's list out of the first table, sorts it
 * by priority and hands it to the caller, who may change it freely. A descriptor's type string is
 * what the panel factory later searches for its known texts, while its title key goes to
 * localizedPanelTitle. Both tables are built on first use and only read afterwards, so no set-up
 * call is needed.
 */
#include "kt01/ui/panels/panel_descriptor.h"

#include <algorithm>
#include <map>

#include "generated/messages.h"

namespace kt {

// Takes the strings by value and moves them into the members, so a caller passing temporaries, as
// panel() does, pays for no extra copy.
PanelDescriptor::PanelDescriptor(QString type, QString titleKey, int priority)
    : m_type(std::move(type))
    , m_titleKey(std::move(titleKey))
    , m_priority(priority)
{
}

// Two descriptors that differ only in priority are equal, so a set or a contains() call treats
// them as one. qHash has to leave out the same field.
bool PanelDescriptor::operator==(const PanelDescriptor& other) const
{
    return m_type == other.m_type && m_titleKey == other.m_titleKey;
}

// Mixes just the fields that operator== compares. If the priority were hashed too, equal
// descriptors could land in different buckets and hash lookups would miss them.
size_t qHash(const PanelDescriptor& descriptor, size_t seed)
{
    // The QString overload comes from Qt and is found through the argument type, although this
    // function hides the global name inside the namespace.
    return qHash(descriptor.type(), seed) ^ qHash(descriptor.titleKey(), seed);
}

namespace {

using Table = std::map<TreeNodeType, QList<PanelDescriptor>>;

// Lets the table below be written with plain u"" literals. fromUtf16 gets no length, so it reads
// up to the terminating zero.
PanelDescriptor panel(const char16_t* type, const char16_t* titleKey, int priority)
{
    return PanelDescriptor(QString::fromUtf16(type), QString::fromUtf16(titleKey), priority);
}

// Each type string must contain the text of one of the panel factory's rows, or creating the panel
// throws. It need not equal the class that is built: "GroupLectureTabbedView" leads to the builder
// of GroupLectureTabbedPanel.
Table buildTable()
{
    using T = TreeNodeType;
    // Four of the multi-selection node types share this one-panel list. manyLectures is the
    // exception and gets the synchronisation panel instead.
    const auto manyView = [] { return QList<PanelDescriptor>{panel(u"ManySchedulablePanel", u"multiView", 1)}; };
    // The lists are written in falling priority, but the order shown comes from the numbers. A new
    // panel can use a gap: rooms have 4, 2 and 1, so a panel with 3 would appear between the
    // timetable and the statistics.
    return Table{
        {T::school,
            {panel(u"FreeFormPanel", u"comments", 5), panel(u"SchoolStatisticsPanel", u"statistics", 4),
                panel(u"SeminarsCyclesPanel", u"groupings", 3), panel(u"TimeCollectionPanel", u"timeCollections", 2)}},
        {T::professor,
            {panel(u"FixSessionsPanel", u"timetable", 4), panel(u"ProfessorOptionsPanel", u"options", 3),
                panel(u"SummarizableStatisticsPanel", u"statistics", 2), panel(u"WishesPanel", u"wishes", 1)}},
        {T::group,
            {panel(u"FixSessionsPanel", u"timetable", 5), panel(u"GroupGeneralPanel", u"general", 4),
                panel(u"SummarizableStatisticsPanel", u"statistics", 3), panel(u"RoomSelector", u"rooms", 1)}},
        {T::course,
            {panel(u"CourseOptionsPanel", u"options", 2),
                panel(u"CourseOptionalLecturesPanel", u"optionalLectures", 1)}},
        {T::room,
            {panel(u"FixSessionsPanel", u"timetable", 4), panel(u"SummarizableStatisticsPanel", u"statistics", 2),
                panel(u"WishesPanel", u"wishes", 1)}},
        {T::meeting,
            {panel(u"FixSessionsPanel", u"timetable", 3), panel(u"LectureGeneralPanel", u"professors", 2),
                panel(u"WishesPanel", u"wishes", 1), panel(u"RoomSelector", u"rooms", 0)}},
        {T::courseLecture,
            {panel(u"CourseLectureConfigurationPanel", u"general", 6),
                panel(u"AllGroupsProfessorPanel", u"assignAllGroups", 5),
                panel(u"LectureRelationshipPanel", u"relationships", 4), panel(u"RoomSelector", u"rooms", 3),
                panel(u"WishesPanel", u"wishes", 1)}},
        {T::groupLecture, {panel(u"GroupLectureTabbedView", u"", 1)}},
        {T::courseMultiLecture,
            {panel(u"CourseLectureConfigurationPanel", u"general", 6),
                panel(u"CourseLectureSubLecturesTab", u"sublectures", 5),
                panel(u"LectureRelationshipPanel", u"relationships", 4), panel(u"WishesPanel", u"wishes", 1)}},
        {T::groupMultiLecture,
            {panel(u"FixSessionsPanel", u"timetable", 4), panel(u"GroupLectureSubLecturesTab", u"sublectures", 3),
                panel(u"LectureRelationshipPanel", u"relationships", 2),
                panel(u"GroupLectureOptionsPanel", u"options", 1)}},
        {T::courseSubLecture, {panel(u"LectureGeneralPanel", u"general", 3), panel(u"RoomSelector", u"rooms", 1)}},
        {T::groupSubLecture, {panel(u"GroupSubLectureTabbedView", u"", 1)}},
        {T::courses, {panel(u"ObjectGeneratorList<Course>", u"courses", 1)}},
        {T::groups, {panel(u"ObjectGeneratorList<StudentGroup>", u"groups", 1)}},
        {T::lectures,
            {panel(u"ObjectGeneratorList<Lecture>", u"lectures", 1),
                panel(u"LectureProfileManagementPanel", u"profiles", 0)}},
        {T::professors,
            {panel(u"ObjectGeneratorList<Professor>", u"professors", 1),
                panel(u"ProfessorProfileManagementPanel", u"profiles", 0)}},
        {T::rooms, {panel(u"ObjectGeneratorList<Room>", u"rooms", 1)}},
        {T::meetings, {panel(u"ObjectGeneratorList<Meeting>", u"meetings", 1)}},
        {T::standbys, {panel(u"ObjectGeneratorList<StandBy>", u"standbys", 1)}},
        {T::manyLectures, {panel(u"SynchronisationPanel", u"synchronisation", 1)}},
        {T::manyProfessors, manyView()},
        {T::manyGroups, manyView()},
        {T::manyRooms, manyView()},
        {T::manySubLectures, manyView()},
        {T::standby,
            {panel(u"StandByCandidateSelectPanel", u"candidates", 4),
                panel(u"StandByTimeSlotAssignPanel", u"timeSlots", 3),
                panel(u"StandByProfessorAssignPanel", u"professors", 2),
                panel(u"StandByTimeTablePanel", u"timetable", 1)}},
    };
}

const Table& table()
{
    // The language makes the initialisation of a local static run once, at the first call, even if
    // several threads arrive together.
    static const Table instance = buildTable();
    return instance;
}

}  // namespace

QList<PanelDescriptor> PanelConfiguration::getPanelsForNodeType(TreeNodeType type)
{
    // A node type without an entry is no error: it gets an empty list and so shows no panels.
    const auto found = table().find(type);
    if (found == table().end())
        return {};
    // A copy, because the table is const and shared by every later call. QList shares its data
    // until it is written to, so the sort below detaches this list and leaves the table's
    // untouched.
    QList<PanelDescriptor> panels = found->second;
    // The comparison uses > to put the highest number first, and must stay strict: with >=, equal
    // priorities would break the ordering rules that std::stable_sort relies on.
    std::stable_sort(panels.begin(), panels.end(),
        [](const PanelDescriptor& a, const PanelDescriptor& b) { return a.priority() > b.priority(); });
    return panels;
}

// Pairs each key with a pointer to a member function of S, which is called only once the key has
// matched. The static table therefore holds no translated text and serves catalogues of different
// languages. For example, "assignAllGroups" and "professors" both end in strings.professors().
QString localizedPanelTitle(const S& strings, const QString& titleKey)
{
    using Message = QString (S::*)() const;
    // Compared in this order; the first equal key decides.
    static const std::vector<std::pair<QString, Message>> messages = {
        {QStringLiteral("comments"), &S::panelTitleComments},
        {QStringLiteral("statistics"), &S::panelTitleStatistics},
        {QStringLiteral("groupings"), &S::panelTitleGroupings},
        {QStringLiteral("timeCollections"), &S::panelTitleTimeCollections},
        {QStringLiteral("options"), &S::panelTitleOptions},
        {QStringLiteral("optionalLectures"), &S::panelTitleOptionalLectures},
        {QStringLiteral("timetable"), &S::panelTitleTimetable},
        {QStringLiteral("general"), &S::panelTitleGeneral},
        {QStringLiteral("sublectures"), &S::panelTitleSublectures},
        {QStringLiteral("profiles"), &S::panelTitleProfiles},
        {QStringLiteral("relationships"), &S::panelTitleRelationships},
        {QStringLiteral("multiView"), &S::panelTitleMultiView},
        {QStringLiteral("standbys"), &S::panelTitleStandbys},
        {QStringLiteral("candidates"), &S::panelTitleCandidates},
        {QStringLiteral("timeSlots"), &S::panelTitleTimeSlots},
        {QStringLiteral("synchronisation"), &S::panelTitleSynchronisation},
        {QStringLiteral("wishes"), &S::panelTitleWishes},
        {QStringLiteral("assignAllGroups"), &S::professors},
        {QStringLiteral("professors"), &S::professors},
        {QStringLiteral("courses"), &S::courses},
        // The header of a course's student-group list.
        {QStringLiteral("groups"), &S::studentGroups},
        {QStringLiteral("lectures"), &S::lectures},
        {QStringLiteral("meetings"), &S::meetings},
        {QStringLiteral("rooms"), &S::rooms},
    };
    // A linear search is enough for two dozen keys. QString's == compares letter case too, so
    // "Rooms" does not find "rooms".
    for (const auto& [key, message] : messages) {
        if (key == titleKey)
            return (strings.*message)();
    }
    // A key added to the panel table without an entry here shows up on the tab as the raw key.
    return titleKey;
}

}  // namespace kt
