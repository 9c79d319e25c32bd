// Times the three exports of generated schools of growing size: the web timetable bundle (groups,
// teachers and rooms; aim: under 1 s at 12,000 sessions), its spreadsheet workbook (both posters
// and the same items; aim: under 1 s too), every teacher and student group as one combined PDF
// with contents pages, and both school reports. For each it prints the wall time, the processor
// time of all threads and that per thousand sessions (flat when the export grows linearly with
// the school; on a loaded machine the wall time also holds waiting for a core), and the longest
// the event loop waited (the window repaints there; the work runs off the event loop or yields,
// so this stays short whatever the size). Never fails on time.
//
//   export_bench [sessions...] [--only web|workbook|pdf] [--repeat n]     (default 3000 6000 12000)
//
// --repeat runs each export n times on each school (for a profiler to see the exports rather
// than the making of the school).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "bench_support.h"
#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/web/export_orchestrator.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "loop_watch.h"
#include "run_to_end.h"
#include "support/school_generator.h"

namespace {

using namespace kt;

const std::set<ExportType> kItemTypes{ExportType::studentGroups, ExportType::professors, ExportType::rooms};

// Spreads the sessions over their week in a fixed pattern, so that every page has cells to draw.
void placeEverySession(const School& school)
{
    int next = 0;
    for (Session* session : school.sessions()) {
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
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--only") == 0 && index + 1 < argc)
            only = argv[++index];
        else if (std::strcmp(argv[index], "--repeat") == 0 && index + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++index]));
        else
            sizes.push_back(std::atoi(argv[index]));
    }
    if (sizes.empty())
        sizes = {3000, 6000, 12000};
    const auto wanted = [&](const char* part) { return !only || std::strcmp(only, part) == 0; };
    for (const int size : sizes) {
        const test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::ofSessions(size));
        placeEverySession(*generated.school);
        std::printf("school: %d sessions, %zu teachers, %zu groups, %zu rooms\n", generated.sessions,
            generated.school->professors().size(), generated.school->studentGroups().size(),
            generated.school->rooms().size());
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
