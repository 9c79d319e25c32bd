/*
 * Checks the small types that the export shares and the list of items it makes from a school. The
 * first tests compare fixed texts: the names of the export types, the text form of an error and
 * the output path. The others build a small school, select some kinds and look at the order, ids,
 * names and sources of the resulting items. Expected ids are put together from the live objects'
 * own ids, after the shared id counter has been reset.
 */
#include "kt01/export/export_models.h"

#include <gtest/gtest.h>

#include "kt01/export/school_builder.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/room_instance.h"

namespace kt::test {
namespace {

// An export type has two texts that are easily confused: the name of the enumeration value, such
// as "studentGroups", and the type word for the data files, such as "studentGroup". For standBy
// both are the same.
struct TypeCase {
    ExportType type;
    const char* name;
    const char* text;
};

class ExportTypeTexts : public testing::TestWithParam<TypeCase> { };

// Both functions are checked on the same value, so swapping them fails for each type but standBy.
TEST_P(ExportTypeTexts, NameTheEnumerationValueAndTheDataFileType)
{
    EXPECT_EQ(toString(GetParam().type), QString::fromLatin1(GetParam().name));
    EXPECT_EQ(exportTypeText(GetParam().type), QString::fromLatin1(GetParam().text));
}

// The rows are listed by hand: a new export type is tested only once it has a row here.
INSTANTIATE_TEST_SUITE_P(All, ExportTypeTexts,
    testing::Values(TypeCase{ExportType::studentGroups, "studentGroups", "studentGroup"},
        TypeCase{ExportType::professors, "professors", "professor"}, TypeCase{ExportType::rooms, "rooms", "room"},
        TypeCase{ExportType::standBy, "standBy", "standBy"}, TypeCase{ExportType::meetings, "meetings", "meeting"}));

// The text form is "ExportError(ExportErrorType.", the value's name, "): " and the message. The
// accessors must still give the type and the bare message, without that prefix.
TEST(ExportError, TextFormNamesTheEnumerationAndValue)
{
    EXPECT_EQ(
        ExportError(ExportErrorType::fileSystem, QStringLiteral("Failed to copy templates: disk full")).toString(),
        QStringLiteral("ExportError(ExportErrorType.fileSystem): Failed to copy templates: disk full"));
    EXPECT_EQ(ExportError(ExportErrorType::dataValidation, QStringLiteral("x")).toString(),
        QStringLiteral("ExportError(ExportErrorType.dataValidation): x"));
    const ExportError missing(ExportErrorType::templateNotFound, QStringLiteral("index.html not found"));
    EXPECT_EQ(missing.type(), ExportErrorType::templateNotFound);
    EXPECT_EQ(missing.message(), QStringLiteral("index.html not found"));
    EXPECT_EQ(
        missing.toString(), QStringLiteral("ExportError(ExportErrorType.templateNotFound): index.html not found"));
}

// The folder name is appended to the base with one "/" between them.
TEST(ExportConfig, OutputPathIsTheBundleFolderInsideTheBase)
{
    const ExportConfig config{{ExportType::rooms}, QStringLiteral("/srv/www"), QStringLiteral("Timetable_2026")};
    EXPECT_EQ(config.outputPath(), QStringLiteral("/srv/www/Timetable_2026"));
}

// Two courses (one without a name), two teachers, a room and a meeting.
struct ItemSchool {
    // The order matters: the grid must exist before the courses that take it, and each course
    // before its group.
    ItemSchool()
    {
        // The id counter is one instance for the whole process, so it is reset before the first
        // object is made; otherwise the ids would depend on the tests that ran earlier.
        IDGenerator::instance().resetForTests();
        TimeCollection* grid = builder.addGrid({{{480, 60}}});
        maths = builder.addGroup(*builder.addCourse(QStringLiteral("ESO1"), grid), QStringLiteral("1A"));
        orphan = builder.addGroup(*builder.addCourse(QString(), grid), QStringLiteral("Guests"));
        // Blaise has to be added directly after Ada: no pointer to him is kept, and a test expects
        // his id to be Ada's plus one.
        ada = builder.addTeacher(QStringLiteral("Ada"));
        builder.addTeacher(QStringLiteral("Blaise"));
        lab = builder.school->addRoom(RoomInstance::withName(QStringLiteral("Lab")));
        staff = builder.school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    }
    // The builder holds the school, and the pointers below refer to objects inside it, so they are
    // valid only as long as this struct.
    SchoolBuilder builder;
    StudentGroup* maths = nullptr;
    StudentGroup* orphan = nullptr;
    Professor* ada = nullptr;
    Room* lab = nullptr;
    Meeting* staff = nullptr;
};

// Keeps the order of the items, so that one comparison checks both which items there are and how
// they are sorted.
QStringList idsOf(const std::vector<ExportItem>& items)
{
    QStringList ids;
    for (const ExportItem& item : items)
        ids << item.id;
    return ids;
}

// Meetings are selected first, yet the teachers must come first in the result: two "prof_" ids and
// then the "meet_" id.
TEST(CreateExportItems, FollowsTheKindOrderWhateverTheSelection)
{
    const ItemSchool s;
    const auto items = createExportItems(*s.builder.school, {ExportType::meetings, ExportType::professors});
    const QString prof = QStringLiteral("prof_");
    EXPECT_EQ(idsOf(items),
        QStringList({prof + QString::number(s.ada->id), prof + QString::number(s.ada->id + 1),
            QStringLiteral("meet_") + QString::number(s.staff->id)}));
    EXPECT_EQ(items.front().type, ExportType::professors);
    // The source is the school's own object and not a copy, hence the comparison of pointers.
    EXPECT_EQ(items.front().source, s.ada);
    EXPECT_EQ(items.back().name, QStringLiteral("Staff"));
    EXPECT_EQ(items.back().type, ExportType::meetings);
}

// A group's name is its course's name, a colon and its own name, as in "ESO1: 1A". A course with
// an empty name is replaced by "No Course". Stand-by is selected too but adds no item, so two
// groups give exactly two items.
TEST(CreateExportItems, NamesGroupsAfterTheirCourse)
{
    const ItemSchool s;
    const auto items = createExportItems(*s.builder.school, {ExportType::studentGroups, ExportType::standBy});
    // The school keeps its courses sorted by name: the nameless one comes first.
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].name, QStringLiteral("No Course: Guests"));
    EXPECT_EQ(items[0].source, s.orphan);
    EXPECT_EQ(items[1].id, QStringLiteral("sg_") + QString::number(s.maths->id));
    EXPECT_EQ(items[1].name, QStringLiteral("ESO1: 1A"));
    EXPECT_EQ(items[1].type, ExportType::studentGroups);
}

// An empty selection gives an empty list, not everything. Stand-by alone gives an empty list too,
// although this school has teachers.
TEST(CreateExportItems, RoomsAndNothingSelected)
{
    const ItemSchool s;
    const auto rooms = createExportItems(*s.builder.school, {ExportType::rooms});
    ASSERT_EQ(rooms.size(), 1U);
    EXPECT_EQ(rooms[0].id, QStringLiteral("room_") + QString::number(s.lab->id));
    EXPECT_EQ(rooms[0].name, QStringLiteral("Lab"));
    EXPECT_TRUE(createExportItems(*s.builder.school, {}).empty());
    EXPECT_TRUE(createExportItems(*s.builder.school, {ExportType::standBy}).empty());
}

}  // namespace
}  // namespace kt::test
