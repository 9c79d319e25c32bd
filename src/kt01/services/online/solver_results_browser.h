// The administrators' view of the solver results uploaded to the administration service: the list
// of uploads of a date range and the download of one result. Requests go through the pinned
// client with the bearer token (never logged); every outcome, failures included, comes back as a
// value whose error is the text to show the user.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/services/online/service_endpoint.h"
#include "kt01/utils/json.h"

namespace kt {

struct SolverResultEntry {
    QString id;
    // ISO-8601 as the service sent it.
    QString receivedAt;
    // Empty when the service gave none.
    QString schoolName;
    std::optional<QString> schoolId;

    static SolverResultEntry fromJson(const Json& json);
};

struct SolverResultsPage {
    std::vector<SolverResultEntry> items;
    // Set when the list could not be fetched; items are then empty.
    std::optional<QString> error;
};

struct SolverResultDownload {
    // The document content: the payload's "school" object, or the payload itself.
    std::optional<Json> content;
    std::optional<QString> error;
};

class SolverResultsBrowser {
public:
    static constexpr std::chrono::milliseconds kListTimeout{15'000};
    static constexpr std::chrono::milliseconds kResultTimeout{30'000};
    // A result holds a whole school document.
    static constexpr qint64 kMaxResultBytes = 256LL * 1024 * 1024;
    // Up to kMaxResultBytes need longer than the usual deadline of a request.
    static constexpr std::chrono::milliseconds kResultDeadline{5 * 60 * 1000};

    SolverResultsBrowser(ServiceEndpoint endpoint, QString token);

    // year-month-day with two-digit month and day ("2025-03-07").
    static QString apiDate(const QDate& date);

    QCoro::Task<SolverResultsPage> list(QDate from, QDate to) const;
    QCoro::Task<SolverResultDownload> download(QString id) const;

    // What the dialog does with a decoded result reply of the given status.
    static SolverResultDownload resultFromReply(int status, const Json& body);
    static SolverResultsPage pageFromReply(int status, const Json& body);

private:
    struct Reply {
        int status = 0;
        Json body;
    };
    // The decoded reply; raises with the failure's text when there was none or it is no object.
    QCoro::Task<Reply> get(QString pathAndQuery, std::chrono::milliseconds timeout, std::chrono::milliseconds deadline,
        qint64 maxBytes) const;

    ServiceEndpoint m_endpoint;
    QString m_token;
};

}  // namespace kt
