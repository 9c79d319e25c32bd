/*
 * Exercises the PDF export from checking the settings and the school to the names, number and
 * content of the files written. Small schools are built in memory, handed to a generator and
 * exported through a task that the tests wait for; results are read back from temporary folders,
 * partly through the Poppler command line tools. The settings choose between one file per item,
 * one combined file and a report. Failures are checked both as category with message and as the
 * sentence the user reads, and cancelled exports by what they leave in the folder.
 */
#include "kt01/export/pdf/pdf_generator.h"

#include <cerrno>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generated/messages.h"

#include "kt01/export/export_failure.h"
#include "kt01/export/pdf/pdf_contents_pages.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/refused_writes.h"
#include "support/scoped_env.h"
#include "support/without_file_capabilities.h"

namespace kt::test {
namespace {

// The message and category of the export error the call raises; fails the test when none.
template <typename Call>
std::pair<QString, ErrorCategory> exportError(Call&& call)
{
    // Other exception types are not caught here and pass on to the test framework. ADD_FAILURE
    // records a failure without returning, so the empty pair below is still needed as a result.
    try {
        call();
    } catch (const PDFGenerationException& error) {
        return {error.message(), error.category()};
    }
    ADD_FAILURE() << "no PDFGenerationException";
    return {};
}

QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// Empties every day of a grid the school holds already (the school refuses to take one so).
void emptyGrid(TimeCollection& grid)
{
    // The days stay, each with zero slots. That is a different state from a grid without days, and
    // the validation has its own message for it.
    for (int day = 0; day < grid.getDays(); ++day)
        grid.setNumSlots(day, 0);
}

// The settings of an export into the folder.
PDFExportConfig exportTo(const QString& folder, ExportType type = ExportType::professors, bool combine = false)
{
    // An empty folder string still counts as a set location. A test that wants the default folder
    // has to reset saveLocation afterwards. Combining also switches the table of contents on.
    PDFExportConfig config;
    config.exportType = type;
    config.saveLocation = folder;
    config.combinePdfs = combine;
    config.includeTableOfContents = combine;
    config.includeSchoolLogo = false;
    return config;
}

// A school on the hourly grid whose teachers are named as given, each teaching one placed lesson.
struct TeacherSchool {
    explicit TeacherSchool(const QStringList& names, const QString& schoolName = QStringLiteral("Kestrune High"))
        : builder(schoolName)
    {
        IDGenerator::instance().resetForTests();
        // Five days with two slots each, the second starting where the first ends: 480 + 60 = 540.
        TimeCollection* grid = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}}));
        Course* course = builder.addCourse(QStringLiteral("ESO1"), grid);
        const CourseLecture* maths =
            SchoolBuilder::addLecture(*course, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
        StudentGroup* group = builder.addGroup(*course, QStringLiteral("1A"));
        SchoolBuilder::place(*SchoolBuilder::lectureOf(*group, *maths), 0, 0, 0);
        // All teachers join the same lecture of 1A, placed once above, so sixty names need no more
        // lessons than one. An empty list leaves the school without teachers but with a usable
        // grid and a group.
        for (const QString& name : names)
            SchoolBuilder::lectureOf(*group, *maths)->addProfessor(*builder.addTeacher(name));
    }

    School& school() { return *builder.school; }

    SchoolBuilder builder;
};

QStringList exportNow(PDFGenerator& generator, const PDFExportConfig& config, const PDFProgressCallback& progress = {},
    std::optional<CancellationToken> token = {})
{
    // Blocks until the export task is done, so the files can be checked right after the call. An
    // exception raised by the export comes out here, which lets exportError and failureOf wrap
    // this call.
    return waitForTask(generator.generatePDFs(config, progress, std::move(token)));
}

