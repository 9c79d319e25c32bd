// Writes a web timetable bundle in one asynchronous run: a folder with the viewer page, its
// script, style sheet and icon, the school's logo and the JSON data files (manifest.json, one
// timetable per exported item, one file per time grid). The run reads the school and never
// changes it: the timetables are read on the calling (UI) thread, a little at a time between
// turns of the event loop, and the data files are encoded and written on a worker thread. It builds the bundle in a hidden sibling of the chosen folder and renames it into
// place at the end, so a failed or cancelled run leaves nothing behind and an earlier bundle
// stays until the new one is complete. An existing folder at that path is replaced only when an
// earlier export wrote it (it holds the marker file every bundle gets); any other is refused.
//
// The export dialog creates one orchestrator per run, listens to progress, then awaits the run:
//
//     ExportOrchestrator orchestrator;
//     connect(&orchestrator, &ExportOrchestrator::progress, dialog, &ExportDialog::showProgress);
//     ExportResult result = co_await orchestrator.exportBundle(config, school, token);
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/export/export_models.h"
#include "kt01/export/extractors/timecollection_extractor.h"
#include "kt01/export/extractors/timetable_extractor.h"
#include "kt01/export/web/export_validator.h"
#include "kt01/export/web/json_generator.h"
#include "kt01/export/web/logo_copier.h"
#include "kt01/export/web/template_copier.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class School;

class ExportOrchestrator : public QObject {
    Q_OBJECT

public:
    explicit ExportOrchestrator(
        TemplateCopier templates = TemplateCopier(), LogoCopier logos = LogoCopier(), QObject* parent = nullptr);

    // Writes the bundle into config.outputPath(). Never raises: a failure, a refused folder or a
    // cancellation becomes a result with success false and its message. Every progress event
    // and then progressClosed reach the listeners before the result does. The orchestrator and
    // the school must outlive the run; one orchestrator serves one run.
    QCoro::Task<ExportResult> exportBundle(
        ExportConfig config, const School& school, CancellationToken token = CancellationToken());

Q_SIGNALS:
    // Delivered queued, from the event loop, in the order the run reached its steps.
    void progress(const kt::ExportProgress& progress);
    // The last signal of a run.
    void progressClosed();

private:
    struct Extracted;

    QCoro::Task<ExportResult> runExport(ExportConfig config, const School& school, CancellationToken token);
    QCoro::Task<Extracted> extract(const School& school, const ExportConfig& config, const CancellationToken& token);
    // Reports each file written with `line`.
    QCoro::Task<> writeDataFiles(
        QString folder, std::shared_ptr<const Extracted> extracted, QString line, CancellationToken token);
    void _emitProgress(const QString& message, double fraction);
    void _emitClosed();

    TemplateCopier m_templateCopier;
    JsonGenerator m_jsonGenerator;
    LogoCopier m_logoCopier;
    ExportValidator m_validator;
    TimeCollectionExtractor m_timeCollectionExtractor;
    TimetableExtractor m_timetableExtractor;
};

}  // namespace kt
