#include "kt01/export/lesson_texts.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/pdf/individual_timetable_generator.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/export/shared_lesson_school.h"
#include "kt01/export/timetable_item.h"
#include "kt01/export/web/export_orchestrator.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/objects/group_classes.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/file_bytes.h"

namespace kt::test {
namespace {

enum class Kind { teacher, group, room };

// One cell of one item's timetable and the lines every export must print in it.
struct LessonCase {
    const char* what;
    Kind kind;
    const char* item;  // a teacher's or room's name, a group's label
    int day;
    int slot;
    const char* subject;
    const char* groups;
    const char* teachers;
    const char* rooms;

    QString lines() const
    {
        QStringList shown;
        for (const char* line : {subject, groups, teachers, rooms}) {
            if (*line)
                shown << QString::fromUtf8(line);
        }
        return shown.join(QLatin1Char('\n'));
    }
};

const LessonCase kCases[] = {
    {"whole class, its teacher", Kind::teacher, "Ada", 0, 0, "Maths", "7", "", "R101"},
    {"whole class, one of its groups", Kind::group, "7: 7a", 0, 0, "Maths", "7", "Ada", "R101"},
    {"whole class, its room", Kind::room, "R101", 0, 0, "Maths", "7", "Ada", ""},
    {"two classes, one teacher", Kind::teacher, "Bruno", 2, 2, "PE", "8, 9a", "Chen", "Gym"},
    {"two classes, the other teacher", Kind::teacher, "Chen", 2, 2, "PE", "8, 9a", "Bruno", "Gym"},
    {"two classes, the group of the partial class", Kind::group, "9: 9a", 2, 2, "PE", "8", "Bruno, Chen", "Gym"},
    {"two classes, their room", Kind::room, "Gym", 2, 2, "PE", "8, 9a", "Bruno, Chen", ""},
    {"any room, its teacher", Kind::teacher, "Chen", 1, 1, "Art", "7a", "", ""},
    {"any room, its group", Kind::group, "7: 7a", 1, 1, "Art", "", "Chen", ""},
};

const KTObject* findItem(const School& school, Kind kind, const QString& name)
{
    switch (kind) {
    case Kind::teacher:
        for (const Professor* teacher : school.professors()) {
            if (teacher->getName() == name)
                return teacher;
        }
        break;
    case Kind::group:
        for (const StudentGroup* group : school.studentGroups()) {
            if (group->getDescription() == name)
                return group;
        }
        break;
    case Kind::room:
        for (const Room* room : school.rooms()) {
            if (room->getName() == name)
                return room;
        }
        break;
    }
    return nullptr;
}

QString prefixOf(Kind kind)
{
    switch (kind) {
    case Kind::teacher:
        return QStringLiteral("prof_");
    case Kind::group:
        return QStringLiteral("sg_");
    case Kind::room:
        return QStringLiteral("room_");
    }
    return {};
}

// The text of the item's PDF page in the cell of the day and slot.
QString pdfCell(const School& school, const KTObject& item, int day, int slot)
{
    IndividualTimetableLayout layout =
        PDFLayoutCalculator::calculateIndividualTimetableLayout(item, PageSize::a4, PageOrientation::landscape);
    const TimetablePageContent content =
        IndividualTimetableGenerator::buildContent(item, layout, ItemSessions(&school));
    for (const TimetableCell& cell : content.days.at(static_cast<std::size_t>(day)).cells) {
        if (cell.firstRow == slot)
            return cell.text;
    }
    return QStringLiteral("<no cell>");
}

// The exports of one school: its web bundle and its workbook, written once for every item.
class WrittenExports {
public:
    explicit WrittenExports(const School& school)
    {
        const std::set<ExportType> types{ExportType::studentGroups, ExportType::professors, ExportType::rooms};
        ExportOrchestrator orchestrator(TemplateCopier(), LogoCopier(LogoStore(m_folder.path())));
        const ExportResult bundle = waitForTask(
            orchestrator.exportBundle(ExportConfig{types, m_folder.path(), QStringLiteral("bundle")}, school));
        EXPECT_TRUE(bundle.success) << bundle.errorMessage.value_or(QString()).toStdString();
        const QString workbook = m_folder.filePath(QStringLiteral("school.xlsx"));
        ExcelExportService service;
        waitForTask(service.exportWorkbook(school, types, workbook, ExcelStrings()));
        m_workbook = XlsxReader::read(fileBytes(workbook));
    }

