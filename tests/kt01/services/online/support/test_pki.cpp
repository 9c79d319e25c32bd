/*
 * Makes throwaway certificate chains by running the openssl command line, then loads the results
 * into Qt's SSL types. The first call of instance() builds two unrelated identities in one
 * temporary folder, each a self-signed CA and a leaf signed by it. A failing step ends the process
 * through qFatal, so callers get complete identities or none at all.
 */
#include "kt01/services/online/support/test_pki.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kt::test {

namespace {

// waitForFinished also returns false when the program could not be started, so a missing openssl
// ends here too, as does a run of more than 60 seconds.
void runOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("openssl %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

TestIdentity makeIdentity(const QString& folder, const QString& name)
{
    const QString ca = name + QStringLiteral("-ca");
    const QString leaf = name + QStringLiteral("-leaf");
    runOpenssl(folder,
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca + ".key",
            "-out", ca + ".pem", "-days", "3", "-subj", "/CN=Kestrune Test " + name + " CA", "-addext",
            "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    runOpenssl(folder,
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", leaf + ".key", "-out",
            leaf + ".csr", "-subj", "/CN=127.0.0.1"});
    QFile extensions(folder + u'/' + leaf + QStringLiteral(".ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        qFatal("cannot write the extensions file");
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the buffered text to disk, which must happen before openssl, a separate
    // process, reads the file.
    extensions.close();
    runOpenssl(folder,
        {"x509", "-req", "-in", leaf + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial", "-out",
            leaf + ".pem", "-days", "2", "-extfile", leaf + ".ext"});

    TestIdentity identity;
    identity.caFile = folder + u'/' + ca + QStringLiteral(".pem");
    identity.caPem = readFile(identity.caFile);
    identity.leaf = QSslCertificate(readFile(folder + u'/' + leaf + QStringLiteral(".pem")), QSsl::Pem);
    identity.key = QSslKey(readFile(folder + u'/' + leaf + QStringLiteral(".key")), QSsl::Ec, QSsl::Pem);
    if (identity.leaf.isNull() || identity.key.isNull())
        qFatal("openssl made an unreadable certificate or key");
    return identity;
}

}  // namespace

const TestPki& TestPki::instance()
{
    static const TestPki pki;
    return pki;
}

TestPki::TestPki()
{
    // Static, so that the folder lasts until the process exits: caFile keeps a path into it after
    // the constructor returns.
    static QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder for the test certificates");
    m_trusted = makeIdentity(folder.path(), QStringLiteral("trusted"));
    m_other = makeIdentity(folder.path(), QStringLiteral("other"));
}

QSslConfiguration TestPki::clientTrustingTestCa() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the default CA list instead of adding to it, so a leaf signed by the other CA
    // fails verification.
    configuration.setCaCertificates(QSslCertificate::fromData(m_trusted.caPem, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

}  // namespace kt::test
