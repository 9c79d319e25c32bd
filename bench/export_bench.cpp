// Times the three exports of generated schools of growing size: the web timetable bundle (groups,
// teachers and rooms; aim: under 1 s at 12,000 sessions), its spreadsheet workbook (both posters
// and the same items; aim: under 1 s too), every teacher and student group as one combined PDF
// with contents pages, and both school reports. For each it prints the wall time, the processor
// time of all threads and that per thousand sessions (flat when the export grows linearly with
// the school; on a loaded machine the wall time also holds waiting for a core), and the longest
// the event loop waited (the window repaints there; the work runs off the event loop or yields,
// so this stays short whatever the size). Never fails on time.
//
// Each size is run twice: as generated, and with long group texts as real schools have them
// (every group named at length and a lesson that all groups of a course take together, whose
// cells and details list every group), the texts that once made the PDF's fitting search slow.
//
// --fet FILE... exports real schools instead (imported with the FET converter; sessions the file
// leaves unplaced are spread over the week in a fixed pattern, which gives the pages the same
// texts to lay out): the combined PDF of teachers and groups, the group files, the group report
// on A4, each with its pages, its time per page and the smallest word pdftotext reads on its
// pages, in points.
//
//   export_bench [sessions...] [--only web|workbook|pdf] [--repeat n]     (default 3000 6000 12000)
//   export_bench --fet FILE...
//
// --repeat runs each export n times on each school (for a profiler to see the exports rather
// than the making of the school).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "bench_support.h"
#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/web/export_orchestrator.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/objects/course.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "loop_watch.h"
#include "run_to_end.h"
#include "support/school_generator.h"

namespace {

using namespace kt;

const std::set<ExportType> kItemTypes{ExportType::studentGroups, ExportType::professors, ExportType::rooms};

// Whether a real school's session is to be placed by the pattern: not placed yet and not a child
// of a multi-session (which sits where its multi-session does).
bool leftUnplaced(const Session& session)
{
    return !session.isScheduled() && !session.getMultiSession();
}

// Spreads the sessions over their week in a fixed pattern, so that every page has cells to draw;
// with `onlyUnplaced`, only those leftUnplaced.
void placeEverySession(const School& school, bool onlyUnplaced = false)
{
    int next = 0;
    for (Session* session : school.sessions()) {
        if (onlyUnplaced && !leftUnplaced(*session))
            continue;
        const TimeCollection* grid =
            session->getTimeCollection() ? session->getTimeCollection() : school.getTimeCollection();
        if (!grid || grid->getDays() <= 0)
            continue;
        const int day = next % grid->getDays();
        const int slotCount = grid->getNumSlots(day);
        if (slotCount > 0)
            session->setLocation(day, (next / grid->getDays()) % slotCount);
        ++next;
    }
}

// Long group texts as real schools have them: each group named at length and, per course, one
// lesson all its groups take together (the first session of each group's first lecture, joined in
// one multi-session), so its cells and its details list every group of the course.
void addLongGroupTexts(School& school)
{
    for (Course* course : school.courses()) {
        auto* shared = static_cast<MultiSession*>(school.addSession(std::make_unique<MultiSession>()));
        for (StudentGroup* group : course->studentGroups()) {
            group->setName(course->getName() + QStringLiteral(" Bachillerato de Humanidades y Ciencias Sociales, ")
                + group->getName());
            const std::vector<GroupLecture*> lectures = group->getLectures();
            if (lectures.empty() || lectures.front()->sessions().empty())
                continue;
            Session* first = lectures.front()->sessions().front();
            first->setLocation(-1, -1);
            shared->addSession(*first);
        }
        shared->setLocation(0, 0);
    }
}

int pagesOf(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct Timed {
    double seconds = 0;
    double cpuSeconds = 0;
    double longestWaitMs = 0;
};

// The processor time of the whole process, every thread: on a loaded machine the wall time also
// holds the time the export waited for a core.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <typename Run>
Timed timed(Run run)
{
    const bench::LoopWatch watch;
    const double cpu = processCpuSeconds();
    const auto start = bench::Clock::now();
    run();
    return {bench::secondsSince(start), processCpuSeconds() - cpu, watch.longestMs()};
}

void print(const char* what, int sessions, const Timed& time, const QString& detail)
{
    std::printf("%-26s %6.2f s (cpu %6.2f s, %5.3f s per 1000 sessions)  longest loop wait %6.1f ms  %s\n", what,
        time.seconds, time.cpuSeconds, time.cpuSeconds * 1000 / sessions, time.longestWaitMs, qPrintable(detail));
}

void timeWebBundle(const School& school, int sessions)
{
    const QTemporaryDir base;
    ExportOrchestrator orchestrator;
    ExportResult result;
    const Timed time = timed([&] {
        result = bench::runToEnd(
            orchestrator.exportBundle(ExportConfig{kItemTypes, base.path(), QStringLiteral("Timetable")}, school));
    });
    print("web bundle", sessions, time,
        QStringLiteral("%1 items%2").arg(result.itemCount).arg(result.success ? QString() : QStringLiteral(" FAILED")));
}

void timeWorkbook(const School& school, int sessions)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("school.xlsx"));
    ExcelExportService service;
    int sheets = 0;
    const Timed time = timed([&] {
        bench::runToEnd(
            service.exportWorkbook(school, kItemTypes, path, ExcelStrings(), [&](int done, int) { sheets = done; }));
    });
    print("spreadsheet workbook", sessions, time,
        QStringLiteral("%1 sheets, %2 bytes").arg(sheets).arg(QFileInfo(path).size()));
}

