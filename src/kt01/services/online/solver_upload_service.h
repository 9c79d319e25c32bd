// Sends the result of a heuristic solver run to the solver administration service: the payload
// is packed in memory into a ZIP archive with one entry and posted over the pinned HTTPS
// connection, with retries. Nothing is written to disk (no file under a predictable name in a
// shared folder), and the bearer token never reaches the console. An upload in progress keeps
// its own copy of the service's settings, so the service may go while an upload runs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/environment/solver_result_uploader.h"
#include "kt01/services/online/connectivity_service.h"
#include "kt01/services/online/service_endpoint.h"
#include "kt01/utils/json.h"

namespace kt {

class SolverUploadService : public SolverResultUploader {
public:
    using Resolver = ConnectivityService::Resolver;
    // Waits the given time before a retry; tests pass one that returns at once.
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    // Attempts in all, numbered 0 to kAttempts - 1.
    static constexpr int kAttempts = 4;
    static constexpr std::chrono::milliseconds kRequestTimeout{15'000};
    // Path under the solver administration base address.
    static constexpr const char* kResultsPath = "/solver/results";
    // The one entry of the archive.
    static constexpr const char* kEntryName = "solver_result.json";
    // Longest reply body written to the console after a failed attempt.
    static constexpr int kMaxLoggedBodyLength = 2000;

    explicit SolverUploadService(
        ServiceEndpoint endpoint, Resolver resolver = ConnectivityService::systemResolver(), Wait wait = timerWait());

    // Never raises; every outcome, also an unexpected error, is a SolverUploadResult.
    QCoro::Task<SolverUploadResult> uploadSolverResult(
        QString exerciseId, Json payload, QString token, QString schoolName) override;

    // Whether the account service's host name resolves to at least one address.
    QCoro::Task<bool> checkConnectivity() const;
    // A local sanity check of the token before anything is sent: the error text, or none.
    static std::optional<QString> validateJwt(const QString& token);

    // The wait before attempt 1, 2 or 3: 1 s, 2 s, 4 s.
    static std::chrono::milliseconds retryDelay(int attempt);
    // A ZIP archive (DEFLATE) holding `json` as its one entry kEntryName; raises
    // std::runtime_error with libzip's reason when the archive cannot be made.
    static QByteArray zipArchive(const QByteArray& json);
    // Waits on a Qt timer.
    static Wait timerWait();

private:
    struct Setup {
        ServiceEndpoint endpoint;
        Resolver resolver;
        Wait wait;
    };
    struct Request;

    static QCoro::Task<bool> checkConnectivity(std::shared_ptr<const Setup> setup);
    static QCoro::Task<SolverUploadResult> upload(std::shared_ptr<const Setup> setup, Request request);
    static QCoro::Task<SolverUploadResult> post(
        std::shared_ptr<const Setup> setup, const Request& request, const QByteArray& archive);

    std::shared_ptr<const Setup> m_setup;
};

}  // namespace kt
