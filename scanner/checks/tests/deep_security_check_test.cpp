#include "scanner/checks/deep_security_check.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/testing/loopback_internet.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "scanner/testing/recording_log.h"

namespace tavrion::scanner {
namespace {

using net::testing::CertificateRequest;
using net::testing::days_ago;
using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestHttpServer;
using net::testing::TestTcpServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::RecordingLog;

// Linux connects 0.0.0.0 to the local host, and the address lies outside
// the private prefixes: a target that resolves without any name query and
// whose probes all stay on this machine, yet raises no address Finding.
constexpr const char* kLocalPublicHost = "0.0.0.0";

constexpr const char* kDnsHeader = "[DEEP-SEC] Risoluzione record A (IPv4) / DNS Resolver...";
constexpr const char* kPortsHeader =
    "[DEEP-SEC] Fingerprinting Porte Logiche Rischiose (Telnet/RDP/FTP/SSH)...";
constexpr const char* kPortsClosed =
    "[OK] La superficie d'attacco logistica d'amministrazione risulta chiusa.";
constexpr const char* kRedirectHeader =
    "[DEEP-SEC] Tracciamento dei Redirect (Cloaking / Traffic Distribution System)...";
constexpr const char* kSameSite =
    "[OK] Nessuna catena di reindirizzamento cross-origin malevola rilevata.";
constexpr const char* kRedirectWarning =
    "[WARN] Impossibile confermare la solidità dei redirect (Time-out o Protezione DDoS).";
constexpr const char* kTlsHeader =
    "[DEEP-SEC] Deep Lifecycle Certificato SSL (Prevenzione Phishing Neonato)...";
constexpr const char* kTrustedIssuer =
    "[OK] Certificato emesso da una Registration Authority (CA) primara a livello globale. "
    "(Trust Bonus Identificato)";
constexpr const char* kEstablished = "[OK] Storicizzazione crittografica confermata.";
constexpr const char* kBonus =
    "[INFO] Assegnato Trust Bonus architetturale (-30 malus) per storica validità SSL/TLS.";
constexpr const char* kTlsWarning = "[WARN] Analisi SSL Lifecycle abortita o HTTP Puro: ";

const Finding kMissingDns{"Record DNS Mancante/Oscurato", "-40"};
const Finding kPrivateAddress{"Server-Side Request Forgery / IP Privato", "-MAX"};
const Finding kExposedPorts{"Porte Amministrative Esposte", "-80"};
const Finding kCrossOrigin{"Cross-Origin Redirect Anomalo", "-45"};
const Finding kDisposableCertificate{"SSL Usa-e-Getta (Neonato)", "-60"};

std::string issued_days_ago(int days) {
    return "[INFO] Certificato SSL emesso " + std::to_string(days) + " giorni fa...";
}

struct Outcome {
    int penalties = 0;
    Findings findings;
    std::vector<std::string> lines;

