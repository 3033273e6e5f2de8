#include "scanner/checks/server_checks.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "scanner/scanned_address.h"
#include "scanner/testing/recording_log.h"

namespace tavrion::scanner {
namespace {

using net::testing::CertificateFiles;
using net::testing::closed_port;
using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestHttpServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordingLog;

constexpr const char* kTlsOk =
    "[OK] Socket TLS sicuro e certificato recuperato (Validazione CA base OK).";
constexpr const char* kTlsWarn =
    "[WARN] Impossibile confermare certificato SSL/TLS valido via Socket. (Non determinante se "
    "HTTP)";
constexpr const char* kNoHeadersLine =
    "[WARN] Sicurezza server debole. Nessuna policy HSTS o CSP presente. Configurazione "
    "instabile/dilettantesca. (Penalità: -10)";
constexpr const char* kHeadFailedLine =
    "[WARN] Recupero HTTP Headers fallito (Timeout Firewall o Protezione DDoS in corso).";

TEST(TlsSocketCheck, VerifiedHandshakeOnlyWithATrustedCertificateForTheName) {
    TemporaryFolder folder;
    const TestCertificateAuthority authority(folder.path(), "ca", {{"CN", "Tavrion Test CA"}});
    // Valid for the name "localhost" only, so the address 127.0.0.1 mismatches.
    TestHttpServer server(authority.issue("server", {.ip_addresses = {}}));
    server.start();
    const net::TlsProbeOptions trusted{.ca_bundle = authority.certificate_file()};

    struct Case {
        const char* why;
        std::string host;
        net::TlsProbeOptions options;
        const char* line;
    };
    const Case cases[] = {
        {"trusted and named", "localhost", trusted, kTlsOk},
        {"not the certificate's name", "127.0.0.1", trusted, kTlsWarn},
        {"issuer not trusted", "localhost", {}, kTlsWarn},
        {"a domain with a port: the scan passes its host alone",
         scanned_address("https://localhost:" + std::to_string(server.port()) + "/").host, trusted,
         kTlsOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordingLog log;
        check_tls_socket(c.host, server.port(), c.options, log.sink());
        EXPECT_THAT(log.lines, ElementsAre(c.line));
    }
}

TEST(ServerHeaderCheck, SecurityHeadersAndBannerOfASuccessfulHead) {
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> headers;
        std::vector<Finding> findings;
        std::vector<std::string> lines;
    };
    const Finding no_headers{
        "No Security Headers",
        "-10",
        {"Header mancante: strict-transport-security", "Header mancante: content-security-policy"}};
    const std::vector<Case> cases = {
        {"neither HSTS nor CSP", {}, {no_headers}, {kNoHeadersLine}},
        {"HSTS alone is enough", {{"Strict-Transport-Security", "max-age=600"}}, {}, {}},
        {"CSP alone is enough, names in any case",
         {{"CONTENT-security-POLICY", "default-src 'self'"}},
         {},
         {}},
        {"a vulnerable banner, shown lower-cased",
         {{"Content-Security-Policy", "default-src 'self'"}, {"Server", "Apache/2.2.15 (CentOS)"}},
         {{"Server Banner Vulnerabile", "-15", {"Server: apache/2.2.15 (centos)"}}},
         {"[CRITICAL] Esposto banner di server proxy vulnerabile (apache/2.2.15 (centos)). Forte "
          "propensione compromissione. (Penalità: -15)"}},
        {"both, one banner line even when two banners match",
         {{"Server", "nginx/1.4.6 PHP/5.6"}},
         {no_headers, {"Server Banner Vulnerabile", "-15", {"Server: nginx/1.4.6 php/5.6"}}},
         {kNoHeadersLine,
          "[CRITICAL] Esposto banner di server proxy vulnerabile (nginx/1.4.6 php/5.6). Forte "
          "propensione compromissione. (Penalità: -15)"}},
        {"a safe banner",
         {{"Strict-Transport-Security", "max-age=1"}, {"Server", "nginx/1.24.0"}},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestHttpServer server;
        std::string method;
        server.routes().Get("/page",
                            [&](const httplib::Request& request, httplib::Response& response) {
                                method = request.method;
                                for (const auto& [name, value] : c.headers) {
                                    response.set_header(name, value);
                                }
                                response.set_content("<html></html>", "text/html");
                            });
        server.start();
        ScanTally tally;
        RecordingLog log;
        check_server_headers(server.url("/page"), net::HttpClient(), tally, log.sink());
        EXPECT_EQ(method, "HEAD");
        EXPECT_EQ(tally.findings, c.findings);
        for (std::size_t index = 0; index < std::min(tally.findings.size(), c.findings.size());
             ++index) {
            EXPECT_EQ(tally.findings[index].evidence, c.findings[index].evidence);
        }
        EXPECT_EQ(log.lines, c.lines);
    }
}

TEST(ServerHeaderCheck, ErrorStatusOrNoAnswerTestsNothing) {
    TestHttpServer server;
    server.routes().Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
    });
    server.routes().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.status = 301;
        response.set_header("Location", "/gone");
    });
    server.start();
    for (const std::string& url : {server.url("/gone"), server.url("/moved")}) {
        SCOPED_TRACE(url);
        ScanTally tally;
        RecordingLog log;
        check_server_headers(url, net::HttpClient(), tally, log.sink());
        EXPECT_THAT(tally.findings, IsEmpty());
        EXPECT_THAT(log.lines, ElementsAre(kHeadFailedLine));
    }

    ScanTally tally;
    RecordingLog log;
    check_server_headers("127.0.0.1:" + std::to_string(closed_port()) + "/", net::HttpClient(),
                         tally, log.sink());
    EXPECT_THAT(log.lines, ElementsAre(kHeadFailedLine));
}

}  // namespace
}  // namespace tavrion::scanner