void timePdfs(const School& school, int sessions)
{
    const QTemporaryDir folder;
    PDFGenerator generator(school);
    PDFExportConfig config;
    config.saveLocation = folder.path();
    config.combinePdfs = true;
    config.includeTableOfContents = true;
    QStringList paths;
    Timed time = timed([&] {
        paths = bench::runToEnd(
            generator.generateCombinedPDF({ExportType::professors, ExportType::studentGroups}, config, {}));
    });
    print("combined teachers + groups", sessions, time,
        QStringLiteral("%1 pages").arg(paths.isEmpty() ? -1 : pagesOf(paths.front())));
    for (const auto& [report, name] : {std::pair{ReportType::schoolProfessorReport, "professor report (A0)"},
             std::pair{ReportType::schoolStudentGroupReport, "student group report (A0)"}}) {
        config.reportType = report;
        config.pageSize = PageSize::a0;
        time = timed([&] { paths = bench::runToEnd(generator.generatePDFs(config, {})); });
        print(name, sessions, time, QStringLiteral("%1 pages").arg(paths.isEmpty() ? -1 : pagesOf(paths.front())));
    }
}

// Each size as generated, then with long group texts.
std::vector<std::pair<int, bool>> schoolsToRun(const std::vector<int>& sizes)
{
    std::vector<std::pair<int, bool>> schools;
    for (const bool longTexts : {false, true}) {
        for (const int size : sizes)
            schools.emplace_back(size, longTexts);
    }
    return schools;
}

// The height of the smallest word pdftotext reads on the files' pages, in points: word boxes are
// measured against the footer's "Page", printed at the footer's size. -1 when none is read.
double smallestWordPoints(const QStringList& paths)
{
    static const QRegularExpression kWord(
        QStringLiteral(R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re"));
    double perPoint = 0;
    double smallest = -1;
    for (const QString& path : paths) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        if (!text.waitForFinished(300000))
            continue;
        const QString html = QString::fromUtf8(text.readAllStandardOutput());
        for (const QRegularExpressionMatch& match : kWord.globalMatch(html)) {
            const double height = match.captured(2).toDouble() - match.captured(1).toDouble();
            if (perPoint <= 0 && match.captured(3) == QLatin1String("Page"))
                perPoint = height / PDFStyleManager().getFooterStyle().font.pointSizeF();
            if (smallest < 0 || height < smallest)
                smallest = height;
        }
    }
    return perPoint > 0 && smallest >= 0 ? smallest / perPoint : -1;
}

void printReal(const char* what, const Timed& time, const QStringList& paths)
{
    int pages = 0;
    for (const QString& path : paths)
        pages += std::max(0, pagesOf(path));
    std::printf("%-30s %7.2f s (cpu %7.2f s)  %5d files %6d pages  %6.1f ms per page  smallest word %5.2f pt\n", what,
        time.seconds, time.cpuSeconds, static_cast<int>(paths.size()), pages,
        pages > 0 ? time.seconds * 1000 / pages : 0.0, smallestWordPoints(paths));
}

std::unique_ptr<School> importFet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const PreparedConversion prepared = FetConverterService::prepare(file.readAll(), path);
    return School::fromJson(prepared.importResult.school);
}