    // The lines from one probe's header up to the next probe's.
    std::vector<std::string> probe_lines(const std::string& header) const {
        auto begin = std::find(lines.begin(), lines.end(), header);
        if (begin == lines.end()) {
            return {};
        }
        auto end = std::find_if(begin + 1, lines.end(), [](const std::string& line) {
            return line.starts_with("[DEEP-SEC]");
        });
        return {begin + 1, end};
    }
};

// Servers that every deep check of these tests can point at: a page that is
// missing (so that the redirect trace finds nothing) and a TLS port that
// hangs up at once.
class DeepSecurityCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pages_.routes().Get("/landing", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("landing", "text/plain");
        });
        pages_.routes().Get("/hop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/landing");
        });
        pages_.routes().Get("/to-url",
                            [](const httplib::Request& request, httplib::Response& response) {
                                response.set_redirect(request.get_param_value("target"));
                            });
        pages_.routes().Get("/loop", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(pages_.url("/loop"));
        });
        pages_.routes().Get(
            R"(/to/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
                {
                    const std::lock_guard lock(mutex_);
                    user_agent_ = request.get_header_value("User-Agent");
                }
                response.set_redirect(pages_.url("/landing", request.matches[1].str()));
            });
        pages_.start();
    }

    // Nothing but the probes asked for: no ports, a missing page, no TLS.
    DeepCheckOptions quiet_options() const {
        DeepCheckOptions options;
        options.target_ports = {};
        options.tls_port = no_tls_.port();
        return options;
    }

    std::string missing_page() const { return pages_.url("/missing"); }
    std::string page_url(const std::string& path, const std::string& host) const {
        return pages_.url(path, host);
    }
    // The network location of the page server under `host`, as a scan of its
    // URL would take it for the domain.
    std::string located(const std::string& host) const {
        return host + ":" + std::to_string(pages_.port());
    }
    unsigned short pages_port() const { return pages_.port(); }
    std::string user_agent() {
        const std::lock_guard lock(mutex_);
        return user_agent_;
    }

    static Outcome run(std::string url, std::string domain, DeepCheckOptions options) {
        RecordingLog log;
        DeepSecurityCheck check(std::move(url), std::move(domain), log.sink(), std::move(options));
        auto [penalties, findings] = check.execute_all_checks();
        return {penalties, std::move(findings), std::move(log.lines)};
    }

    TemporaryFolder folder_;

  private:
    TestHttpServer pages_;
    TestTcpServer no_tls_{net::testing::close_at_once()};
    std::mutex mutex_;
    std::string user_agent_;
};

TEST_F(DeepSecurityCheckTest, RunsTheFourProbesInOrderUnderTheSectionHeader) {
    const Outcome outcome = run(missing_page(), kLocalPublicHost, quiet_options());
    ASSERT_EQ(outcome.lines.size(), 9u);
    EXPECT_THAT(std::vector(outcome.lines.begin(), outcome.lines.end() - 1),
                ElementsAre("\n--- 7. DEEP SECURITY CHECK (Analisi Infrastrutturale Avanzata) ---",
                            kDnsHeader, "[OK] Hosting Localizzato su IP: 0.0.0.0", kPortsHeader,
                            kPortsClosed, kRedirectHeader, kRedirectWarning, kTlsHeader));
    EXPECT_TRUE(outcome.lines.back().starts_with(kTlsWarning));
    EXPECT_EQ(outcome.penalties, 0);
    EXPECT_THAT(outcome.findings, IsEmpty());
}

