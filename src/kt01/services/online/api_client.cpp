/*
 * Sends JSON requests to the configured service and folds replies and failures alike into an
 * ApiResponse. get, post and put only choose the method and body for request, which turns away an
 * unknown method, a missing endpoint or an invalid address before it builds headers and awaits the
 * client. fromOutcome then sorts the result: a reply goes through replyBody, the other kinds
 * through failure. A response made without a reply keeps status 0, so isSuccess is false for it.
 */
#include "kt01/services/online/api_client.h"

#include <QUrl>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/online/client_info.h"
#include "kt01/services/online/client_platform.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// The two texts have different readers: logLine goes to the console with the technical detail,
// errorText into the body for the caller.
ApiResponse failure(const QString& logLine, const QString& errorText)
{
    Console::print(logLine);
    ApiResponse response;
    response.body = Json{{"error", toUtf8(errorText)}};
    return response;
}

Json replyBody(const QByteArray& bytes)
{
    try {
        // The depth-limited reader: a reply nested 100,000 deep would otherwise make a value whose
        // printing and destruction recurse past the end of the stack.
        Json parsed = json::parse(bytes);
        // Valid JSON that is not an object leaves the try block without a log line and is wrapped
        // below: [1,2] becomes {"raw": "[1,2]"}.
        if (parsed.is_object())
            return parsed;
    } catch (const FormatException& error) {
        // Not JSON (or nested past the reader's limit): the reply is kept as raw text below.
        Console::print(QStringLiteral("ApiClient: reply kept as text: ") + error.message());
    }
    // QString::fromUtf8 puts a replacement character in place of malformed bytes, so a binary
    // reply still yields usable text.
    return Json{{"raw", toUtf8(QString::fromUtf8(bytes))}};
}

ApiResponse fromOutcome(const HttpOutcome& outcome)
{
    switch (outcome.kind) {
    case HttpOutcome::Kind::Reply: {
        ApiResponse response;
        // The status is passed on unjudged; telling success from an error status is left to
        // isSuccess.
        response.statusCode = outcome.statusCode;
        response.body = replyBody(outcome.body);
        return response;
    }
    case HttpOutcome::Kind::NetworkFailure:
        return failure(
            QStringLiteral("[ApiClient] SocketException: ") + outcome.errorText, ApiClient::networkErrorText());
    case HttpOutcome::Kind::ServerStoppedAnswering:
        return failure(QStringLiteral("[ApiClient] SocketException: ") + outcome.errorText,
            ApiClient::serverStoppedAnsweringText());
    case HttpOutcome::Kind::ProtocolFailure:
        return failure(QStringLiteral("[ApiClient] HttpException: ") + outcome.errorText,
            QStringLiteral("HTTP error: ") + outcome.errorText);
    case HttpOutcome::Kind::TlsFailure:
        return failure(
            QStringLiteral("[ApiClient] HandshakeException: ") + outcome.errorText, ApiClient::handshakeErrorText());
    case HttpOutcome::Kind::OtherFailure:
        // Written out instead of a default label, so a compiler can warn when a new kind is not
        // handled here.
        break;
    }
    return failure(QStringLiteral("[ApiClient] Unexpected error: ") + outcome.errorText,
        QStringLiteral("Unexpected error: ") + outcome.errorText);
}

}  // namespace

QString ApiResponse::toString() const
{
    // The body is inserted last, so a "%1" inside it is not taken for a placeholder. The replace
    // handler keeps dump from throwing on invalid UTF-8.
    return QStringLiteral("ApiResponse(statusCode: %1, body: %2)")
        .arg(statusCode)
        .arg(fromUtf8(body.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

ApiClient::ApiClient(ServiceEndpoint endpoint, std::optional<QString> token)
    : m_endpoint(std::move(endpoint))
    , m_token(std::move(token))
{
}

QString ApiClient::networkErrorText()
{
    return QStringLiteral("Network error: unable to connect to server.");
}

QString ApiClient::serverStoppedAnsweringText()
{
    return appStrings()->apiServerStoppedAnswering();
}

QString ApiClient::handshakeErrorText()
{
    return QStringLiteral("SSL/TLS handshake failed.");
}

QCoro::Task<ApiResponse> ApiClient::get(const QString& path) const
{
    return request(QStringLiteral("GET"), path, std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::post(const QString& path, Json body) const
{
    return request(QStringLiteral("POST"), path, std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::put(const QString& path, Json body) const
{
    return request(QStringLiteral("PUT"), path, std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::request(const QString& method, const QString& path, std::optional<Json> body) const
{
    static const QStringList methods{
        QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("DELETE")};
    // The comparison is case-sensitive, so "get" is refused.
    if (!methods.contains(method)) {
        ApiResponse response;
        response.body = Json{{"error", toUtf8(QStringLiteral("Unsupported HTTP method: ") + method)}};
        co_return response;
    }
    // The user sees the same text as for a lost connection; only the log names the missing
    // configuration.
    if (!m_endpoint.isConfigured())
        co_return failure(
            QStringLiteral("[ApiClient] SocketException: no account service is configured"), networkErrorText());
    // The path is appended as it stands, so the slash between base address and path must come from
    // one of them. Strict mode rejects malformed input instead of repairing it.
    const QUrl url(m_endpoint.apiBaseUrl + path, QUrl::StrictMode);
    if (!url.isValid())
        co_return failure(QStringLiteral("[ApiClient] Unexpected error: invalid address"),
            QStringLiteral("Unexpected error: invalid address"));

    HttpRequest request{method.toLatin1(), url, {}, std::nullopt};
    request.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    // An empty token counts as none, which avoids sending "Bearer " with nothing after it.
    if (m_token && !m_token->isEmpty())
        request.headers.emplaceBack("Authorization", "Bearer " + m_token->toUtf8());
    request.headers.emplaceBack("X-Client-Platform", ClientPlatform::name().toUtf8());
    if (!ClientInfo::version().isEmpty())
        request.headers.emplaceBack("X-Client-Version", ClientInfo::version().toUtf8());
    if (body)
        request.body = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));

    // Only outcome is used after this suspension. method and path are references, and get, post
    // and put pass a temporary method name that is gone once they return, so read both before this
    // point. The temporary client lives until the awaited expression is complete.
    const HttpOutcome outcome = co_await m_endpoint.createClient().send(std::move(request));
    co_return fromOutcome(outcome);
}

}  // namespace kt