    // The session of the item's timetable file placed on the day and slot.
    QJsonObject bundleSession(Kind kind, const KTObject& item, int day, int slot) const
    {
        const QString file = m_folder.filePath(QStringLiteral("bundle/timetables/tt_") + prefixOf(kind)
            + QString::number(item.id) + QStringLiteral(".json"));
        const QJsonArray sessions = QJsonDocument::fromJson(fileBytes(file)).object()[u"sessions"].toArray();
        for (const QJsonValue& session : sessions) {
            const QJsonObject object = session.toObject();
            if (object[u"dayOfWeek"].toInt() == day && object[u"timeSlot"].toInt() == slot)
                return object;
        }
        return {};
    }

    // The cell of the item's sheet in the slot's row and the day's column.
    QString workbookCell(const QString& sheet, int day, int slot) const
    {
        const XlsxGrid* grid = m_workbook.find(sheet);
        if (!grid)
            return QStringLiteral("<no sheet>");
        // Under the title row and the day headers.
        return grid->at(static_cast<std::size_t>(slot) + 2).at(static_cast<std::size_t>(day) + 1);
    }

private:
    QTemporaryDir m_folder;
    XlsxGrids m_workbook;
};

void expectTheSameTexts(const School& school)
{
    const WrittenExports written(school);
    for (const LessonCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf8(c.item);
        const KTObject* item = findItem(school, c.kind, name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(pdfCell(school, *item, c.day, c.slot), c.lines());
        const QJsonObject session = written.bundleSession(c.kind, *item, c.day, c.slot);
        ASSERT_FALSE(session.isEmpty());
        const std::pair<const char*, const char*> fields[] = {{"lectureName", c.subject},
            {"studentGroupName", c.groups}, {"professorName", c.teachers}, {"roomName", c.rooms}};
        for (const auto& [key, expected] : fields) {
            const QString field = QString::fromLatin1(key);
            // An empty text is left out of the session's object.
            EXPECT_EQ(session.contains(field), *expected != '\0') << key;
            EXPECT_EQ(session[field].toString(), QString::fromUtf8(expected)) << key;
        }
        QSet<QString> used;
        EXPECT_EQ(written.workbookCell(sanitizeSheetName(name, used), c.day, c.slot), c.lines());
    }
}

TEST(LessonTexts, EveryExportNamesTheClassesTeachersAndRoomsOfASharedLesson)
{
    SharedLessonSchool s;
    expectTheSameTexts(s.school());
}

TEST(LessonTexts, TheSchoolSavedAndReopenedGivesTheSameTexts)
{
    SharedLessonSchool s;
    const std::unique_ptr<School> reopened = s.reopened();
    expectTheSameTexts(*reopened);
}

TEST(LessonTexts, ACourseIsNamedOnlyWhenAllItsGroupsTakePart)
{
    SharedLessonSchool s;
    const LessonTexts whole = LessonTexts::of(*s.wholeClass);
    EXPECT_EQ(whole.groupsFor(nullptr), QStringLiteral("7"));
    // The course stays on a group's page: the lesson is the whole class's.
    EXPECT_EQ(whole.groupsFor(s.group7a), QStringLiteral("7"));
    const LessonTexts two = LessonTexts::of(*s.twoClasses);
    EXPECT_EQ(two.groupsFor(nullptr), QStringLiteral("8, 9a"));
    EXPECT_EQ(two.groupsFor(s.group9a), QStringLiteral("8"));
    EXPECT_EQ(two.teachersFor(s.chen), QStringLiteral("Bruno"));
    // A single group keeps its own name, even when it is its course's only group taking part.
    EXPECT_EQ(LessonTexts::of(*s.art).groupsFor(nullptr), QStringLiteral("7a"));
}

TEST(LessonTexts, TheAnyRoomPlaceholderIsNeverARoom)
{
    SharedLessonSchool s;
    EXPECT_TRUE(LessonTexts::of(*s.art).rooms.empty());
    // Next to a real room the placeholder still says nothing.
    auto* lecture = dynamic_cast<GroupLecture*>(s.art->getParentLecture());
    ASSERT_NE(lecture, nullptr);
    lecture->addRoomID(QString::number(s.r101->id));
    s.art->notifyListeners();
    EXPECT_EQ(LessonTexts::of(*s.art).roomsFor(nullptr), QStringLiteral("R101"));
}

// Course 5 of four groups in two pairs of overlapping classes (5a, 5b by form; 5DF, 5MP by
// language), course 6 of two groups that are each a class of their own, course 7 without classes.
struct ClassesSchool {
    ClassesSchool()
    {
        IDGenerator::instance().resetForTests();
        TimeCollection* week = builder.addGrid(std::vector<std::vector<SlotSpec>>(1, {{480, 60}}));
        Course* five = builder.addCourse(QStringLiteral("5"), week);
        add(*five, "5aDF", {"5a", "5DF"});
        add(*five, "5aMP", {"5a", "5MP"});
        add(*five, "5bDF", {"5b", "5DF"});
        add(*five, "5bMP", {"5b", "5MP"});
        Course* six = builder.addCourse(QStringLiteral("6"), week);
        add(*six, "6a", {"6a"});
        add(*six, "6b", {"6b"});
        Course* seven = builder.addCourse(QStringLiteral("7"), week);
        add(*seven, "7a", {});
        add(*seven, "7b", {});
    }

    void add(Course& course, const char* name, const QStringList& classes)
    {
        StudentGroup* group = builder.addGroup(course, QString::fromUtf8(name));
        if (!classes.isEmpty())
            setClassNames(*group, classes);
        groups.insert(group->getName(), group);
    }

    std::vector<StudentGroup*> set(const QString& names) const
    {
        std::vector<StudentGroup*> chosen;
        for (const QString& name : names.split(QLatin1Char(' ')))
            chosen.push_back(groups.value(name));
        return chosen;
    }

    SchoolBuilder builder;
    QHash<QString, StudentGroup*> groups;
};

QString joinedNames(const std::vector<LessonTexts::Part>& parts)
{
    QStringList texts;
    for (const LessonTexts::Part& part : parts)
        texts.append(part.text);
    return texts.join(QStringLiteral(", "));
}

TEST(LessonTexts, ASetOfGroupsIsNamedByTheFewestNamesThatCoverItExactly)
{
    const ClassesSchool s;
    const std::pair<const char*, const char*> cases[] = {
        {"5aDF 5aMP", "5a"},
        {"5aDF 5bDF", "5DF"},
        {"5aDF 5aMP 5bDF 5bMP", "5"},
        // Overlapping classes may both be named: two names instead of three groups.
        {"5aDF 5aMP 5bDF", "5a, 5DF"},
        // A class is named only when all its groups take part.
        {"5aDF 5bMP", "5aDF, 5bMP"},
        {"5aDF", "5aDF"},
        // A class of one group names it; the whole course takes the course's name.
        {"6a", "6a"},
        {"6a 6b", "6"},
        {"5aDF 5aMP 6b", "5a, 6b"},
        // Without classes: the course, else the groups' labels.
        {"7a 7b", "7"},
        {"7a", "7a"},
        {"7a 5aDF 5aMP 5bDF 5bMP", "5, 7a"},
        // A group listed twice counts once.
        {"5aDF 5aMP 5aDF", "5a"},
    };
    for (const auto& [set, expected] : cases) {
        SCOPED_TRACE(set);
        EXPECT_EQ(joinedNames(LessonTexts::groupNames(s.set(QString::fromUtf8(set)))), QString::fromUtf8(expected));
    }
}

TEST(LessonTexts, AClassOfOneGroupIsLeftOutOnThatGroupsPageALargerClassStays)
{
    const ClassesSchool s;
    LessonTexts texts;
    texts.groups = LessonTexts::groupNames(s.set(QStringLiteral("6a")));
    EXPECT_EQ(texts.groupsFor(s.groups.value(QStringLiteral("6a"))), QString());
    texts.groups = LessonTexts::groupNames(s.set(QStringLiteral("5aDF 5aMP")));
    EXPECT_EQ(texts.groupsFor(s.groups.value(QStringLiteral("5aDF"))), QStringLiteral("5a"));
}

TEST(LessonTexts, AClassesParameterThatIsNoListOfTextsNamesNoClass)
{
    const ClassesSchool s;
    StudentGroup* group = s.groups.value(QStringLiteral("7a"));
    for (const char* text : {"5a", "[\"5a\", 3]", "{\"5a\": 1}", "[\"5a\""}) {
        SCOPED_TRACE(text);
        group->setImportParameter(kClassesParameter, QString::fromUtf8(text));
        EXPECT_TRUE(classNamesOf(*group).isEmpty());
        EXPECT_EQ(joinedNames(LessonTexts::groupNames(s.set(QStringLiteral("7a")))), QStringLiteral("7a"));
    }
}

}  // namespace
}  // namespace kt::test
