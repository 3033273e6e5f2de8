#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/scan_pipeline.h"
#include "scanner/testing/recording_scan.h"

// Whole scans of one site written in many ways. Another spelling of the same
// address must not change what the scan finds: every form reaches the site,
// the header and page checks run on it, and the name checks see the host
// alone, whatever scheme case, port, user part or encoding the address has.
namespace tavrion::scanner {
namespace {

using net::testing::CertificateRequest;
using net::testing::closed_port;
using net::testing::days_ago;
using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestHttpServer;
using net::testing::TestTcpServer;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kLegalPage =
    "<html><head><title>Negozio</title></head><body><a href=\"/privacy\">Privacy Policy</a>"
    "</body></html>";

constexpr const char* kNoHttps = "Protocollo non sicuro (HTTP)";
constexpr const char* kNoSecurityHeaders = "No Security Headers";
constexpr const char* kEntropy = "Sospetto DGA (Entropia)";
constexpr const char* kThreatIntel = "OSINT Threat Intel";
constexpr const char* kMissingDns = "Record DNS Mancante/Oscurato";
constexpr const char* kPrivateAddress = "Server-Side Request Forgery / IP Privato";
constexpr const char* kExposedPorts = "Porte Amministrative Esposte";
constexpr const char* kDisposableCertificate = "SSL Usa-e-Getta (Neonato)";
constexpr const char* kCrossOrigin = "Cross-Origin Redirect Anomalo";

// The page download reached the page and its legal notice.
constexpr const char* kPageChecked = "[OK] Rilevati indicatori normativi UE o Terms & Conditions";
constexpr const char* kTlsConfirmed =
    "[OK] Socket TLS sicuro e certificato recuperato (Validazione CA base OK).";
constexpr const char* kCertificateAge = "[INFO] Certificato SSL emesso 40 giorni fa...";

struct AddressForm {
    const char* why;
    // "{http}" and "{https}" stand for the ports of the two servers.
    std::string address;
    std::vector<std::string> must_raise;
    std::vector<std::string> must_not_raise;
    // The TLS test and the certificate probe reached the https server.
    bool tls_reached = false;
};

void PrintTo(const AddressForm& form, std::ostream* out) {
    *out << form.address << " (" << form.why << ")";
}

std::string with_ports(std::string address, unsigned short http, unsigned short https) {
    const std::map<std::string, std::string> ports{{"{http}", std::to_string(http)},
                                                   {"{https}", std::to_string(https)}};
    for (const auto& [mark, port] : ports) {
        for (auto at = address.find(mark); at != std::string::npos; at = address.find(mark)) {
            address.replace(at, mark.size(), port);
        }
    }
    return address;
}

// One plain and one TLS site with the same page, an administrative port that
// answers, and threat sets synced from a local phishing feed that lists one
// *.localhost name. 0.0.0.0 reaches this machine without lying in the private
// ranges, so its rows show what a public site would get.
class AddressForms : public ::testing::TestWithParam<AddressForm> {
  protected:
    static void SetUpTestSuite() { shared_ = new Shared(); }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }

    struct Shared {
        Shared()
            : authority(folder.path(), "ca", {{"O", "Tavrion Test"}, {"CN", "Tavrion Test CA"}}),
              https(authority.issue("site", {.dns_names = {"localhost"},
                                             .ip_addresses = {"127.0.0.1", "0.0.0.0"},
                                             .not_before = days_ago(40)})),
              admin(net::testing::send_banner("SSH-2.0-OpenSSH_9.2\r\n")) {
            for (TestHttpServer* site : {&http, &https}) {
                site->routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
                    response.set_content(kLegalPage, "text/html");
                });
                site->start();
            }
            feeds.routes().Get(
                ".*", [](const httplib::Request& request, httplib::Response& response) {
                    const std::map<std::string, std::string> bodies{
                        {"/malware", "http://malware.test/a.exe\n"},
                        {"/phishing", "listed.localhost\n"}};
                    const auto body = bodies.find(request.path);
                    response.set_content(body == bodies.end() ? "" : body->second, "text/plain");
                });
            feeds.start();
            OsintFeedOptions options;
            options.feeds.malware_urls.location = feeds.url("/malware");
            options.feeds.phishing_domains.location = feeds.url("/phishing");
            options.feeds.first_piracy.location = feeds.url("/first");
            options.feeds.second_piracy.location = feeds.url("/second");
            options.feeds.third_piracy.location = feeds.url("/third");
            db = std::make_unique<OSINTIntelligenceDB>(storage::Json::object(), options);
            db->sync_databases([](const std::string&) {});
        }

        TemporaryFolder folder;
        TestCertificateAuthority authority;
        TestHttpServer http;
        TestHttpServer https;
        TestTcpServer admin;
        TestHttpServer feeds;
        std::unique_ptr<OSINTIntelligenceDB> db;
        const unsigned short nowhere = closed_port();
        const ScanConfiguration configuration{Json::object(), Json::array()};
    };

    // The TLS probes default to a closed port, so that they succeed only
    // where they use the scanned URL's own port.
    testing::RecordingScan scan(const std::string& address) const {
        const Shared& shared = *shared_;
        ScanEnvironment environment{
            .configuration = shared.configuration,
            .osint_db = *shared.db,
            .http = {.ca_bundle = shared.authority.certificate_file()},
            .tls = {.ca_bundle = shared.authority.certificate_file()},
            .tls_port = shared.nowhere,
            .deep = {.target_ports = {shared.admin.port()},
                     .tls_port = shared.nowhere,
                     .tls = {.ca_bundle = shared.authority.certificate_file()},
                     .http = {.ca_bundle = shared.authority.certificate_file()}},
            .pause = [](std::chrono::milliseconds) {},
        };
        testing::RecordingScan record;
        run_heuristics(with_ports(address, shared.http.port(), shared.https.port()), environment,
                       record.sink());
        return record;
    }

    static Shared* shared_;
};