TEST_F(DeepSecurityCheckTest, AddressLookUp) {
    struct Case {
        const char* why;
        std::string domain;
        std::vector<std::string> lines;
        Findings findings;
        int penalties;
    };
    const std::string private_line =
        "[FATAL] Il nome utente a dominio risolve un IP di Loopback Aziendale. Possibile attacco "
        "SSRF massiccio! (Penalità: -100)";
    const std::vector<Case> cases = {
        {"a loopback literal, taken without a query",
         "127.0.0.1",
         {"[OK] Hosting Localizzato su IP: 127.0.0.1", private_line},
         {kPrivateAddress},
         100},
        {"a name that resolves to loopback",
         "localhost",
         {"[OK] Hosting Localizzato su IP: 127.0.0.1", private_line},
         {kPrivateAddress},
         100},
        {"a domain with a port: the host alone is looked up",
         located("localhost"),
         {"[OK] Hosting Localizzato su IP: 127.0.0.1", private_line},
         {kPrivateAddress},
         100},
        {"a domain with a user part and a port",
         "user:secret@" + located(kLocalPublicHost),
         {"[OK] Hosting Localizzato su IP: 0.0.0.0"},
         {},
         0},
        {"a name the system resolver does not know",
         "site.localhost",
         {"[CRITICAL] Server DNS non raggiungibile. Host inesistente, parcheggiato o oscurato "
          "volutamente. (Penalità: -40)"},
         {kMissingDns},
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome outcome = run(missing_page(), c.domain, quiet_options());
        EXPECT_THAT(outcome.probe_lines(kDnsHeader), ElementsAreArray(c.lines));
        EXPECT_THAT(outcome.findings, ElementsAreArray(c.findings));
        EXPECT_EQ(outcome.penalties, c.penalties);
    }
    // The evidence names the address, or the host looked up in vain.
    EXPECT_THAT(run(missing_page(), located("localhost"), quiet_options()).findings[0].evidence,
                ElementsAre("Indirizzo: 127.0.0.1"));
    EXPECT_THAT(
        run(missing_page(), located("site.localhost"), quiet_options()).findings[0].evidence,
        ElementsAre("Host senza indirizzo IPv4: site.localhost"));
}

TEST(PrivateAddress, OnlyTheThreePrefixes) {
    struct Case {
        const char* address;
        bool is_private;
    };
    const Case cases[] = {
        {"127.0.0.1", true},   {"127.255.0.9", true},  {"10.1.2.3", true},
        {"192.168.0.1", true}, {"172.16.0.1", false},  {"169.254.1.1", false},
        {"100.10.0.1", false}, {"192.169.0.1", false}, {"8.8.8.8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(is_private_address(c.address), c.is_private);
    }
}

TEST_F(DeepSecurityCheckTest, PortsCountOpenOnlyWhenTheyAnswer) {
    const TestTcpServer ssh(net::testing::send_banner("SSH-2.0-OpenSSH_9.2\r\n"));
    const TestTcpServer silent(net::testing::stay_silent());
    const TestTcpServer closing(net::testing::close_at_once());
    const TestTcpServer rdp(net::testing::send_banner(std::string("\x03\x00\x00\x13", 4)));

    DeepCheckOptions options = quiet_options();
    options.target_ports = {ssh.port(), silent.port(), closing.port(), rdp.port()};
    const Outcome outcome = run(missing_page(), kLocalPublicHost, options);
    EXPECT_THAT(outcome.probe_lines(kPortsHeader),
                ElementsAre("[FATAL] Esposizione pubblica di porte amministrative [" +
                            std::to_string(ssh.port()) + ", " + std::to_string(rdp.port()) +
                            "]. Il server è probabilmente una Botnet o Sandbox maleconfigurata. "
                            "(Penalità: -80)"));
    EXPECT_THAT(outcome.findings, ElementsAre(kExposedPorts));
    EXPECT_EQ(outcome.penalties, 80);
    // What each open port answered, printable and on one line.
    EXPECT_THAT(outcome.findings[0].evidence,
                ElementsAre("Porta aperta: " + std::to_string(ssh.port()) +
                                " (risponde: SSH-2.0-OpenSSH_9.2)",
                            "Porta aperta: " + std::to_string(rdp.port()) +
                                " (risponde: " + std::string(4, '?') + ")"));

    options.target_ports = {silent.port(), closing.port()};
    EXPECT_THAT(run(missing_page(), kLocalPublicHost, options).probe_lines(kPortsHeader),
                ElementsAre(kPortsClosed));
}

// Parties that go on only once all of them arrived, or after `limit` without
// the others.
class Rendezvous {
  public:
    explicit Rendezvous(std::size_t parties) : missing_(parties) {}

    bool arrive_and_wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (missing_ > 0 && --missing_ == 0) {
            all_here_.notify_all();
        }
        return all_here_.wait_for(lock, limit, [this] { return missing_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_here_;
    std::size_t missing_;
};

// Every port, and the page of the redirect trace, answers only once all of
// them were reached: probed one after another, the first port would wait out
// its read time-out alone and count as closed. A silent port keeps the port
// probe busy longest, and still its lines come second.
TEST_F(DeepSecurityCheckTest, ProbesWaitAtOnceAndReportInOrder) {
    constexpr std::chrono::milliseconds kPatience{3000};
    Rendezvous everyone(4);
    const auto answer_together = [&everyone, kPatience](net::testing::TestConnection& connection) {
        if (everyone.arrive_and_wait(kPatience)) {
            connection.send("220 ready\r\n");
            connection.pause(kPatience);
        }
    };
    const TestTcpServer ftp(answer_together);
    const TestTcpServer ssh(answer_together);
    const TestTcpServer telnet(answer_together);
    const TestTcpServer silent(net::testing::stay_silent());
    TestHttpServer page;
    page.routes().Get("/",
                      [&everyone, kPatience](const httplib::Request&, httplib::Response& response) {
                          everyone.arrive_and_wait(kPatience);
                          response.set_content("landing", "text/plain");
                      });
    page.start();

    DeepCheckOptions options = quiet_options();
    options.target_ports = {telnet.port(), silent.port(), ftp.port(), ssh.port()};
    const Outcome outcome = run(page.url("/"), kLocalPublicHost, options);
    ASSERT_EQ(outcome.lines.size(), 9u);
    EXPECT_THAT(std::vector(outcome.lines.begin(), outcome.lines.end() - 1),
                ElementsAre("\n--- 7. DEEP SECURITY CHECK (Analisi Infrastrutturale Avanzata) ---",
                            kDnsHeader, "[OK] Hosting Localizzato su IP: 0.0.0.0", kPortsHeader,
                            "[FATAL] Esposizione pubblica di porte amministrative [" +
                                std::to_string(telnet.port()) + ", " + std::to_string(ftp.port()) +
                                ", " + std::to_string(ssh.port()) +
                                "]. Il server è probabilmente una Botnet o Sandbox "
                                "maleconfigurata. (Penalità: -80)",
                            kRedirectHeader, kSameSite, kTlsHeader));
    EXPECT_TRUE(outcome.lines.back().starts_with(kTlsWarning));
    EXPECT_THAT(outcome.findings, ElementsAre(kExposedPorts));
    EXPECT_EQ(outcome.penalties, 80);
}

// The domains below carry the page server's port, as a scan of its URL would
// take them; so no probe sends a name query out of this machine either.
TEST_F(DeepSecurityCheckTest, RedirectsThatLeaveTheDomain) {
    struct Case {
        const char* why;
        std::string url;
        std::string domain;
        std::vector<std::string> lines;
        bool cross_origin;
        // A numeric or percent-encoded host resolves to loopback.
        Finding address = kMissingDns;
    };
    const std::string bare = located("site.localhost");
    const std::string www = located("www.site.localhost");
    const std::string port = std::to_string(pages_port());
    const std::string unicode = "b\u00fccher.localhost";
    const std::string unicode_domain = located("xn--bcher-kva.localhost");
    const std::vector<Case> cases = {
        {"no redirect", page_url("/landing", "site.localhost"), bare, {kSameSite}, false},
        // libcurl's record of the URL would write each of these hosts and
        // ports in another form.
        {"a Unicode host", page_url("/landing", unicode), unicode_domain, {kSameSite}, false},
        {"a Unicode host, redirected within itself",
         page_url("/hop", unicode),
         unicode_domain,
         {kSameSite},
         false},
        {"a short numeric IPv4 form",
         page_url("/landing", "127.1"),
         located("127.1"),
         {kSameSite},
         false,
         kPrivateAddress},
        {"a short numeric IPv4 form, redirected within itself",
         page_url("/hop", "127.1"),
         located("127.1"),
         {kSameSite},
         false,
         kPrivateAddress},
        {"a decimal IPv4 form",
         page_url("/landing", "2130706433"),
         located("2130706433"),
         {kSameSite},
         false,
         kPrivateAddress},
        {"a percent-encoded host",
         page_url("/hop", "%6cocalhost"),
         located("%6cocalhost"),
         {kSameSite},
         false,
         kPrivateAddress},
        {"a port with leading zeros",
         "http://site.localhost:00" + port + "/hop",
         "site.localhost:00" + port,
         {kSameSite},
         false},
        {"from a Unicode host to another host",
         page_url("/to/elsewhere.localhost", unicode),
         unicode_domain,
         {"[CRITICAL] L'URL ha forzato un redirect fuori dalla zona sicura verso -> " +
          located("elsewhere.localhost") + ". Rischio Invasivo Cloaking! (Penalità: -45)"},
         true},
        {"to a scheme the client refuses",
         page_url("/to-url?target=file:///etc/passwd", "site.localhost"),
         bare,
         {kRedirectWarning},
         false},
        {"to the www sub-domain",
         page_url("/to/www.site.localhost", "site.localhost"),
         bare,
         {kSameSite},
         false},
        {"to a longer first label",
         page_url("/to/mysite.localhost", "site.localhost"),
         bare,
         {kSameSite},
         false},
        {"from www to the bare domain",
         page_url("/to/site.localhost", "www.site.localhost"),
         www,
         {"[CRITICAL] L'URL ha forzato un redirect fuori dalla zona sicura verso -> " + bare +
          ". Rischio Invasivo Cloaking! (Penalità: -45)"},
         true},
        {"a URL without its scheme",
         page_url("/landing", "site.localhost").substr(7),
         bare,
         {kSameSite},
         false},
        {"a final error status",
         page_url("/missing", "site.localhost"),
         bare,
         {kRedirectWarning},
         false},
        {"too many redirects",
         page_url("/loop", "site.localhost"),
         bare,
         {kRedirectWarning},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome outcome = run(c.url, c.domain, quiet_options());
        EXPECT_THAT(outcome.probe_lines(kRedirectHeader), ElementsAreArray(c.lines));
        Findings expected{c.address};
        if (c.cross_origin) {
            expected.push_back(kCrossOrigin);
        }
        EXPECT_THAT(outcome.findings, ElementsAreArray(expected));
        EXPECT_EQ(outcome.penalties,
                  (c.address == kMissingDns ? 40 : 100) + (c.cross_origin ? 45 : 0));
    }
    EXPECT_EQ(user_agent(), "Mozilla/5.0");
}

// A user part keeps these domains from any name query, as the port does above.
TEST_F(DeepSecurityCheckTest, KnownRedirectorsMayLeaveTheirDomain) {
    const std::string url = page_url("/to/elsewhere.localhost", "site.localhost");
    const std::string final_host = located("elsewhere.localhost");

    const Outcome known = run(url, "me@go.bit.ly", quiet_options());
    EXPECT_THAT(known.probe_lines(kRedirectHeader),
                ElementsAre("[OK] Rilevato URL Shortener / Redirector noto (me@go.bit.ly). "
                            "Redirect trans-dominio fisiologico verso: " +
                            final_host));
    EXPECT_THAT(known.findings, ElementsAre(kMissingDns));

    const Outcome lookalike = run(url, "me@gobit.ly", quiet_options());
    EXPECT_THAT(lookalike.findings, ElementsAre(kMissingDns, kCrossOrigin));
}

TEST_F(DeepSecurityCheckTest, ARedirectIntoTheInternalNetworkIsStoppedAndRecorded) {
    TestHttpServer service;
    service.routes().Get("/admin/delete", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("deleted", "text/plain");
    });
    service.start(net::testing::internal_service_address);
    const std::string admin = service.url("/admin/delete?all=1");
    const std::string url =
        page_url("/to-url?target=" + httplib::detail::encode_query_param(admin), "site.localhost");

    DeepCheckOptions options = quiet_options();
    options.http.is_internal = net::testing::is_internal_beside_loopback_internet;
    const Outcome outside = run(url, located("site.localhost"), options);
    EXPECT_THAT(outside.probe_lines(kRedirectHeader),
                ElementsAre("[FATAL] Il redirect conduce a un IP della rete interna (" + admin +
                            "): connessione bloccata. Possibile attacco SSRF massiccio! "
                            "(Penalità: -100)"));
    EXPECT_THAT(outside.findings, ElementsAre(kMissingDns, kPrivateAddress));
    // Its evidence names the hop that was refused, then the chain up to it,
    // and it cost what it says.
    EXPECT_THAT(
        outside.findings.at(1).evidence,
        ElementsAre("Redirect verso: " + admin,
                    ::testing::AllOf(::testing::StartsWith("Salto 1: http://site.localhost:"),
                                     ::testing::EndsWith(" \u2192 302, Location: " + admin +
                                                         ", indirizzo 127.0.0.1"))));
    EXPECT_EQ(outside.findings.at(1).points, 100);
    EXPECT_EQ(outside.penalties, 140);
    EXPECT_EQ(service.request_count(), 0u);

    // With the real rule the page server is internal too, as a typed private
    // address is: the redirect is followed as before.
    const Outcome inside = run(url, located("site.localhost"), quiet_options());
    EXPECT_THAT(inside.findings, ElementsAre(kMissingDns, kCrossOrigin));
    EXPECT_EQ(service.request_count(), 1u);
}

TEST(KnownRedirector, TheEntryItselfOrASubDomainOfIt) {
    struct Case {
        const char* domain;
        bool known;
    };
    const Case cases[] = {
        {"bit.ly", true},
        {"go.bit.ly", true},
        {"t.co", true},
        {"youtu.be", true},
        {"web.archive.org", true},
        {"notbit.ly", false},
        {"bit.ly.example", false},
        {"BIT.LY", false},
        {"bit.ly:443", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(is_known_redirector(c.domain), c.known);
    }
}

class CertificateLifecycleTest : public DeepSecurityCheckTest {
  protected:
    // Serves a certificate for the local public host, issued `days` days ago.
    Outcome probe(const TestCertificateAuthority& authority, int days) {
        CertificateRequest request;
        request.subject = {{"CN", kLocalPublicHost}};
        request.dns_names = {};
        request.ip_addresses = {kLocalPublicHost};
        request.not_before = days_ago(days);
        return probe(authority.issue("server-" + std::to_string(++issued_), request));
    }

    Outcome probe(const net::testing::CertificateFiles& files) {
        TestHttpServer server(files);
        server.start();
        DeepCheckOptions options = quiet_options();
        options.tls_port = server.port();
        options.tls.ca_bundle = bundle_;
        return run(missing_page(), kLocalPublicHost, options);
    }

    const TestCertificateAuthority trusted_{
        folder_.path(), "trusted", {{"C", "US"}, {"O", "Let's Encrypt"}, {"CN", "R3"}}};
    const TestCertificateAuthority trusted_in_name_{
        folder_.path(), "google", {{"CN", "GTS CA 1C3 by Google Trust Services"}}};
    const TestCertificateAuthority untrusted_{
        folder_.path(), "untrusted", {{"O", "google trust services"}, {"CN", "Tiny Local CA"}}};
    const std::filesystem::path bundle_ = net::testing::write_ca_bundle(
        folder_ / "bundle.pem", {&trusted_, &trusted_in_name_, &untrusted_});

  private:
    int issued_ = 0;
};

TEST_F(CertificateLifecycleTest, AgeAndIssuer) {
    struct Case {
        const char* why;
        const TestCertificateAuthority* authority;
        int days;
        std::vector<std::string> lines;
        Findings findings;
        int penalties;
    };
    const std::string disposable_14 =
        "[CRITICAL] Certificato troppo recente (14g) emesso da CA minore. Configurazione tipica di "
        "URL Phishing temporanei! (Penalità: -60)";
    const std::vector<Case> cases = {
        {"trusted, 10 days",
         &trusted_,
         10,
         {kTrustedIssuer, issued_days_ago(10), kEstablished},
         {},
         0},
        {"trusted, 14 days",
         &trusted_,
         14,
         {kTrustedIssuer, issued_days_ago(14), kEstablished},
         {},
         0},
        {"trusted, 30 days: no bonus yet",
         &trusted_,
         30,
         {kTrustedIssuer, issued_days_ago(30), kEstablished},
         {},
         0},
        {"trusted, 31 days: the bonus",
         &trusted_,
         31,
         {kTrustedIssuer, issued_days_ago(31), kEstablished, kBonus},
         {},
         -30},
        {"trusted name followed by further words",
         &trusted_in_name_,
         400,
         {kTrustedIssuer, issued_days_ago(400), kEstablished, kBonus},
         {},
         -30},
        {"untrusted, 10 days",
         &untrusted_,
         10,
         {issued_days_ago(10),
          "[CRITICAL] Certificato troppo recente (10g) emesso da CA minore. Configurazione tipica "
          "di URL Phishing temporanei! (Penalità: -60)"},
         {kDisposableCertificate},
         60},
        {"untrusted, 14 days",
         &untrusted_,
         14,
         {issued_days_ago(14), disposable_14},
         {kDisposableCertificate},
         60},
        {"untrusted, 15 days", &untrusted_, 15, {issued_days_ago(15), kEstablished}, {}, 0},
        {"untrusted (a trusted name in lower case only), 31 days",
         &untrusted_,
         31,
         {issued_days_ago(31), kEstablished},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome outcome = probe(*c.authority, c.days);
        EXPECT_THAT(outcome.probe_lines(kTlsHeader), ElementsAreArray(c.lines));
        EXPECT_THAT(outcome.findings, ElementsAreArray(c.findings));
        EXPECT_EQ(outcome.penalties, c.penalties);
    }
    // The disposable certificate's evidence: its issuer and its age.
    const Outcome disposable = probe(untrusted_, 3);
    ASSERT_EQ(disposable.findings.size(), 1u);
    EXPECT_THAT(
        disposable.findings[0].evidence,
        ElementsAre("Emittente: O=google trust services, CN=Tiny Local CA", "Emesso 3 giorni fa"));
}

TEST_F(CertificateLifecycleTest, CertificatesThatDoNotVerifyEndTheProbeWithTheTlsText) {
    CertificateRequest expired;
    expired.subject = {{"CN", kLocalPublicHost}};
    expired.ip_addresses = {kLocalPublicHost};
    expired.not_before = days_ago(100);
    expired.not_after = days_ago(10);

    CertificateRequest other_host;  // for localhost and 127.0.0.1 only

    CertificateRequest self_signed = expired;
    self_signed.not_after = days_ago(-30);

    struct Case {
        const char* why;
        net::testing::CertificateFiles files;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"expired", trusted_.issue("expired", expired), "certificate has expired"},
        {"for another host", trusted_.issue("other", other_host), "IP address mismatch"},
        {"self-signed", net::testing::make_self_signed(folder_.path(), "self-signed", self_signed),
         "self-signed certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome outcome = probe(c.files);
        EXPECT_THAT(outcome.probe_lines(kTlsHeader),
                    ElementsAre(std::string(kTlsWarning) + c.error));
        EXPECT_EQ(outcome.penalties, 0);
        EXPECT_THAT(outcome.findings, IsEmpty());
    }
}

TEST_F(CertificateLifecycleTest, NothingFoundAndTheBonusGiveMinusThirtyAndNoFindings) {
    const TestTcpServer silent(net::testing::stay_silent());
    CertificateRequest request;
    request.subject = {{"CN", kLocalPublicHost}};
    request.ip_addresses = {kLocalPublicHost};
    request.not_before = days_ago(200);
    TestHttpServer server(trusted_.issue("established", request));
    server.start();

    DeepCheckOptions options;
    options.target_ports = {silent.port()};
    options.tls_port = server.port();
    options.tls.ca_bundle = bundle_;
    RecordingLog log;
    DeepSecurityCheck check(missing_page(), kLocalPublicHost, log.sink(), options);
    EXPECT_EQ(check.execute_all_checks(), (std::pair<int, Findings>{-30, {}}));
}

}  // namespace
}  // namespace tavrion::scanner
