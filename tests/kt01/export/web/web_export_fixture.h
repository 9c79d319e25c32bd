// Runs web timetable exports of the test school into a temporary base folder, recording the
// progress events a listener sees, for the export orchestrator's tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/web/export_orchestrator.h"
#include "kt01/export/web_bundle_school.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/clock.h"

namespace kt::test {

struct ExportRun {
    ExportResult result;
    std::vector<ExportProgress> events;
    bool closed = false;
    bool eventAfterClose = false;

    QStringList messages() const
    {
        QStringList texts;
        for (const ExportProgress& event : events)
            texts << event.message;
        return texts;
    }
};

class WebExportFixture : public testing::Test {
protected:
    // Reacts to each progress event as it arrives (a test's Cancel button).
    using Listener = std::function<void(const ExportProgress&)>;

    ExportConfig config(const QString& folderName = QStringLiteral("Timetable"),
        std::set<ExportType> types = {ExportType::studentGroups, ExportType::professors}) const
    {
        return ExportConfig{std::move(types), base.path(), folderName};
    }

    QString bundle(const QString& folderName = QStringLiteral("Timetable")) const
    {
        return QDir(base.path()).filePath(folderName);
    }

    ExportRun run(const ExportConfig& exportConfig, TemplateCopier templates = TemplateCopier(),
        CancellationToken token = CancellationToken(), const Listener& listener = {})
    {
        ExportOrchestrator orchestrator(std::move(templates), LogoCopier(LogoStore(logoFolder.path())));
        ExportRun outcome;
        QObject::connect(&orchestrator, &ExportOrchestrator::progress, [&](const ExportProgress& event) {
            outcome.eventAfterClose = outcome.eventAfterClose || outcome.closed;
            outcome.events.push_back(event);
            if (listener)
                listener(event);
        });
        QObject::connect(&orchestrator, &ExportOrchestrator::progressClosed, [&] { outcome.closed = true; });
        outcome.result = waitForTask(orchestrator.exportBundle(exportConfig, s.school(), token));
        return outcome;
    }

    // What the base folder holds besides the bundles the test expects: no work folder may stay.
    QStringList baseEntries() const
    {
        return QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The exports are dated by this clock.
    ManualClock clock{Timestamp::fromMicroseconds(1'780'000'000'123'456)};
    ScopedClock useClock{clock};
    WebBundleSchool s;
    QTemporaryDir base;
    QTemporaryDir logoFolder;
};

}  // namespace kt::test
