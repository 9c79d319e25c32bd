/*
 * Fetches the solver result list and single results from the administration service and turns each
 * reply into a value for the dialog. Both list and download build a path, pass it through get with
 * their own limits, and hand the status and decoded object to a static converter that needs no
 * network. When there is no usable reply get raises, and its two callers catch that and put the
 * text into the error field. The endpoint and token are set at construction and only read
 * afterwards.
 */
#include "kt01/services/online/solver_results_browser.h"

#include <QUrl>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/json_limits.h"

namespace kt {

namespace {

// A text member; numbers are taken as their JSON text, anything else as absent.
std::optional<QString> textOf(const Json& object, std::string_view key)
{
    const Json* value = json::member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return fromUtf8(value->get<std::string>());
    // An id sent as the number 42 becomes the text "42", so callers see one kind of value.
    if (value->is_number())
        return fromUtf8(value->dump());
    return std::nullopt;
}

// A message that is not a string counts as absent, so the caller falls back to its own status
// text.
std::optional<QString> messageOf(const Json& body)
{
    const Json* message = json::member(body, "message");
    if (message && message->is_string())
        return fromUtf8(message->get<std::string>());
    return std::nullopt;
}

// Throws FormatException both for text that is not JSON and for JSON whose top level is, say, an
// array; get treats the two alike.
Json decodeObject(const QByteArray& body)
{
    Json decoded = json::parse(body, json::ParseLimits{});
    if (!decoded.is_object())
        throw FormatException(QStringLiteral("the reply is not a JSON object"));
    return decoded;
}

}  // namespace

SolverResultEntry SolverResultEntry::fromJson(const Json& json)
{
    // The initialisers follow the field order of the struct. Missing texts become empty, but a
    // missing schoolId stays unset.
    return {textOf(json, "id").value_or(QString()), textOf(json, "receivedAt").value_or(QString()),
        textOf(json, "schoolName").value_or(QString()), textOf(json, "schoolId")};
}

SolverResultsBrowser::SolverResultsBrowser(ServiceEndpoint endpoint, QString token)
    : m_endpoint(std::move(endpoint))
    , m_token(std::move(token))
{
}

QString SolverResultsBrowser::apiDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

SolverResultsPage SolverResultsBrowser::pageFromReply(int status, const Json& body)
{
    SolverResultsPage page;
    if (status != 200) {
        // The service's own message wins over the localized text built from the status.
        page.error = messageOf(body).value_or(appStrings()->awsImportDialogErrorFetchingResults(status));
        return page;
    }
    // A 200 reply without an items array gives an empty page and no error; elements that are not
    // objects are dropped.
    const Json* items = json::member(body, "items");
    if (items && items->is_array()) {
        for (const Json& item : *items) {
            if (item.is_object())
                page.items.push_back(SolverResultEntry::fromJson(item));
        }
    }
    return page;
}

SolverResultDownload SolverResultsBrowser::resultFromReply(int status, const Json& body)
{
    const auto strings = appStrings();
    SolverResultDownload result;
    if (status != 200) {
        result.error = messageOf(body).value_or(strings->awsImportDialogErrorLoadingFile(status));
        return result;
    }
    const Json* payload = json::member(body, "resultJson");
    if (!payload) {
        result.error = strings->awsImportDialogNoResultData();
        return result;
    }
    // With {"school": {...}} as payload the inner object is taken; an object without a school
    // object, such as {"a": 1}, is taken whole; a payload that is neither gives the format error.
    const Json* school = json::member(*payload, "school");
    if (school && school->is_object())
        result.content = *school;
    else if (payload->is_object())
        result.content = *payload;
    else
        result.error = strings->awsImportDialogUnexpectedFormat();
    return result;
}

QCoro::Task<SolverResultsPage> SolverResultsBrowser::list(QDate from, QDate to) const
{
    const QString path = QStringLiteral("/admin/solver/results/list?from=%1&to=%2").arg(apiDate(from), apiDate(to));
    try {
        const Reply reply = co_await get(path, kListTimeout, m_endpoint.deadline, HttpClient::kDefaultMaxReplyBytes);
        co_return pageFromReply(reply.status, reply.body);
    } catch (const std::exception& error) {
        co_return SolverResultsPage{{}, appStrings()->awsImportDialogNetworkError(errorText(error))};
    }
}

QCoro::Task<SolverResultDownload> SolverResultsBrowser::download(QString id) const
{
    // The id comes from the server: encoded, it stays one path segment of the address.
    const QString path = QStringLiteral("/admin/solver/results/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    try {
        const Reply reply = co_await get(path, kResultTimeout, kResultDeadline, kMaxResultBytes);
        co_return resultFromReply(reply.status, reply.body);
    } catch (const std::exception& error) {
        co_return SolverResultDownload{
            std::nullopt, appStrings()->awsImportDialogErrorLoadingFileDetail(errorText(error))};
    }
}

QCoro::Task<SolverResultsBrowser::Reply> SolverResultsBrowser::get(
    QString pathAndQuery, std::chrono::milliseconds timeout, std::chrono::milliseconds deadline, qint64 maxBytes) const
{
    if (!m_endpoint.isConfigured())
        throw StateError(QStringLiteral("no online service is configured"));
    const QSslConfiguration tls = m_endpoint.pinning ? m_endpoint.pinning->context() : QSslConfiguration();
    // Built directly, since createClient offers no way to set the reply size limit.
    const HttpClient client(tls, timeout, maxBytes, deadline);
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(m_endpoint.solverAdminBaseUrl() + pathAndQuery, QUrl::StrictMode);
    request.headers = {{"Accept", "application/json"}, {"Authorization", "Bearer " + m_token.toUtf8()}};
    const HttpOutcome outcome = co_await client.send(std::move(request));
    if (!outcome.isReply())
        throw StateError(outcome.errorText.isEmpty() ? QStringLiteral("no reply") : outcome.errorText);
    Reply reply;
    reply.status = outcome.statusCode;
    try {
        reply.body = decodeObject(outcome.body);
    } catch (const FormatException&) {
        // A refusal in plain text or HTML still says what happened through its status.
        if (outcome.statusCode == 200)
            throw;
        // The empty object holds no message, so the converter falls back to the text built from
        // the status.
        reply.body = Json::object();
    }
    co_return reply;
}

}  // namespace kt