TEST(PDFGenerator, SanitisingMakesOneSafeFileNamePart)
{
    struct Case {
        QString name;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Xa Yb"), QStringLiteral("Xa_Yb")},
        {QStringLiteral("A/B: C"), QStringLiteral("A_B__C")},
        {QStringLiteral("<a>|\"b\"\\c?*"), QStringLiteral("_a___b__c__")},
        {QStringLiteral("many \t\n  spaces"), QStringLiteral("many_spaces")},
        {QStringLiteral("  edges  "), QStringLiteral("_edges_")},
        {QStringLiteral("bell\u0007ring"), QStringLiteral("bellring")},
        {QStringLiteral("gap \u0001 here"), QStringLiteral("gap_here")},
        {QStringLiteral("../up"), QStringLiteral(".._up")},
        // Direction controls would show the name reversed in a file manager.
        {QStringLiteral("Room_\u202Egnp.exe"), QStringLiteral("Room_gnp.exe")},
        {QStringLiteral("a\u2066b\u2069c\u200Fd\u061C"), QStringLiteral("abcd")},
        // Letters of a right-to-left script stay.
        {QStringLiteral("\u0635\u0641 7"), QStringLiteral("\u0635\u0641_7")},
        {QString(130, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PDFGenerator::sanitizeFilename(c.name), c.expected) << c.name.toStdString();
}

TEST(PDFGenerator, ACutNameNeverEndsInHalfACharacter)
{
    // The emoji takes two UTF-16 units, the 120th and the 121st. A plain cut at 120 would keep the
    // first half of the pair, so the whole character goes and 119 units remain.
    const QString name = QString(119, QLatin1Char('x')) + QStringLiteral("\U0001F600tail");
    const QString cut = PDFGenerator::sanitizeFilename(name);
    EXPECT_EQ(cut, QString(119, QLatin1Char('x')));
}

TEST(PDFGenerator, ConfigurationValidation)
{
    const QTemporaryDir root;
    // A location of blanks only counts as empty. It is a different case from an unset one, which
    // passes below.
    EXPECT_EQ(exportError([] { PDFGenerator::validateConfig(exportTo(QStringLiteral("   "))); }),
        std::make_pair(QStringLiteral("Save location cannot be empty"), ErrorCategory::configuration));
    // No location means the default folder, which is not checked here.
    PDFExportConfig unset = exportTo(QString());
    unset.saveLocation.reset();
    EXPECT_NO_THROW(PDFGenerator::validateConfig(unset));

    const QString fresh = root.filePath(QStringLiteral("new/deeper"));
    // Validation is not a pure check: it creates the missing folder with its parents and tries a
    // write in it.
    PDFGenerator::validateConfig(exportTo(fresh));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    // The probe is gone afterwards.
    EXPECT_TRUE(QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    const QString file = root.filePath(QStringLiteral("plain.txt"));
    // The temporary QFile closes at the end of the statement and leaves an empty plain file. A
    // folder cannot be made below a file, which the system reports as ENOTDIR.
    QFile(file).open(QIODevice::WriteOnly);
    const QString below = file + QStringLiteral("/sub");
    const auto [message, category] = exportError([&] { PDFGenerator::validateConfig(exportTo(below)); });
    EXPECT_EQ(category, ErrorCategory::configuration);
    EXPECT_EQ(message,
        QStringLiteral("Cannot create save location: ") + below + QStringLiteral(": ") + systemReason(ENOTDIR));
}

TEST(PDFGenerator, AFolderNoOneMayWriteIntoIsRefused)
{
    // The kernel's process folder takes no files, not even from root.
    const QString location = QStringLiteral("/proc/self");
    if (!QFileInfo(location).isDir())
        GTEST_SKIP() << "no /proc";
    const auto [message, category] = exportError([&] { PDFGenerator::validateConfig(exportTo(location)); });
    EXPECT_EQ(category, ErrorCategory::configuration);
    const QString prefix = QStringLiteral("Cannot write to the save location ") + location + QStringLiteral(": ");
    // The system's reason is not pinned to one error code here; the test asks only that some text
    // follows the prefix.
    EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
    EXPECT_GT(message.size(), prefix.size()) << "the system's reason follows";
}

TEST(PDFGenerator, AnUnwritableFolderIsRefusedAndKeepsNoProbe)
{
    // Root normally bypasses permission bits, so a locked folder would still accept the probe. The
    // object has to live until the folder has been tried, hence a named variable and not a
    // temporary.
    const WithoutFileCapabilities asAnyUser;
    if (!asAnyUser.permissionsBind())
        GTEST_SKIP() << "running as root without the right to lower its own capabilities: every folder is writable";
    const QTemporaryDir root;
    const QString locked = root.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    // Read and execute stay, so the folder can be entered and listed; just creating entries in it
    // is denied, which gives EACCES.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(exportError([&] { PDFGenerator::validateConfig(exportTo(locked)); }),
        std::make_pair(
            QStringLiteral("Cannot write to the save location ") + locked + QStringLiteral(": ") + systemReason(EACCES),
            ErrorCategory::configuration));
    // Write permission comes back so that the temporary directory can be removed together with
    // whatever the folder holds.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The error an export raised, for the sentence the user reads; fails the test when none.
std::exception_ptr failureOf(const std::function<void()>& call)
{
    // Catches every type, unlike exportError, and keeps the exception itself. A test can then turn
    // one failure into the user's sentence and also rethrow it to look at its message and
    // category.
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "the export did not fail";
    return nullptr;
}

// A full disk is named as one, whether the probe of the save location meets it or the PDF itself
// does: the log has the system's reason, the user reads that the disk is full, and nothing is left.
TEST(PDFGenerator, AFullDiskSaysTheDiskIsFull)
{
    SmallTmpfs disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.failure().toStdString();
    const QString folder = QDir(disk.path()).filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TeacherSchool s({QStringLiteral("Ada")});
    PDFGenerator generator(s.school());
    ConsoleCapture console;
    // The folder is made and the school built before the disk is filled, so the first thing to run
    // out of space is the probe of the save location. This is why the category below is
    // configuration and not generation.
    ASSERT_TRUE(disk.fill());
    const std::exception_ptr probed = failureOf([&] { exportNow(generator, exportTo(folder)); });
    disk.release();
    ASSERT_TRUE(probed);
    EXPECT_EQ(exportError([&] { std::rethrow_exception(probed); }),
        std::make_pair(
            QStringLiteral("Cannot write to the save location ") + folder + QStringLiteral(": ") + systemReason(ENOSPC),
            ErrorCategory::configuration));
    EXPECT_EQ(exportFailureMessage(*appStrings(), probed),
        QStringLiteral("The files cannot be saved in the folder ") + folder + QStringLiteral(": the disk is full."));
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(PDFGenerator, AFileTooLargeForTheDiskIsNamedAfterTheProbePassed)
{
    const QTemporaryDir folder;
    TeacherSchool s({QStringLiteral("Ada")});
    PDFGenerator generator(s.school());
    // The first export runs without a limit and leaves a complete file, which the limited export
    // then tries to replace.
    ConsoleCapture console;
    // The probe's four bytes pass the limit; the page does not.
    exportNow(generator, exportTo(folder.path()));
    std::exception_ptr cut;
    {
        // The inner block confines the limit to the second export, so that the checks after it run
        // without one.
        const FileSizeLimit limit(kRefusedWriteLimit);
        cut = failureOf([&] { exportNow(generator, exportTo(folder.path())); });
    }
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Professor_Ada.pdf"));
    EXPECT_EQ(exportFailureMessage(*appStrings(), cut),
        QStringLiteral("The file ") + path + QStringLiteral(" could not be written: the file is too large."));
    // A file cut off by the limit could not be larger than the limit. A larger size therefore
    // means that the earlier file is still in place and was not overwritten in part.
    EXPECT_GT(QFileInfo(path).size(), qint64(kRefusedWriteLimit)) << "the file written before stays whole";
}

TEST(PDFGenerator, SchoolValidation)
{
    enum class Grid { usable, none, noDays, noSlots };
    struct Case {
        QString schoolName;
        Grid grid;
        QString message;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("S"), Grid::none,
            QStringLiteral("TimeCollection is missing. A valid time grid is required for PDF generation.")},
        {QStringLiteral("S"), Grid::noDays,
            QStringLiteral("TimeCollection has no days defined. At least one day is required.")},
        {QStringLiteral("S"), Grid::noSlots,
            QStringLiteral("TimeCollection has no time slots defined. At least one time slot is required.")},
    };
    for (const Case& c : cases) {
        SchoolBuilder builder(c.schoolName);
        // The grid is added in a usable state and damaged afterwards, because the school does not
        // accept an empty one. For Grid::none the pointer stays null, and neither of the two
        // branches below touches it.
        TimeCollection* grid =
            c.grid == Grid::none ? nullptr : builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}}));
        if (c.grid == Grid::noDays)
            grid->initialize(0);
        if (c.grid == Grid::noSlots)
            emptyGrid(*grid);
        EXPECT_EQ(exportError([&] { PDFGenerator::validateData(*builder.school); }),
            std::make_pair(c.message, ErrorCategory::data));
    }
    SchoolBuilder valid;
    // Both days are emptied and then day 1 alone gets a slot back. One slot on one day is enough
    // for validation; day 0 may stay empty.
    emptyGrid(*valid.addGrid({{{480, 60}}, {{480, 60}}}));
    valid.school->getTimeCollection()->addSlot(1, 480, 60, TimeCollection::kClassSlot);
    EXPECT_NO_THROW(PDFGenerator::validateData(*valid.school));
    // A new school is printed before anyone names it.
    SchoolBuilder nameless{QString()};
    nameless.addGrid({{{480, 60}}});
    EXPECT_NO_THROW(PDFGenerator::validateData(*nameless.school));
}

