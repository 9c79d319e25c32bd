// Counts how the exports name the students of a FET file's lessons, in teacher-hours (an activity
// counts its duration once per teacher). Every export takes a lesson's student names from
// LessonTexts, so the figures hold for the PDF, the workbook and the web bundle alike; they do
// not depend on where the lessons are placed. Prints, for the school as imported and once more
// with the classes the import keeps taken away (how it was named before the import kept them):
//
//   exact      the names cover exactly the students the activity names
//   file sets  each name is a student set of the file (a year, a group, a subgroup), and
//              together they cover the activity's students exactly
//   literal    the names are the very student sets the activity names
//   listed     a lesson of whole groups (classes) of the file is named subgroup by subgroup
//
// With KT_NAMES_LIST set, each lesson not named by file sets is listed: its students, then the
// names printed. With --workbook, the school's workbook (groups, teachers, rooms) is written into
// FOLDER as FILE.xlsx, to be printed and looked at. Never fails on a figure.
//
//   fet_names_bench [--workbook FOLDER] FILE.fet...
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/lesson_texts.h"
#include "kt01/import_export/fet/fet_importer.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/course.h"
#include "kt01/objects/group_classes.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "run_to_end.h"

namespace {

using Units = std::set<QString>;

// The file's student sets by name: a year, a group or a subgroup, and the smallest sets (the
// school's groups) it holds.
struct StudentSets {
    QHash<QString, Units> units;
    QSet<QString> groups;  // the names of the file's groups (its classes)

    explicit StudentSets(const kt::FetData& data)
    {
        for (const kt::FetYear& year : data.years) {
            Units ofYear;
            for (const kt::FetGroup& group : year.groups) {
                const Units ofGroup = group.subgroups.isEmpty() ? Units{group.name}
                                                                : Units(group.subgroups.begin(), group.subgroups.end());
                units[group.name].insert(ofGroup.begin(), ofGroup.end());
                groups.insert(group.name);
                for (const QString& subgroup : group.subgroups)
                    units[subgroup].insert(subgroup);
                ofYear.insert(ofGroup.begin(), ofGroup.end());
            }
            if (year.groups.isEmpty())
                ofYear.insert(year.name);
            units[year.name].insert(ofYear.begin(), ofYear.end());
        }
    }

    Units of(const QStringList& names) const
    {
        Units all;
        for (const QString& name : names) {
            const Units ofName = units.value(name);
            all.insert(ofName.begin(), ofName.end());
        }
        return all;
    }
};

struct Figures {
    long long hours = 0;
    long long exact = 0;
    long long fileSets = 0;
    long long literal = 0;
    long long listed = 0;
};

// The students a printed name stands for, and the file's name for it (empty when the name is a
// group's label rather than a set of the file).
std::pair<Units, QString> meaningOf(const kt::LessonTexts::Part& part, const StudentSets& sets)
{
    if (const auto* course = dynamic_cast<const kt::Course*>(part.object)) {
        Units units;
        for (const kt::StudentGroup* group : course->normalGroups())
            units.insert(group->getName());
        return {units, course->getName()};
    }
    if (const auto* group = dynamic_cast<const kt::StudentGroup*>(part.object)) {
        // A class of one group names it by the class; a label names it by "Course: group".
        const bool fileName = sets.units.contains(part.text);
        return {Units{group->getName()}, fileName ? part.text : QString()};
    }
    return {sets.units.value(part.text), part.text};
}

void count(const kt::FetActivity& activity, const kt::Session& session, const StudentSets& sets, Figures& figures)
{
    const long long hours = activity.duration.value_or(1) * activity.teachers.size();
    const Units wanted = sets.of(activity.students);
    Units covered;
    QStringList names;
    bool allFileSets = true;
    bool subgroupListed = false;
    for (const kt::LessonTexts::Part& part : kt::LessonTexts::of(session).groups) {
        const auto [units, fileName] = meaningOf(part, sets);
        covered.insert(units.begin(), units.end());
        names.append(fileName);
        allFileSets = allFileSets && !fileName.isEmpty();
        subgroupListed = subgroupListed || (units.size() == 1 && !sets.groups.contains(fileName));
    }
    const bool wholeClasses = std::all_of(activity.students.begin(), activity.students.end(),
        [&](const QString& name) { return !sets.groups.contains(name) || sets.units.value(name).size() > 1; });
    if (qEnvironmentVariableIsSet("KT_NAMES_LIST") && !(covered == wanted && allFileSets))
        std::printf("    %s -> %s\n", qPrintable(activity.students.join(QLatin1Char('+'))),
            qPrintable(kt::LessonTexts::of(session).groupsFor(nullptr)));
    figures.hours += hours;
    figures.exact += covered == wanted ? hours : 0;
    figures.fileSets += covered == wanted && allFileSets ? hours : 0;
    figures.literal +=
        QSet<QString>(names.begin(), names.end()) == QSet<QString>(activity.students.begin(), activity.students.end())
        ? hours
        : 0;
    const bool namesClasses = std::any_of(activity.students.begin(), activity.students.end(),
        [&](const QString& name) { return sets.groups.contains(name); });
    figures.listed += namesClasses && wholeClasses && subgroupListed ? hours : 0;
}

Figures figuresOf(const kt::FetData& data, const kt::FetImporter& importer, const kt::School& school)
{
    const StudentSets sets(data);
    Figures figures;
    for (const kt::FetActivity& activity : data.activities) {
        const qint64 sessionId = importer.activitySessions().value(activity.id);
        const kt::Session* session = sessionId ? school.findSessionById(QString::number(sessionId)) : nullptr;
        if (!session || activity.students.isEmpty() || !activity.active)
            continue;
        count(activity, *session, sets, figures);
    }
    return figures;
}

void print(const char* what, const Figures& figures)
{
    std::printf("  %-16s %6lld teacher-hours: exact %lld, file sets %lld, literal %lld, listed by subgroup %lld\n",
        what, figures.hours, figures.exact, figures.fileSets, figures.literal, figures.listed);
}

// The school's workbook of groups, teachers and rooms, as the export dialog writes it.
void writeWorkbook(const kt::School& school, const QString& path)
{
    kt::ExcelExportService service;
    kt::bench::runToEnd(service.exportWorkbook(school,
        {kt::ExportType::studentGroups, kt::ExportType::professors, kt::ExportType::rooms}, path, kt::ExcelStrings()));
    std::printf("  workbook: %s\n", qPrintable(path));
}

void run(const QString& path, const QString& workbookFolder)
{
    const kt::FetData data = kt::FetXmlParser::parse(kt::xml_import::readInputFile(path));
    kt::FetImporter importer;
    const kt::ImporterResult result = importer.build(data, QStringLiteral("bench"));
    const std::unique_ptr<kt::School> school = kt::School::fromJson(result.school);
    std::printf("%s\n", qPrintable(path));

    print("with classes", figuresOf(data, importer, *school));
    if (!workbookFolder.isEmpty())
        writeWorkbook(
            *school, QDir(workbookFolder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx")));
    for (kt::StudentGroup* group : school->studentGroups())
        group->setImportParameter(kt::kClassesParameter, QString());
    print("without classes", figuresOf(data, importer, *school));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString workbookFolder;
    int first = 1;
    if (argc > 2 && QByteArray(argv[1]) == "--workbook") {
        workbookFolder = QString::fromLocal8Bit(argv[2]);
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: fet_names_bench [--workbook FOLDER] FILE.fet...\n");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        try {
            run(QString::fromLocal8Bit(argv[i]), workbookFolder);
        } catch (const kt::KTException& error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(error.message()));
            return 1;
        }
    }
    return 0;
}
