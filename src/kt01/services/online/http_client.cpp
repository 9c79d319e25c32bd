#include "kt01/services/online/http_client.h"

#include "kt01/services/online/delete_later.h"

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace kt {

namespace {

HttpOutcome::Kind failureKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpOutcome::Kind::TlsFailure;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpOutcome::Kind::NetworkFailure;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return HttpOutcome::Kind::ProtocolFailure;
    default:
        return HttpOutcome::Kind::OtherFailure;
    }
}

QNetworkRequest networkRequest(
    const HttpRequest& request, const QSslConfiguration& tls, std::chrono::milliseconds timeout)
{
    QNetworkRequest result(request.url);
    result.setSslConfiguration(tls);
    result.setTransferTimeout(int(timeout.count()));
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    result.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    return result;
}

}  // namespace

HttpClient::HttpClient(QSslConfiguration tls, std::chrono::milliseconds timeout, qint64 maxReplyBytes)
    : m_tls(std::move(tls))
    , m_timeout(timeout)
    , m_maxReplyBytes(maxReplyBytes)
{
}

QCoro::Task<HttpOutcome> HttpClient::send(HttpRequest request) const
{
    // One manager per exchange: its connection is closed when it goes at the end of this step.
    // It goes later, not at once, because this step resumes inside its reply's finished signal.
    const LaterPtr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    const QNetworkRequest outgoing = networkRequest(request, m_tls, m_timeout);
    QNetworkReply* reply = request.body ? manager->sendCustomRequest(outgoing, request.method, *request.body)
                                        : manager->sendCustomRequest(outgoing, request.method);
    bool tooLarge = false;
    const qint64 limit = m_maxReplyBytes;
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, limit, &tooLarge](qint64 received, qint64) {
            if (received > limit && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
    co_await reply;

    HttpOutcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const HttpOutcome::Kind failure = failureKind(error);
    if (tooLarge) {
        outcome.kind = HttpOutcome::Kind::ProtocolFailure;
        outcome.errorText = QStringLiteral("The reply is larger than %1 bytes").arg(limit);
    } else if (error != QNetworkReply::NoError && failure != HttpOutcome::Kind::OtherFailure) {
        outcome.kind = failure;
        outcome.errorText = reply->errorString();
    } else if (status.isValid()) {
        // HTTP 4xx and 5xx arrive as content errors of the network layer; they are replies.
        outcome.kind = HttpOutcome::Kind::Reply;
        outcome.statusCode = status.toInt();
        outcome.body = reply->readAll();
    } else {
        outcome.kind = HttpOutcome::Kind::OtherFailure;
        outcome.errorText = reply->errorString();
    }
    co_return outcome;
}

}  // namespace kt