AddressForms::Shared* AddressForms::shared_ = nullptr;

TEST_P(AddressForms, SameSiteSameChecks) {
    const AddressForm& form = GetParam();
    SCOPED_TRACE(form.why);
    const testing::RecordingScan record = scan(form.address);

    ASSERT_FALSE(record.unreachable) << ::testing::PrintToString(record.logs);
    EXPECT_THAT(record.logs, Contains(StartsWith(kPageChecked)));
    EXPECT_THAT(record.logs, Not(Contains(HasSubstr("Recupero HTTP Headers fallito"))));
    EXPECT_THAT(record.logs, Not(Contains(HasSubstr("Impossibile confermare la solidità dei "
                                                    "redirect"))));
    // No site here redirects: whatever form the address takes, the trace
    // ends on the domain itself.
    EXPECT_THAT(record.findings, Not(Contains(Field(&Finding::name, kCrossOrigin))));
    for (const std::string& name : form.must_raise) {
        EXPECT_THAT(record.findings, Contains(Field(&Finding::name, name))) << name;
    }
    for (const std::string& name : form.must_not_raise) {
        EXPECT_THAT(record.findings, Not(Contains(Field(&Finding::name, name)))) << name;
    }
    if (form.tls_reached) {
        EXPECT_THAT(record.logs, Contains(kTlsConfirmed));
        EXPECT_THAT(record.logs, Contains(kCertificateAge));
    } else {
        EXPECT_THAT(record.logs, Not(Contains(kTlsConfirmed)));
    }
}

// A *.localhost name reaches the sites through the HTTP client, while the
// system resolver knows none of them: their rows expect the DNS Finding.
INSTANTIATE_TEST_SUITE_P(
    Pipeline, AddressForms,
    ::testing::Values(
        AddressForm{"plain http",
                    "http://0.0.0.0:{http}/",
                    {kNoHttps, kNoSecurityHeaders, kExposedPorts},
                    {kMissingDns, kPrivateAddress}},
        AddressForm{"upper-case http scheme",
                    "HTTP://0.0.0.0:{http}/",
                    {kNoHttps, kNoSecurityHeaders, kExposedPorts},
                    {kMissingDns}},
        AddressForm{"upper-case https scheme",
                    "HTTPS://0.0.0.0:{https}/",
                    {kNoSecurityHeaders, kExposedPorts},
                    {kNoHttps, kMissingDns, kDisposableCertificate},
                    true},
        AddressForm{"mixed-case https scheme",
                    "hTtPs://0.0.0.0:{https}/shop",
                    {kNoSecurityHeaders},
                    {kNoHttps, kMissingDns},
                    true},
        AddressForm{"no scheme: https answers first and the TLS probes use its port",
                    "0.0.0.0:{https}/",
                    {kNoSecurityHeaders},
                    {kNoHttps, kMissingDns},
                    true},
        AddressForm{"no scheme, \"://\" in the query: probed with https, then http",
                    "0.0.0.0:{http}/login?next=https://elsewhere.example/",
                    {kNoHttps, kNoSecurityHeaders},
                    {kMissingDns}},
        AddressForm{"a port written with leading zeros",
                    "https://0.0.0.0:000{https}/",
                    {kNoSecurityHeaders},
                    {kNoHttps, kMissingDns},
                    true},
        AddressForm{"a user part before the host",
                    "http://user:secret@0.0.0.0:{http}/",
                    {kNoHttps, kExposedPorts},
                    {kMissingDns}},
        AddressForm{"a user part on an https address",
                    "https://user@0.0.0.0:{https}/",
                    {kExposedPorts},
                    {kNoHttps, kMissingDns},
                    true},
        AddressForm{"a percent-encoded IPv4 host",
                    "http://0.0.0.%30:{http}/",
                    {kNoHttps, kExposedPorts},
                    {kMissingDns, kPrivateAddress}},
        AddressForm{"a percent-encoded name",
                    "http://%6c%6fcalhost:{http}/",
                    {kPrivateAddress, kExposedPorts},
                    {kMissingDns}},
        AddressForm{
            "a short numeric IPv4 form", "http://127.1:{http}/", {kPrivateAddress}, {kMissingDns}},
        AddressForm{"a whole-number IPv4 form",
                    "http://2130706433:{http}/",
                    {kPrivateAddress, kExposedPorts},
                    {kMissingDns}},
        AddressForm{"a loopback name with a port",
                    "http://localhost:{http}/",
                    {kPrivateAddress},
                    {kMissingDns}},
        AddressForm{"a Unicode host: the entropy is the name's, not the port's digits",
                    "http://b\u00fccher.localhost:{http}/",
                    {kNoHttps, kMissingDns},
                    {kEntropy}},
        AddressForm{"a phishing-listed name with a port",
                    "http://listed.localhost:{http}/",
                    {kThreatIntel},
                    {}},
        AddressForm{"a phishing-listed name with a user part",
                    "http://someone@listed.localhost:{http}/",
                    {kThreatIntel},
                    {}}),
    [](const ::testing::TestParamInfo<AddressForm>& info) {
        return "Form" + std::to_string(info.index);
    });

}  // namespace
}  // namespace tavrion::scanner
