/*
 * Reads the service address from the preferences at each call and hands the upload to a coroutine
 * that owns its service.
 */
#include "kt01/ui/root/online_solver_uploader.h"

#include <memory>

#include "kt01/services/online/online_settings.h"
#include "kt01/services/online/solver_upload_service.h"

namespace kt {

namespace {

// Takes everything by value, so the coroutine's frame keeps it through the wait. Returning the
// inner task without awaiting it would destroy the service while the upload still runs.
QCoro::Task<SolverUploadResult> uploadThrough(
    std::unique_ptr<SolverUploadService> service, QString exerciseId, Json payload, QString token, QString schoolName)
{
    co_return co_await service->uploadSolverResult(
        std::move(exerciseId), std::move(payload), std::move(token), std::move(schoolName));
}

}  // namespace

OnlineSolverUploader::OnlineSolverUploader(const PreferenceStore& preferences)
    : m_preferences(preferences)
{
}

QCoro::Task<SolverUploadResult> OnlineSolverUploader::uploadSolverResult(
    QString exerciseId, Json payload, QString token, QString schoolName)
{
    auto service = std::make_unique<SolverUploadService>(OnlineSettings::fromPreferences(m_preferences).endpoint());
    return uploadThrough(
        std::move(service), std::move(exerciseId), std::move(payload), std::move(token), std::move(schoolName));
}

}  // namespace kt
