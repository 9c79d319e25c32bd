// Times the PDF export of a generated school: every teacher and student group as one combined
// file with contents pages, then both school reports. Prints the time, the pages per second and
// the longest the event loop waited between two items (the window repaints there); the writing
// of the file at the end, and a report, are one step each and count only in the time. Then the
// web timetable bundle of the same school (groups, teachers and rooms; aim: under 1 s) and its
// spreadsheet workbook (both posters and the same items; aim: under 2 s). Never fails on time.
//
//   export_bench [sessions=2000]
#include <cstdio>
#include <cstdlib>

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

void printRun(const char* what, const QStringList& paths, double seconds, double longestMs)
{
    const int pages = paths.isEmpty() ? -1 : pagesOf(paths.front());
    std::printf("%-28s %7.2f s  %5d pages  %7.1f pages/s  longest loop wait %7.1f ms\n", what, seconds, pages,
        pages > 0 ? pages / seconds : 0.0, longestMs);
}

void timeWebBundle(const School& school)
{
    const QTemporaryDir base;
    ExportOrchestrator orchestrator;
    const ExportConfig config{{ExportType::studentGroups, ExportType::professors, ExportType::rooms}, base.path(),
        QStringLiteral("Timetable")};
    const bench::LoopWatch watch;
    const auto start = bench::Clock::now();
    const ExportResult result = bench::runToEnd(orchestrator.exportBundle(config, school));
    std::printf("%-28s %7.2f s  %5d items  longest loop wait %7.1f ms%s\n", "web bundle", bench::secondsSince(start),
        result.itemCount, watch.longestMs(), result.success ? "" : "  FAILED");
}

void timeWorkbook(const School& school)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("school.xlsx"));
    ExcelExportService service;
    int sheets = 0;
    const bench::LoopWatch watch;
    const auto start = bench::Clock::now();
    bench::runToEnd(
        service.exportWorkbook(school, {ExportType::studentGroups, ExportType::professors, ExportType::rooms}, path,
            ExcelStrings(), [&](int done, int) { sheets = done; }));
    std::printf("%-28s %7.2f s  %5d sheets  %9lld bytes  longest loop wait %7.1f ms\n", "spreadsheet workbook",
        bench::secondsSince(start), sheets, static_cast<long long>(QFileInfo(path).size()), watch.longestMs());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Console::setSink([](const QString&) {});
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 2000;
    const test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::ofSessions(wanted));
    placeEverySession(*generated.school);
    std::printf("school: %d sessions, %zu teachers, %zu groups\n", generated.sessions,
        generated.school->professors().size(), generated.school->studentGroups().size());

    const QTemporaryDir folder;
    PDFGenerator generator(*generated.school);
    PDFExportConfig config;
    config.saveLocation = folder.path();
    config.combinePdfs = true;
    config.includeTableOfContents = true;
    {
        const bench::LoopWatch watch;
        const auto start = bench::Clock::now();
        const QStringList paths = bench::runToEnd(
            generator.generateCombinedPDF({ExportType::professors, ExportType::studentGroups}, config, {}));
        printRun("combined teachers + groups", paths, bench::secondsSince(start), watch.longestMs());
    }
    config.orientation = PageOrientation::landscape;
    for (const auto& [report, name] : {std::pair{ReportType::schoolProfessorReport, "professor report"},
             std::pair{ReportType::schoolStudentGroupReport, "student group report"}}) {
        config.reportType = report;
        const bench::LoopWatch watch;
        const auto start = bench::Clock::now();
        const QStringList paths = bench::runToEnd(generator.generatePDFs(config, {}));
        printRun(name, paths, bench::secondsSince(start), watch.longestMs());
    }
    timeWebBundle(*generated.school);
    timeWorkbook(*generated.school);
    return 0;
}
