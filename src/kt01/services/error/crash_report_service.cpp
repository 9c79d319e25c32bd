/*
 * Turns an uncaught error into a scrubbed text and posts it to the service in the background. The
 * handler set by install() leads to report(), which drops repeats, anything over the run's limit
 * and errors without an access token, then builds the text and hands it to send(). Failures on the
 * way are printed to the console instead of being reported again.
 */
#include "kt01/services/error/crash_report_service.h"

#include <functional>

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

#include "kt01/services/online/api_client.h"
#include "kt01/services/online/client_platform.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

std::size_t errorKey(const QString& error, const QString& stackTrace)
{
    // Only the top three stack lines count, so the same error reached through different outer
    // callers is one report. The null character keeps the error text apart from the stack.
    const QStringList top = stackTrace.split(u'\n').mid(0, 3);
    return std::hash<QString>()(error + QChar(0) + top.join(u'|'));
}

QCoro::Task<> post(ServiceEndpoint endpoint, QString token, QString text)
{
    // Built before the await: GCC 12 mis-compiles brace-initialised JSON inside co_await.
    Json body = Json::object();
    body["exceptionText"] = text;
    const ApiResponse response =
        co_await ApiClient(std::move(endpoint), token).post(QStringLiteral("/exceptions"), std::move(body));
    Console::print(QStringLiteral("[CrashReport] sent (%1)").arg(response.statusCode));
}

}  // namespace

CrashReportService::CrashReportService(ServiceEndpoint endpoint)
    : m_endpoint(std::move(endpoint))
{
}

CrashReportService::~CrashReportService()
{
    // Without install() the handler may belong to someone else and is left alone. After it, the
    // handler holds this object's address and must go with it.
    if (m_installed)
        setUncaughtErrorHandler({});
}

void CrashReportService::install()
{
    setUncaughtErrorHandler(
        [this](const QString& error, const QString& stack, const QString& context) { report(error, stack, context); });
    m_installed = true;
}

QString CrashReportService::scrub(const QString& text)
{
    static const QRegularExpression bearer(QStringLiteral(R"((?i)\bbearer\s+[A-Za-z0-9\-._~+/]+=*)"));
    static const QRegularExpression jwt(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));
    QString scrubbed = text;
    // Bearer goes first, so that a JWT behind the word is replaced together with it: "Bearer
    // abc.def" becomes "[token]".
    scrubbed.replace(bearer, QStringLiteral("[token]"));
    scrubbed.replace(jwt, QStringLiteral("[token]"));
    const QString home = QDir::homePath();
    // A home of "/" would turn every slash into a tilde, and an empty one would match between all
    // characters.
    if (home.size() > 1)
        scrubbed.replace(home, QStringLiteral("~"));
    return scrubbed;
}

QString CrashReportService::buildReport(const QString& error, const QString& stackTrace, const QString& context) const
{
    const QStringList lines{
        QStringLiteral("appVersion: ") + m_version,
        QStringLiteral("platform: ") + ClientPlatform::name() + u' ' + QSysInfo::prettyProductName(),
        QStringLiteral("locale: ") + QLocale::system().name(),
        QStringLiteral("context: ") + context,
        QStringLiteral("error: ") + error,
        QStringLiteral("stack:"),
        stackTrace,
    };
    // Scrubbed before the cut, as a JWT cut off ahead of its second dot would no longer be
    // recognised. The stack stands last, so the cap takes its tail first.
    return scrub(lines.join(u'\n')).left(kMaxReportLength);
}

void CrashReportService::report(const QString& error, const QString& stackTrace, const QString& context)
{
    try {
        const std::size_t key = errorKey(error, stackTrace);
        if (m_sentCount >= kMaxReportsPerRun || m_reportedKeys.count(key))
            return;
        const std::optional<QString> token = m_tokenProvider ? m_tokenProvider() : std::nullopt;
        // Leaves before the key is recorded, so the same error can still be sent after a sign-in.
        if (!token || token->isEmpty())
            return;
        // Recorded before sending: a failed post uses up one of the run's reports and is not tried
        // again.
        m_reportedKeys.insert(key);
        ++m_sentCount;
        send(buildReport(error, stackTrace, context), *token);
    } catch (const std::exception& internal) {
        Console::print(QStringLiteral("[CrashReport] internal error: ") + QString::fromUtf8(internal.what()));
    }
}

// The lambda captures nothing and takes its data by value: parameters live on in the coroutine
// after a suspension, while captures would vanish with the lambda object at the end of the
// statement.
void CrashReportService::send(const QString& text, const QString& token) const
{
    // Not through runDetached: a failing report must not report itself.
    [[maybe_unused]] const QCoro::Task<> running = [](ServiceEndpoint endpoint, QString token,
                                                       QString text) -> QCoro::Task<> {
        try {
            co_await post(std::move(endpoint), std::move(token), std::move(text));
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("[CrashReport] send failed: ") + QString::fromUtf8(error.what()));
        }
    }(m_endpoint, token, text);
}

}  // namespace kt