// An unnamed school is printed under the title the school tree shows for it, in the labels'
// language: on the pages, in the file's title and in the file names.
TEST(PDFGenerator, AnUnnamedSchoolIsTitledAsTheTreeShowsIt)
{
    KT_REQUIRE_POPPLER();
    ConsoleCapture console;
    // A missing name and a name of blanks are both treated as unnamed. The title then comes from
    // the labels in the settings, not from the school.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        const QTemporaryDir folder;
        TeacherSchool s({QStringLiteral("Ada")}, QString());
        s.school().setName(name);
        PDFGenerator generator(s.school());
        PDFExportConfig config = exportTo(folder.path(), ExportType::professors, true);
        config.labels.untitledSchool = QStringLiteral("Neuer Stundenplan");
        const QStringList combined = waitForTask(generator.generateCombinedPDF({ExportType::professors}, config, {}));
        // The same settings are reused with a report type, which takes over from the kind of
        // export. Both files share the folder because their names end differently.
        config.reportType = ReportType::schoolProfessorReport;
        const QStringList report = exportNow(generator, config);
        EXPECT_EQ(fileNames(combined + report),
            QStringList({"Neuer_Stundenplan_Timetables.pdf", "Neuer_Stundenplan_Professor_Report.pdf"}));
        for (const QString& path : combined + report) {
            const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
            // pdfinfo prints one property per line and pads after the colon. The multiline option
            // lets ^ and $ match at line ends, so the title has to match as a whole and not just
            // as a part.
            EXPECT_TRUE(info.contains(QRegularExpression(
                QStringLiteral("^Title:\\s+Neuer Stundenplan$"), QRegularExpression::MultilineOption)))
                << info.toStdString();
            EXPECT_TRUE(runPoppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                            .contains(QStringLiteral("Neuer Stundenplan")));
        }
    }
}

