// The application's solver result uploader: each upload goes to the solver administration service
// the online settings name at that moment, through a pinned upload service made for that upload
// alone. Without a usable address the upload fails like any unreachable service, with a log line.
#pragma once

#include "kt01/environment/solver_result_uploader.h"

namespace kt {

class PreferenceStore;

class OnlineSolverUploader : public SolverResultUploader {
public:
    // The store is not owned and must outlive this object.
    explicit OnlineSolverUploader(const PreferenceStore& preferences);

    // This object is used only until the first wait: the upload keeps its own service, so it
    // may end after the uploader has gone.
    QCoro::Task<SolverUploadResult> uploadSolverResult(
        QString exerciseId, Json payload, QString token, QString schoolName) override;

private:
    const PreferenceStore& m_preferences;
};

}  // namespace kt
