// The document's side of the solver result upload: after a heuristic run has written its result,
// a copy of the document and of the schedule goes to the solver administration service through
// the uploader. The payload is built at once, before anything waits, so the document may change
// or close while the upload runs; the outcome is only written to the console.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/solver_v2/solver_types.h"
#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

class DataEnvironment;
class SolverResultUploader;

class SolverResultUpload {
public:
    // "<ms since the epoch>_<first 16 hex digits of the MD5 of '<school name>_<µs since the epoch>'>"
    static QString exerciseId(const QString& schoolName, const Timestamp& now);
    // {"schoolId", "schoolObjectId", "exerciseId", "timestamp", "school", "schedule", "stats"}
    static Json payload(const DataEnvironment& document, const solver::Schedule& schedule, int placed, int total,
        const QString& exerciseId, const Timestamp& now);
    // "2026-12-13T17:32:19.123456Z"
    static QString utcIso(const Timestamp& time);

    // Builds the payload now and sends it in the background through the document's uploader.
    // Without a token, or without an uploader, only a console line says it was skipped.
    static void start(const DataEnvironment& document, const std::optional<QString>& token,
        const solver::Schedule& schedule, int placed, int total);
    // The awaited half: logs the start and the uploader's result. Never raises.
    static QCoro::Task<> send(
        SolverResultUploader& uploader, QString token, QString exerciseId, Json payload, QString schoolName);
};

}  // namespace kt