TEST(PDFGenerator, ItemsComeInTheSchoolsOrderAndGroupsCourseByCourse)
{
    TimetableSchool s;
    const std::vector<const KTObject*> groups = PDFGenerator::itemsForExport(s.school(), ExportType::studentGroups);
    EXPECT_EQ(groups, (std::vector<const KTObject*>{s.group1A, s.group2B}));
    EXPECT_EQ(PDFGenerator::itemsForExport(s.school(), ExportType::professors), std::vector<const KTObject*>{s.ada});
    EXPECT_TRUE(PDFGenerator::itemsForExport(s.school(), ExportType::rooms).empty());
    // The label names the course as well, which tells groups of the same name apart in the
    // contents and in error messages. The plain name is what file names are built from.
    EXPECT_EQ(PDFGenerator::itemLabel(*s.group1A), QStringLiteral("ESO1: 1A"));
    EXPECT_EQ(PDFGenerator::itemName(*s.group1A), QStringLiteral("1A"));
}

TEST(PDFGenerator, ContentsRowsPerPage)
{
    const auto rows = [](PageSize size, PageOrientation orientation) {
        return PDFContentsPages::rowsPerPage(PDFLayoutCalculator::getPageFormat(size, orientation));
    };
    EXPECT_EQ(rows(PageSize::a4, PageOrientation::portrait), 30);
    EXPECT_EQ(rows(PageSize::a4, PageOrientation::landscape), 16);
    EXPECT_EQ(rows(PageSize::letter, PageOrientation::portrait), 25);
    // Even a tiny page gives one row, since a contents page with zero rows could never take an
    // entry.
    EXPECT_EQ(PDFContentsPages::rowsPerPage({200, 100, 0, 0, 0, 0}), 1);
    // An empty list still takes one page, so a combined file without items has something to show.
    // Otherwise the count rounds up: 30 entries fill one page of 30 rows, and the 31st opens a
    // second.
    EXPECT_EQ(PDFContentsPages::pageCount(0, 30), 1);
    EXPECT_EQ(PDFContentsPages::pageCount(30, 30), 1);
    EXPECT_EQ(PDFContentsPages::pageCount(31, 30), 2);
}

