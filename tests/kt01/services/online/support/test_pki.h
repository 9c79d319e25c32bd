// Certificates for the local test servers, made by openssl once per test run in a temporary
// folder: a test CA with a leaf for 127.0.0.1, and another CA with its own leaf for 127.0.0.1.
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace kt::test {

struct TestIdentity {
    QByteArray caPem;
    QString caFile;
    QSslCertificate leaf;
    QSslKey key;
};

class TestPki {
public:
    // The certificates of this run (made on first use); aborts the test run when openssl fails.
    static const TestPki& instance();

    const TestIdentity& trusted() const { return m_trusted; }
    const TestIdentity& other() const { return m_other; }

    // A client context trusting only the test CA (for services that use the system's trust).
    QSslConfiguration clientTrustingTestCa() const;

private:
    TestPki();
    TestIdentity m_trusted;
    TestIdentity m_other;
};

}  // namespace kt::test
