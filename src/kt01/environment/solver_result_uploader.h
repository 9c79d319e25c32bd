// The hand-over of a finished heuristic run to the solver administration service: the document
// builds the payload, an uploader (the online library's upload service, a fake in tests) sends it.
#pragma once

#include <optional>
#include <utility>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/utils/json.h"

namespace kt {

// What one upload achieved: the stored result's id, or why it failed.
struct SolverUploadResult {
    bool success = false;
    std::optional<QString> id;
    std::optional<QString> error;

    static SolverUploadResult ok(QString storedId) { return {true, std::move(storedId), std::nullopt}; }
    static SolverUploadResult fail(QString reason) { return {false, std::nullopt, std::move(reason)}; }

    // "SolverUploadResult(ok, id=<id>)" or "SolverUploadResult(fail, error=<error>)".
    QString toString() const
    {
        return success ? QStringLiteral("SolverUploadResult(ok, id=%1)").arg(id.value_or(QString()))
                       : QStringLiteral("SolverUploadResult(fail, error=%1)").arg(error.value_or(QString()));
    }
};

class SolverResultUploader {
public:
    virtual ~SolverResultUploader() = default;

    // Sends the payload of one run; never throws, every failure is a failed result. The token is
    // a bearer credential and is never written anywhere.
    virtual QCoro::Task<SolverUploadResult> uploadSolverResult(
        QString exerciseId, Json payload, QString token, QString schoolName) = 0;
};

}  // namespace kt