// The PDFs a school prints most: every teacher and group in one file, a file per group, and the
// group report on A4.
void timeRealSchool(const QString& path)
{
    const std::unique_ptr<School> school = importFet(path);
    if (!school) {
        std::printf("cannot import %s\n", qPrintable(path));
        return;
    }
    const std::vector<Session*> sessions = school->sessions();
    const auto unplaced =
        std::count_if(sessions.begin(), sessions.end(), [](const Session* session) { return leftUnplaced(*session); });
    placeEverySession(*school, true);
    std::printf("school %s: %zu sessions (%d placed by the pattern), %zu teachers, %zu groups\n",
        qPrintable(QFileInfo(path).fileName()), sessions.size(), static_cast<int>(unplaced),
        school->professors().size(), school->studentGroups().size());
    PDFGenerator generator(*school);
    const auto run = [&](const char* what, PDFExportConfig config, bool combined) {
        const QTemporaryDir folder;
        config.saveLocation = folder.path();
        QStringList paths;
        const Timed time = timed([&] {
            paths = combined ? bench::runToEnd(
                        generator.generateCombinedPDF({ExportType::professors, ExportType::studentGroups}, config, {}))
                             : bench::runToEnd(generator.generatePDFs(config, {}));
        });
        printReal(what, time, paths);
    };
    PDFExportConfig config;
    config.combinePdfs = true;
    config.includeTableOfContents = true;
    run("combined teachers + groups", config, true);
    config = PDFExportConfig();
    config.exportType = ExportType::studentGroups;
    run("group files", config, false);
    config.reportType = ReportType::schoolStudentGroupReport;
    config.pageSize = PageSize::a4;
    run("group report (A4)", config, false);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Console::setSink([](const QString&) {});
    std::vector<int> sizes;
    const char* only = nullptr;
    int repeat = 1;
    QStringList fetFiles;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--fet") == 0) {
            while (index + 1 < argc)
                fetFiles << QString::fromLocal8Bit(argv[++index]);
        } else if (std::strcmp(argv[index], "--only") == 0 && index + 1 < argc)
            only = argv[++index];
        else if (std::strcmp(argv[index], "--repeat") == 0 && index + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++index]));
        else
            sizes.push_back(std::atoi(argv[index]));
    }
    for (const QString& path : fetFiles)
        timeRealSchool(path);
    if (!fetFiles.isEmpty())
        return 0;
    if (sizes.empty())
        sizes = {3000, 6000, 12000};
    const auto wanted = [&](const char* part) { return !only || std::strcmp(only, part) == 0; };
    for (const auto& [size, longTexts] : schoolsToRun(sizes)) {
        const test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::ofSessions(size));
        placeEverySession(*generated.school);
        if (longTexts)
            addLongGroupTexts(*generated.school);
        std::printf("school: %d sessions, %zu teachers, %zu groups, %zu rooms%s\n", generated.sessions,
            generated.school->professors().size(), generated.school->studentGroups().size(),
            generated.school->rooms().size(), longTexts ? ", long group texts" : "");
        for (int run = 0; run < repeat; ++run) {
            if (wanted("web"))
                timeWebBundle(*generated.school, generated.sessions);
            if (wanted("workbook"))
                timeWorkbook(*generated.school, generated.sessions);
            if (wanted("pdf"))
                timePdfs(*generated.school, generated.sessions);
        }
    }
    return 0;
}
