/*
 * Runs LinkPresentationFetcher against a real TLS server on the loopback addresses. It checks that
 * an https page is fetched with certificate checks in force, and that a redirect from https down
 * to http is refused before any plain request goes out. LocalhostIdentity makes a self-signed
 * certificate for localhost with OpenSSL and hands it to Qt as PEM text. LoopbackTlsServer takes
 * raw connections through DescriptorListener and answers either with the page or with a 302 to a
 * plain LoopbackServer. The test adds the certificate to Qt's default TLS configuration for the
 * first fetcher, then restores the old configuration for a second one.
 */
#include "DataLayer/LinkPreviews/LinkPresentationFetcher.h"

#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace DataLayer;
using TestKit::LoopbackServer;
using TestKit::ServedAnswer;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

// A certificate for "localhost", signed by its own key, made for this test run.
struct LocalhostIdentity {
    QSslCertificate certificate;
    QSslKey key;

    static LocalhostIdentity make()
    {
        // A P-256 elliptic-curve key, which is why the key is given to QSslKey as QSsl::Ec.
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x509 = X509_new();
        // Version value 2 means an X.509 v3 certificate, which is needed to carry the subject
        // alternative name extension.
        X509_set_version(x509, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Valid from one hour ago to one day ahead, so small clock differences cannot make it not
        // yet valid or expired during the run.
        X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
        X509_set_pubkey(x509, pkey);
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer equals subject, which makes the certificate self-signed.
        X509_set_issuer_name(x509, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
        // Host name checks look at the subject alternative name, so DNS:localhost is what lets
        // "localhost" match.
        X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost");
        X509_add_ext(x509, names, -1);
        X509_EXTENSION_free(names);
        X509_sign(x509, pkey, EVP_sha256());

        // Writes one object into a memory BIO and copies its bytes out before freeing it, because
        // BIO_get_mem_data points into the BIO's own buffer.
        const auto pem = [](auto write) {
            BIO* bio = BIO_new(BIO_s_mem());
            write(bio);
            char* data = nullptr;
            const long size = BIO_get_mem_data(bio, &data);
            QByteArray text(data, size);
            BIO_free(bio);
            return text;
        };
        LocalhostIdentity identity{
            QSslCertificate(pem([&](BIO* bio) { PEM_write_bio_X509(bio, x509); })),
            QSslKey(pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr); }),
                    QSsl::Ec)};
        // The Qt objects now hold PEM copies, so the OpenSSL objects can be freed.
        X509_free(x509);
        EVP_PKEY_free(pkey);
        return identity;
    }
};

// Hands each accepted connection's descriptor on, so that a TLS socket can take it.
class DescriptorListener final : public QTcpServer {
public:
    std::function<void(qintptr)> take;

protected:
    // The descriptor is passed on rather than wrapped in a QTcpSocket, so serve can start TLS on
    // it directly.
    void incomingConnection(qintptr descriptor) override { take(descriptor); }
};

// An https server on the loopback addresses: "/page" is a page, anything else redirects to `plainPage` (http).
class LoopbackTlsServer final : public QObject {
public:
    LoopbackTlsServer(LocalhostIdentity identity, QUrl plainPage) : m_identity(std::move(identity)), m_plainPage(std::move(plainPage))
    {
        m_v4.take = [this](qintptr descriptor) { serve(descriptor); };
        m_v6.take = [this](qintptr descriptor) { serve(descriptor); };
    }

    bool listenOnLoopback()
    {
        if (!m_v4.listen(QHostAddress::LocalHost))
            return false;
        // A failure to bind IPv6 is ignored; only the IPv4 port is required and reported by
        // port().
        m_v6.listen(QHostAddress::LocalHostIPv6, m_v4.serverPort()); // where localhost means ::1 too
        return true;
    }
    quint16 port() const { return m_v4.serverPort(); }

private:
    void serve(qintptr descriptor)
    {
        // Parented to the server, so it is freed along with it.
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_identity.certificate);
        socket->setPrivateKey(m_identity.key);
        // A request can arrive over several reads, so bytes are collected until the blank line
        // that ends the headers.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            // Content-Length 22 is the exact length of the body: 7 for "<title>", 6 for "Secure",
            // 8 for "</title>" and 1 for the newline.
            const QByteArray answer = request->startsWith("GET /page ")
                ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 22\r\nConnection: close\r\n\r\n"
                             "<title>Secure</title>\n")
                : "HTTP/1.1 302 Found\r\nLocation: " + m_plainPage.toEncoded()
                    + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            socket->write(answer);
            socket->disconnectFromHost();
        });
        // The handler is connected before the handshake starts, so no decrypted data can arrive
        // unseen.
        socket->startServerEncryption();
    }

    LocalhostIdentity m_identity;
    QUrl m_plainPage;
    DescriptorListener m_v4;
    DescriptorListener m_v6;
};

} // namespace

TEST(SecurePageFetch, ARedirectFromHttpsDownToHttpGivesNothing)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    const LocalhostIdentity identity = LocalhostIdentity::make();
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(identity.certificate);
    // From here, new TLS connections with the default configuration trust the test certificate.
    QSslConfiguration::setDefaultConfiguration(trusting);

    LoopbackServer plain;
    // The plain http page the redirect points to; any request it receives would mean the fetcher
    // followed the downgrade.
    plain.script("GET", "/page", ServedAnswer{.headers = {{"Content-Type", "text/html"}}, .body = "<title>Plain</title>"});
    LoopbackTlsServer secure(identity, plain.url("/page"));
    ASSERT_TRUE(secure.listenOnLoopback());
    const auto clock = std::make_shared<TestKit::TestClock>();
    LinkPresentationFetcher fetcher{std::make_shared<Platform::NetworkHttp>(clock, clock), clock, 10s, true};
    const QString origin = QStringLiteral("https://localhost:%1").arg(secure.port());

    // The checked address is connected to, and the certificate is still checked for the host's name.
    const auto page = runSync(fetcher.fetch(QUrl(origin + "/page")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, QString("Secure"));
    // Any path other than /page answers with a 302 to the plain server's http page, and the
    // fetcher must give nullopt.
    EXPECT_EQ(runSync(fetcher.fetch(QUrl(origin + "/down"))), std::nullopt);
    EXPECT_TRUE(plain.requests().isEmpty()) << "nothing went out in the clear";

    // Putting the old default back means the second fetcher no longer trusts the test certificate.
    QSslConfiguration::setDefaultConfiguration(before);
    LinkPresentationFetcher untrusting{std::make_shared<Platform::NetworkHttp>(clock, clock), clock, 10s, true};
    EXPECT_EQ(runSync(untrusting.fetch(QUrl(origin + "/page"))), std::nullopt) << "an untrusted certificate gives nothing";
}
