// Sends unexpected errors of the application to the account service as short plain-text
// reports: each distinct error once, at most ten per run, and only while someone is signed in.
// Reports are scrubbed of tokens and the home folder, capped at 10,000 characters and posted
// without waiting. It never raises and never interferes with the application.
//
// install() makes it the process's uncaught-error handler: detached coroutines (runDetached)
// and the host's event-loop guard (reportUncaughtError) then reach report().
#pragma once

#include <functional>
#include <optional>
#include <set>

#include <QString>

#include "kt01/services/online/service_endpoint.h"

namespace kt {

class CrashReportService {
public:
    using TokenProvider = std::function<std::optional<QString>()>;
    static constexpr int kMaxReportsPerRun = 10;
    static constexpr qsizetype kMaxReportLength = 10'000;
    // The context text of errors escaping an event handler (the host's guard names it).
    static constexpr const char* kEventLoopContext = "QApplication.notify";

    explicit CrashReportService(ServiceEndpoint endpoint);
    ~CrashReportService();

    // Registers this service as the uncaught-error handler until it goes.
    void install();
    // Supplies the current access token (set by the entry point once the account state exists).
    void setTokenProvider(TokenProvider provider) { m_tokenProvider = std::move(provider); }
    // "<version>+<build>" as reported in "appVersion: ".
    void setVersion(QString version) { m_version = std::move(version); }

    void report(const QString& error, const QString& stackTrace, const QString& context);

    int sentCount() const { return m_sentCount; }
    // The seven-line report text, scrubbed and capped.
    QString buildReport(const QString& error, const QString& stackTrace, const QString& context) const;
    // Bearer and JWT-shaped strings become "[token]", the home folder "~".
    static QString scrub(const QString& text);

private:
    void send(const QString& text, const QString& token) const;

    ServiceEndpoint m_endpoint;
    TokenProvider m_tokenProvider;
    QString m_version;
    std::set<std::size_t> m_reportedKeys;
    int m_sentCount = 0;
    bool m_installed = false;
};

}  // namespace kt
