// Times the web timetable export of a generated school: extraction, validation and the writing
// of the bundle (viewer, logo, manifest, time grids, one timetable per student group, teacher
// and room). Every group's sessions are placed on its week first, as after a solver run.
// Usage: web_export_bench [sessions] [runs]     (default: 2000 sessions, 3 runs)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QDirIterator>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "kt01/export/web/export_orchestrator.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "run_to_end.h"
#include "school_generator.h"

namespace {

// Lays the group's sessions on the class slots of its week in order, each where its length fits
// the day; what does not fit stays unplaced.
void placeGroup(const kt::StudentGroup& group)
{
    const kt::TimeCollection* week = group.getTimeCollection();
    if (!week)
        return;
    int day = 0;
    int slot = 0;
    for (kt::GroupLecture* lecture : group.getLectures()) {
        for (kt::Session* session : lecture->sessions()) {
            while (day < week->getDays()
                && (slot + session->getLength() > week->getNumSlots(day)
                    || week->getSlotType(day, slot) != kt::TimeCollection::kClassSlot)) {
                if (slot + session->getLength() > week->getNumSlots(day)) {
                    ++day;
                    slot = 0;
                } else {
                    ++slot;
                }
            }
            if (day >= week->getDays())
                return;
            session->setLocation(day, slot);
            slot += session->getLength();
        }
    }
}

int countFiles(const QString& folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kt::Console::setSink([](const QString&) {});
    const int sessions = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const kt::bench::GeneratedSchool generated = kt::bench::generateSchool({sessions, 1});
    for (kt::StudentGroup* group : generated.school->studentGroups())
        placeGroup(*group);
    int placed = 0;
    for (const kt::Session* session : generated.school->sessions())
        placed += session->isScheduled() ? 1 : 0;
    std::printf("school: %d sessions (%d placed), %zu groups, %zu teachers, %zu rooms\n", generated.sessions, placed,
        generated.school->studentGroups().size(), generated.school->professors().size(),
        generated.school->rooms().size());

    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir base;
        kt::ExportOrchestrator orchestrator;
        const kt::ExportConfig config{
            {kt::ExportType::studentGroups, kt::ExportType::professors, kt::ExportType::rooms}, base.path(),
            QStringLiteral("Timetable")};
        const auto start = std::chrono::steady_clock::now();
        const kt::ExportResult result = kt::bench::runToEnd(orchestrator.exportBundle(config, *generated.school));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!result.success) {
            std::printf("run %d failed: %s\n", run, qPrintable(result.errorMessage.value_or(QString())));
            return 1;
        }
        std::printf("run %d: %d items, %d files in %.1f ms (aim: under 1000 ms)\n", run, result.itemCount,
            countFiles(config.outputPath()), ms);
    }
    return 0;
}