TEST(PDFGenerator, SeparateFilesAreNamedByKindAndItem)
{
    const QTemporaryDir folder;
    // Xa Yb is added first, yet Ada's file comes first below: files follow the school's order of
    // teachers, not the order of adding.
    TeacherSchool s({QStringLiteral("Xa Yb"), QStringLiteral("Ada")});
    PDFGenerator generator(s.school());
    std::vector<std::pair<int, int>> progress;
    const QStringList paths =
        exportNow(generator, exportTo(folder.path()), [&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_EQ(
        fileNames(paths), QStringList({QStringLiteral("Professor_Ada.pdf"), QStringLiteral("Professor_Xa_Yb.pdf")}));
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // Progress is reported after an item is done, so it starts at 1 and ends with done equal to
    // total.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // A second export replaces the files of the first.
    EXPECT_EQ(exportNow(generator, exportTo(folder.path())), paths);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST(PDFGenerator, AnItemWithoutANameGivesAFileNamedByKindAndId)
{
    const QTemporaryDir folder;
    // The third name is a single control character, which sanitising removes completely. It falls
    // back to the id just like the empty name, and since ids differ the two teachers do not share
    // a file.
    TeacherSchool s({QString(), QStringLiteral("Ada"), QStringLiteral("\u0007")});
    QStringList expected{QStringLiteral("Professor_Ada.pdf")};
    for (const Professor* teacher : s.school().professors()) {
        if (teacher->getName() != QStringLiteral("Ada"))
            expected.append(QStringLiteral("Professor_%1.pdf").arg(teacher->id));
    }
    ASSERT_EQ(expected.size(), 3);
    PDFGenerator generator(s.school());
    QStringList names = fileNames(exportNow(generator, exportTo(folder.path())));
    // Both lists are sorted because the order among the unnamed teachers is not what is tested
    // here.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST(PDFGenerator, TwoItemsNamedAlikeGetTwoFiles)
{
    const QTemporaryDir folder;
    TimetableSchool s;
    // The new group gives the same file name as the 1A already in the school. Without the added "
    // (2)" the later file would replace the earlier one, as exports overwrite existing files. The
    // number counts repeats within one export, not files already in the folder: a repeated export
    // returns the same paths.
    s.builder.addGroup(*s.school().courses().back(), QStringLiteral("1A"));
    PDFGenerator generator(s.school(), s.logos);
    const QStringList paths = exportNow(generator, exportTo(folder.path(), ExportType::studentGroups));
    EXPECT_EQ(fileNames(paths),
        QStringList({QStringLiteral("StudentGroup_1A.pdf"), QStringLiteral("StudentGroup_1A (2).pdf"),
            QStringLiteral("StudentGroup_2B.pdf")}));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

TEST(PDFGenerator, CombinedFilesAreNamedAfterTheSchool)
{
    const QTemporaryDir folder;
    TeacherSchool s({QStringLiteral("Ada")}, QStringLiteral("A/B: C"));
    PDFGenerator generator(s.school());
    // One kind puts the kind into the file name, the call with several kinds leaves it out, and a
    // report ends in Report. The three can therefore lie side by side in one folder.
    EXPECT_EQ(fileNames(exportNow(generator, exportTo(folder.path(), ExportType::professors, true))),
        QStringList{QStringLiteral("A_B__C_Professor_Timetables.pdf")});
    const QStringList combined =
        waitForTask(generator.generateCombinedPDF({ExportType::professors, ExportType::studentGroups},
            exportTo(folder.path(), ExportType::professors, true), {}));
    EXPECT_EQ(fileNames(combined), QStringList{QStringLiteral("A_B__C_Timetables.pdf")});
    PDFExportConfig report = exportTo(folder.path());
    // The report type decides here: the export type is still professors and combining is off, yet
    // one file for the student groups comes out.
    report.reportType = ReportType::schoolStudentGroupReport;
    EXPECT_EQ(fileNames(exportNow(generator, report)), QStringList{QStringLiteral("A_B__C_StudentGroup_Report.pdf")});
}

TEST(PDFGenerator, NoItemsGiveNoFilesSeparatelyAndOneContentsPageCombined)
{
    KT_REQUIRE_POPPLER();
    const QTemporaryDir folder;
    TeacherSchool s({});
    PDFGenerator generator(s.school());
    EXPECT_TRUE(exportNow(generator, exportTo(folder.path(), ExportType::rooms)).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // With no items, the combined file consists of the contents page alone, matching pageCount(0,
    // 30) = 1.
    const QStringList combined = exportNow(generator, exportTo(folder.path(), ExportType::rooms, true));
    ASSERT_EQ(combined.size(), 1);
    EXPECT_EQ(pageCount(combined.front()), 1);
    EXPECT_TRUE(runPoppler(QStringLiteral("pdftotext"), {combined.front(), QStringLiteral("-")})
                    .contains(QStringLiteral("Table of Contents")));
}

// Sixty teachers; the export is cancelled once the second is painted. The pages are painted on a
// worker, which sees the Cancel before its next page: a few more may be done by then, never all.
struct CancelledExport {
    CancelledExport()
        : s(teacherNames(60))
    {
    }
    static QStringList teacherNames(int count)
    {
        QStringList names;
        // The numbers are padded to two digits, T01 to T60, so that sorting by name gives the same
        // order as counting. Without the zero, T10 would sort before T2.
        for (int teacher = 1; teacher <= count; ++teacher)
            names << QStringLiteral("T%1").arg(teacher, 2, 10, QLatin1Char('0'));
        return names;
    }
    QStringList run(bool combine)
    {
        PDFGenerator generator(s.school());
        CancellationToken token;
        // The callback holds a copy of the token, and cancelling the copy also cancels the one
        // passed to the export, since copies share their state. The generator is a local variable,
        // which is fine because the call returns only after the task has ended.
        return exportNow(
            generator, exportTo(folder.path(), ExportType::professors, combine),
            [token](int done, int) {
                if (done == 2)
                    token.cancel();
            },
            token);
    }

    QTemporaryDir folder;
    TeacherSchool s;
};

TEST(PDFGenerator, CancellingSeparateFilesKeepsTheFilesFinishedBefore)
{
    CancelledExport cancelled;
    const QStringList written = fileNames(cancelled.run(false));
    // The lower bound is firm, as two items were reported done before the Cancel. The upper bound
    // just says that it took effect before the end; the exact number depends on timing.
    ASSERT_GE(written.size(), 2);
    EXPECT_LT(written.size(), 60);
    // The first files in item order, and no other file.
    for (int index = 0; index < written.size(); ++index)
        EXPECT_EQ(written[index], QStringLiteral("Professor_T%1.pdf").arg(index + 1, 2, 10, QLatin1Char('0')));
    QStringList inFolder = QDir(cancelled.folder.path()).entryList(QDir::Files);
    inFolder.sort();
    // Cancelling is not an error: the task returns the paths of the finished files, and the folder
    // holds exactly those, with no partly written file beside them.
    EXPECT_EQ(inFolder, written);
}

// A combined file is written only when all its pages are painted: a cancelled one leaves nothing.
TEST(PDFGenerator, ACancelledCombinedFileIsNotWritten)
{
    CancelledExport cancelled;
    EXPECT_TRUE(cancelled.run(true).isEmpty());
    EXPECT_TRUE(QDir(cancelled.folder.path()).entryList(QDir::Files).isEmpty());
}

// The teacher report of five teachers, to be exported into a folder of its own.
struct TeacherReport {
    // Members are initialised in the order they are declared, before this body runs. The generator
    // needs the school and the settings need the folder, so both must stay below what they use.
    TeacherReport() { config.reportType = ReportType::schoolProfessorReport; }
    const QTemporaryDir folder;
    TeacherSchool s{CancelledExport::teacherNames(5)};
    PDFGenerator generator{s.school()};
    PDFExportConfig config = exportTo(folder.path());
};

TEST(PDFGenerator, ACancelledReportIsNotWritten)
{
    TeacherReport report;
    CancellationToken token;
    // The token is cancelled before the export starts, so the result does not depend on timing.
    // The outcome is an empty list, not an exception.
    token.cancel();
    EXPECT_TRUE(exportNow(report.generator, report.config, {}, token).isEmpty());
    EXPECT_TRUE(QDir(report.folder.path()).entryList(QDir::Files).isEmpty());
}

TEST(PDFGenerator, AReportReportsItsPagesAsTheyArePainted)
{
    TeacherReport report;
    std::vector<std::pair<int, int>> progress;
    const QStringList paths =
        exportNow(report.generator, report.config, [&](int done, int total) { progress.emplace_back(done, total); });
    ASSERT_EQ(paths.size(), 1);
    ASSERT_FALSE(progress.empty());
    // The total is not pinned to a number; the last report has to reach it. The loop below checks
    // that the done count goes 1, 2, 3 without gaps or repeats.
    EXPECT_EQ(progress.back().first, progress.back().second);
    for (std::size_t index = 0; index < progress.size(); ++index)
        EXPECT_EQ(progress[index].first, static_cast<int>(index) + 1);
}

// A course on a grid without slots: its group's page cannot be laid out.
StudentGroup* addGroupWithoutGrid(TimetableSchool& s)
{
    // Only this course's own grid is emptied. The school's main grid stays usable, so validation
    // passes and the failure comes up later, when the page of E1 is laid out.
    TimeCollection* grid = s.builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}}));
    emptyGrid(*grid);
    return s.builder.addGroup(*s.builder.addCourse(QStringLiteral("ESO2 Evening"), grid), QStringLiteral("E1"));
}

TEST(PDFGenerator, AFailingItemIsSkippedInACombinedFileAndLaterEntriesKeepTheirPages)
{
    KT_REQUIRE_POPPLER();
    const QTemporaryDir folder;
    TimetableSchool s;
    s.builder.addGroup(*s.school().courses().front(), QStringLiteral("1B"));
    // Its place matters: ESO2 Evening comes after ESO2 and before the course added next, so there
    // is an entry behind the failing one whose page number could go wrong.
    addGroupWithoutGrid(s);
    // A course after the failing one.
    s.builder.addGroup(*s.builder.addCourse(QStringLiteral("ESO3"), s.hourly), QStringLiteral("3A"));
    PDFGenerator generator(s.school(), s.logos);
    ConsoleCapture console;
    const QStringList paths = exportNow(generator, exportTo(folder.path(), ExportType::studentGroups, true));
    EXPECT_TRUE(console.contains(QStringLiteral("WARNING: PDF export: Skipped the timetable of E1: ")))
        << console.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(paths.size(), 1);
    // One contents page and four timetables: 1A on page 2, 1B on 3, 2B on 4 and 3A on 5. E1 takes
    // no page, so 3A follows 2B directly.
    EXPECT_EQ(pageCount(paths.front()), 5);
    // The layout option keeps a label and its page number on one line of text, and -l 1 stops
    // after the contents page.
    const QString contents = runPoppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"), paths.front(), QStringLiteral("-")});
    // These are regular expressions: " +2" means spaces and then a 2. In the line for E1 the star
    // belongs to the space before it, so the pattern asks for the label followed by nothing but
    // spaces. The skipped group stays listed, without a page number.
    for (const char* line :
        {"ESO1: 1A +2\n", "ESO1: 1B +3\n", "ESO2: 2B +4\n", "ESO2 Evening: E1 *\n", "ESO3: 3A +5\n"})
        EXPECT_TRUE(contents.contains(QRegularExpression(QString::fromLatin1(line)))) << line << contents.toStdString();
}

// The pages say what they say in the interface language: the dialog hands the catalogue's words
// over in the settings, and the worker paints them.
TEST(PDFGenerator, AGermanInterfacePrintsGermanWords)
{
    KT_REQUIRE_POPPLER();
    const QTemporaryDir folder;
    TimetableSchool s;
    PDFGenerator generator(s.school(), s.logos);
    // The catalogue is shared by the whole program. It goes to German just long enough to collect
    // the words and back to English before the exports, so German on the pages has to come from
    // the labels in the settings. Switching back also keeps later tests in English.
    updateAppStrings(QLocale(QStringLiteral("de")));
    const PdfStrings german = PdfStrings::fromCatalogue(*appStrings());
    updateAppStrings(QLocale(QStringLiteral("en")));

    PDFExportConfig combined = exportTo(folder.path(), ExportType::professors, true);
    combined.includeTableOfContents = true;
    combined.labels = german;
    const QStringList timetables = exportNow(generator, combined);
    ASSERT_EQ(timetables.size(), 1);
    PDFExportConfig report = exportTo(folder.path());
    report.reportType = ReportType::schoolStudentGroupReport;
    report.labels = german;
    const QStringList reports = exportNow(generator, report);
    ASSERT_EQ(reports.size(), 1);

    const QString pages = runPoppler(QStringLiteral("pdftotext"), {timetables.front(), QStringLiteral("-")});
    // "Seite 2 von 2" fits one contents page plus the timetable of the single teacher.
    for (const char* word : {"Inhaltsverzeichnis", "Stundenplan der Lehrkraft", "Zeit", "Mo", "Fr", "Seite 2 von 2",
             "mit Kestrune Timetable", "Gemeinsame Stunden im Einzelnen:", "Rhythmus: jede"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(word))) << word << "\n" << pages.toStdString();
    const QString reportText = runPoppler(QStringLiteral("pdftotext"), {reports.front(), QStringLiteral("-")});
    for (const char* word : {"Stundenplanübersicht der Klassen", "Mo", "Seite 1 von"})
        EXPECT_TRUE(reportText.contains(QString::fromUtf8(word))) << word << "\n" << reportText.toStdString();
    // Whole words: the product's name holds "Time".
    for (const char* english : {"Table of Contents", "Professor Schedule", "Schedule Report", "Time", "Mon", "Page",
             "MultiSession", "Pattern"}) {
        const QRegularExpression word(QStringLiteral("\\b") + QString::fromLatin1(english) + QStringLiteral("\\b"));
        EXPECT_FALSE(pages.contains(word)) << english;
        EXPECT_FALSE(reportText.contains(word)) << english;
    }
}

TEST(PDFGenerator, AFailingItemEndsASeparateExportWithTheBuildersMessage)
{
    const QTemporaryDir folder;
    TimetableSchool s;
    addGroupWithoutGrid(s);
    PDFGenerator generator(s.school(), s.logos);
    ConsoleCapture console;
    // In a combined file the same group is skipped with a warning; with separate files it ends the
    // whole export. The message puts the item's label, course included, before the reason given by
    // the page builder.
    const auto [message, category] =
        exportError([&] { exportNow(generator, exportTo(folder.path(), ExportType::studentGroups)); });
    EXPECT_EQ(message,
        QStringLiteral(
            "Failed to generate individual timetable for ESO2 Evening: E1: Time collection has no working days"));
    EXPECT_EQ(category, ErrorCategory::generation);
    // The files of the items before the failing one are written.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST(PDFGenerator, WithoutASaveLocationFilesGoToTheDocumentsFolder)
{
    const QTemporaryDir home;
    // The Documents folder is looked up from the environment. HOME moves it into the temporary
    // directory, and XDG_CONFIG_HOME keeps a user-dirs file of the real account from pointing it
    // elsewhere.
    const ScopedEnv homeVariable("HOME", QFile::encodeName(home.path()));
    const ScopedEnv configVariable("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    TeacherSchool s({QStringLiteral("Ada"), QStringLiteral("Bea")});
    PDFGenerator generator(s.school());
    PDFExportConfig config = exportTo(QString());
    // Passing an empty string would be refused as an empty location; the optional has to be unset
    // to select the default folder.
    config.saveLocation.reset();
    const QStringList paths = exportNow(generator, config);
    ASSERT_EQ(paths.size(), 2);
    // The temporary home starts out empty, so the export also has to create the Documents folder.
    EXPECT_EQ(QFileInfo(paths[0]).absolutePath(), QDir(home.path()).filePath(QStringLiteral("Documents")));
    EXPECT_EQ(QFileInfo(paths[1]).absolutePath(), QFileInfo(paths[0]).absolutePath());
}

TEST(PDFGenerator, ValidationFailsBeforeAnyFileIsWritten)
{
    const QTemporaryDir folder;
    SchoolBuilder gridless{QStringLiteral("S")};
    PDFGenerator generator(*gridless.school);
    ConsoleCapture console;
    const QString missing =
        QStringLiteral("TimeCollection is missing. A valid time grid is required for PDF generation.");
    // Both ways into a combined export check the school first. The error keeps its data category
    // and its own message and is not wrapped as a failure of generation.
    EXPECT_EQ(exportError([&] { exportNow(generator, exportTo(folder.path(), ExportType::professors, true)); }),
        std::make_pair(missing, ErrorCategory::data));
    EXPECT_EQ(exportError([&] {
        waitForTask(generator.generateCombinedPDF({ExportType::rooms}, exportTo(folder.path()), {}));
    }),
        std::make_pair(missing, ErrorCategory::data));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace kt::test
