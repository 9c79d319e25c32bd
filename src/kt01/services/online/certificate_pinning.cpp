#include "kt01/services/online/certificate_pinning.h"

namespace kt {

namespace {

QSslConfiguration pinnedContext(const QList<QSslCertificate>& roots)
{
    QSslConfiguration context = QSslConfiguration::defaultConfiguration();
    // Setting the CA list explicitly also stops the on-demand loading of the system's roots.
    context.setCaCertificates(roots);
    context.setPeerVerifyMode(QSslSocket::VerifyPeer);
    context.setProtocol(QSsl::SecureProtocols);
    return context;
}

}  // namespace

CertificatePinning::CertificatePinning(const QByteArray& rootsPem)
    : m_roots(QSslCertificate::fromData(rootsPem, QSsl::Pem))
    , m_context(pinnedContext(m_roots))
{
}

HttpClient CertificatePinning::createClient(std::chrono::milliseconds timeout, std::chrono::milliseconds deadline) const
{
    return HttpClient(m_context, timeout, HttpClient::kDefaultMaxReplyBytes, deadline);
}

}  // namespace kt
