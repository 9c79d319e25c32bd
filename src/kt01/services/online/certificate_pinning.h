// The trust set of every connection to the maker's account service: only the root certificates
// of the deployment's PEM file, never the system's roots (and not what SSL_CERT_FILE or
// SSL_CERT_DIR point at). Without a PEM the set is empty and every pinned handshake fails.
// The TLS context is built once, when the object is made; services share one instance.
#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "kt01/services/online/http_client.h"

namespace kt {

class CertificatePinning {
public:
    // The roots in PEM text; blocks that are not certificates are ignored.
    explicit CertificatePinning(const QByteArray& rootsPem);

    // The TLS context that trusts only the pinned roots.
    const QSslConfiguration& context() const { return m_context; }
    // A new HTTPS client bound to that context.
    HttpClient createClient(std::chrono::milliseconds timeout = HttpClient::kDefaultTimeout,
        std::chrono::milliseconds deadline = HttpClient::kDefaultDeadline) const;

    const QList<QSslCertificate>& roots() const { return m_roots; }
    bool hasRoots() const { return !m_roots.isEmpty(); }

private:
    QList<QSslCertificate> m_roots;
    QSslConfiguration m_context;
};

}  // namespace kt
