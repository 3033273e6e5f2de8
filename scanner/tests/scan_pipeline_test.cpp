/*
 * Drives complete scans against local test servers and compares what the scan hands its sink (log
 * lines, status, progress, Findings, score, report, ending) with the expected Italian texts. A
 * test starts a site with serve() or its own TestHttpServer, changes settings, feeds or hooks on
 * the shared fixture, calls scan(), and then reads recorder_. Sink events and recorded pauses land
 * in one sequence, so tests can check order as well as content. A test that scans more than once
 * empties recorder_ in between, or uses a recorder of its own. OnlineReputationScan adds fake
 * reputation services and a key store to that fixture, while RunScan goes through run_scan to see
 * what happens to exceptions that escape the checks.
 */
#include "scanner/scan_pipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/delayed_stop.h"
#include "net/testing/dropping_port.h"
#include "net/testing/hanging_resolver.h"
#include "net/testing/loopback_internet.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "scanner/finding_names.h"
#include "scanner/local_ai_expert_system.h"
#include "scanner/testing/fake_reputation_services.h"
#include "scanner/testing/recording_scan.h"

namespace tavrion::scanner {
namespace {

using net::testing::closed_port;
using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestHttpServer;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Matcher;
using ::testing::Not;
using testing::RecordingScan;
using ::testing::StartsWith;

// The link to /privacy and the words Privacy Policy give the content check its legal indicators:
// the full scan expects exactly "2 documenti/link trovati" from this page, so editing the markup
// changes that log line. With them present, the page adds no Finding of its own.
constexpr const char* kLegalPage =
    "<html><head><title>Negozio</title></head><body><a href=\"/privacy\">Privacy Policy</a>"
    "</body></html>";
// Carries no legal notice, so a site serving it fails the compliance check. The piracy test relies
// on this to get a listing confirmed.
constexpr const char* kBarePage = "<html><body>Offerte del giorno</body></html>";

// Linux connects 0.0.0.0 to this machine, and the address lies outside the
// private ranges: a site that resolves without a name query and raises no
// address Finding, as a public one would.
constexpr const char* kPublicHost = "0.0.0.0";

// The real defaults, before a test points them at its own servers.
ScanEnvironment bare_environment(const ScanConfiguration& configuration,
                                 const OSINTIntelligenceDB& osint_db) {
    // Tests change the configuration and the threat feeds after this environment is built and
    // expect the next scan, or even the running one, to see the change. Both objects therefore
    // have to outlive the environment.
    return {.configuration = configuration,
            .osint_db = osint_db,
            .http = {},
            .tls = {},
            .deep = {},
            .pause = {}};
}

// Holds everything a scan needs for the length of one test. The members build on one another, so
// their order of declaration is part of how the fixture works.
class ScanPipeline : public ::testing::Test {
  protected:
    // The authority writes its files below folder_.path(), so folder_ has to be declared, and so
    // constructed, before authority_.
    ScanPipeline()
        : authority_(folder_.path(), "ca", {{"O", "Tavrion Test"}, {"CN", "Tavrion Test CA"}}) {}

    // Every request trusts the test authority; the TLS test and the deep
    // checks meet a closed port; pauses are recorded, not slept.
    ScanEnvironment environment_with(const OSINTIntelligenceDB& osint_db) {
        // Starting from the defaults means that a setting not overridden below behaves here as
        // bare_environment() leaves it.
        ScanEnvironment environment = bare_environment(configuration_, osint_db);
        // One closed port stands in for the TLS port of section 3, the TLS port of the deep checks
        // and the single administrative port, so these probes are refused at once instead of
        // reaching whatever this machine happens to run.
        const unsigned short nowhere = closed_port();
        // The certificate bundle is set in four places because the requests, section 3's TLS test
        // and the deep checks' own HTTP and TLS settings each carry one. Leaving one out would
        // make just that check distrust serve_https().
        environment.http.ca_bundle = authority_.certificate_file();
        environment.tls.ca_bundle = authority_.certificate_file();
        environment.tls_port = nowhere;
        environment.deep.target_ports = {nowhere};
        environment.deep.tls_port = nowhere;
        environment.deep.tls.ca_bundle = authority_.certificate_file();
        environment.deep.http.ca_bundle = authority_.certificate_file();
        // The lambda reaches recorder_ and on_pause_ through this, so emptying the recorder or
        // changing the hook between scans takes effect without building a new environment. A copy
        // of the environment still records its pauses in this fixture's recorder_.
        environment.pause = [this](std::chrono::milliseconds duration) {
            // Recorded before the hook runs, so a pause appears among the events even when its
            // hook raises a stop or swaps the configuration.
            recorder_.events.push_back("pause " + std::to_string(duration.count()));
            // Calling an empty std::function throws std::bad_function_call, and most tests set no
            // hook.
            if (on_pause_) {
                on_pause_(duration);
            }
        };
        return environment;
    }

    // A plain HTTP server answering every path with `page`.
    TestHttpServer& serve(const std::string& page) {
        // Replacing server_ destroys the server of an earlier call, so a reference returned before
        // is dangling once serve() or serve_https() is called again in the same test.
        server_ = std::make_unique<TestHttpServer>();
        // The route is registered before start(), so no request can arrive while the server still
        // has nothing to answer with.
        route(*server_, page);
        server_->start();
        return *server_;
    }

    // Valid for 0.0.0.0 too, and forty days old: the TLS probes that reach it
    // succeed and find no new certificate.
    TestHttpServer& serve_https(const std::string& page) {
        // The age of forty days reappears in the log as "emesso 40 giorni fa", so the two numbers
        // have to change together. The public host is listed as an IP address because a
        // certificate check on an IP address does not look at the DNS names.
        server_ = std::make_unique<TestHttpServer>(
            authority_.issue("server", {.dns_names = {"localhost"},
                                        .ip_addresses = {"127.0.0.1", kPublicHost},
                                        .not_before = net::testing::days_ago(40)}));
        route(*server_, page);
        server_->start();
        return *server_;
    }

    // Static and taking the server as a parameter, so a test can also give the same answer to a
    // server that is not server_.
    static void route(TestHttpServer& server, const std::string& page) {
        // The page is captured by value because the handler runs later, on the server's own
        // threads, when the caller's string may be gone. httplib sends HEAD requests to Get
        // handlers too, so this one route also answers the header check.
        server.routes().Get(".*", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
    }

    // Replaces the settings, the blacklist and the allowlist together: a call that names only
    // settings also clears any earlier blacklist, and the allowlist is always emptied. Tests that
    // need an allowlist call configuration_.replace() themselves.
    void configure(const std::string& settings, const std::string& blacklist = "[]") {
        configuration_.replace(Json::parse(settings), Json::parse(blacklist), Json::array());
    }

    // Calls run_heuristics directly, without run_scan around it, and takes a fresh sink from the
    // recorder for each scan. The scan has ended by the time this returns, so tests read recorder_
    // straight afterwards.
    void scan(const std::string& url) { run_heuristics(url, environment_, recorder_.sink()); }

    // site.localhost plays a public site (its name does not resolve outside
    // libcurl, so the address rule of the look-up stays silent) whose every
    // answer redirects to `target`, with the internal network beside the
    // loopback Internet. Gives the site's address.
    std::string serve_redirect_to(const std::string& target) {
        // The assignment yields server_ itself, so the new server is owned by the fixture and
        // still has a short local name.
        TestHttpServer& site = *(server_ = std::make_unique<TestHttpServer>());
        // The target is captured by value because this function returns before the first request
        // arrives.
        site.routes().Get(".*", [target](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(target);
        });
        site.start();
        // The general requests and the deep checks hold separate HTTP settings, so the rule that
        // tells internal addresses from the rest has to be replaced in both. With only one
        // changed, the page request and the redirect trace would judge the same redirect
        // differently.
        environment_.http.is_internal = net::testing::is_internal_beside_loopback_internet;
        environment_.deep.http.is_internal = net::testing::is_internal_beside_loopback_internet;
        return site.url("/", "site.localhost");
    }

    // The evidence of the scan's first Finding named `name`.
    std::vector<std::string> evidence_of(std::string_view name) const {
        // Searches by the name member through a projection. A missing Finding gives an empty list
        // instead of a read past the end, so the caller's expectation fails with a readable
        // message.
        const auto found = std::ranges::find(recorder_.findings, name, &Finding::name);
        return found == recorder_.findings.end() ? std::vector<std::string>{} : found->evidence;
    }

    // Declared first because authority_ keeps its files here. Members are destroyed in reverse
    // order, so the folder also outlasts the authority and the server.
    TemporaryFolder folder_;
    TestCertificateAuthority authority_;
    // Starts with an empty settings document and an empty list, so scans use the default penalties
    // until configure() is called.
    ScanConfiguration configuration_{Json::object(), Json::array()};
    OSINTIntelligenceDB osint_db_{Json::object()};
    // Runs inside the scan, in the middle of a pause, which makes it the place to change something
    // between two steps. It stays set until a test clears or replaces it.
    std::function<void(std::chrono::milliseconds)> on_pause_;
    RecordingScan recorder_;
    // Its initialiser calls environment_with(), which reads authority_, configuration_ and
    // osint_db_, so it has to stay below all three. Moved above them, it would use objects that
    // are not yet constructed.
    ScanEnvironment environment_ = environment_with(osint_db_);
    // Declared last and so destroyed first: the server has stopped before the certificate files
    // and the recorder go away.
    std::unique_ptr<TestHttpServer> server_;
};

// The deep checks of a public host with a port of its own: the host name
// resolves, no administrative port answers, the trace stays on the host, the
// TLS probe of a plain HTTP site fails.
std::vector<Matcher<const std::string&>> deep_checks_of_a_public_http_site() {
    // Plain strings become equality matchers. The last line is matched only by its start, because
    // the reason after the colon is the error text of a failed TLS connection. The order is that
    // of the events, since the caller appends these to an ordered list.
    return {
        "progress 95",
        "status 7. Deep Security Check (DNS, Redirects, SSL Lifecycle)...",
        "log \n--- 7. DEEP SECURITY CHECK (Analisi Infrastrutturale Avanzata) ---",
        "log [DEEP-SEC] Risoluzione record A (IPv4) / DNS Resolver...",
        "log [OK] Hosting Localizzato su IP: 0.0.0.0",
        "log [DEEP-SEC] Fingerprinting Porte Logiche Rischiose (Telnet/RDP/FTP/SSH)...",
        "log [OK] La superficie d'attacco logistica d'amministrazione risulta chiusa.",
        "log [DEEP-SEC] Tracciamento dei Redirect (Cloaking / Traffic Distribution System)...",
        "log [OK] Nessuna catena di reindirizzamento cross-origin malevola rilevata.",
        "log [DEEP-SEC] Deep Lifecycle Certificato SSL (Prevenzione Phishing Neonato)...",
        StartsWith("log [WARN] Analisi SSL Lifecycle abortita o HTTP Puro: "),
    };
}

TEST_F(ScanPipeline, FullScanReportsEveryStepInOrder) {
    const TestHttpServer& server = serve(kLegalPage);
    const std::string url = server.url("/", kPublicHost);
    // The scan's domain keeps the port, as the blacklist message and the report show, so the
    // expected domain is built with it.
    const std::string domain = std::string(kPublicHost) + ":" + std::to_string(server.port());
    scan(url);

    // The whole event sequence, each entry prefixed with its kind, so a step that is added, moved
    // or dropped anywhere fails this test. The entropy line is matched by shape alone, one digit
    // and two decimals, so the test does not pin the value.
    std::vector<Matcher<const std::string&>> expected = {
        "log [SISTEMA] Avvio routine di analisi per: " + url + "\n",
        "status Attendere inizializzazione ML ed OSINT Engine...",
        "pause 1000",
        "status Verifica raggiungibilità del sito...",
        "progress 5",
        "log [SCAN] Verifica connettività (Probing) su: " + url + "...",
        "log [OK] " + url + " è raggiungibile.\n",
        "status Inizializzazione matrici di analisi...",
        "pause 500",
        "progress 10",
        "status 1. Analisi URL statica (Struttura, Typosquatting, TLD, Lunghezza)...",
        "log --- 1. ANALISI URL STRETC ---\n",
        "log [WARN] Protocollo in chiaro. Possibile MITM / furto credenziali. (Penalità: -40)",
        "progress 25",
        "status 2. Analisi Dominio (Entropia DGA, Reputazione TLD, OSINT/Global Threat DB)...",
        "log \n--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---",
        ::testing::MatchesRegex("log \\[INFO\\] Valore di Entropia del Dominio \\(DGA\\): "
                                "[0-9]\\.[0-9][0-9]"),
        // No feed has loaded: the look-up had nothing to compare against.
        "log [WARN] Nessun dato OSINT da confrontare: i feed delle minacce non sono ancora "
        "caricati (nessuna copia in cache, download non riuscito o in corso). Ricerca non "
        "eseguita.",
        "progress 40",
        "status 3. Check Parametri Rete, Certificati SSL e Vulnerability Header...",
        "log \n--- 3. SICUREZZA RETE & SERVER HEADER ---",
        "log [WARN] Impossibile confermare certificato SSL/TLS valido via Socket. (Non "
        "determinante se HTTP)",
        "log [WARN] Sicurezza server debole. Nessuna policy HSTS o CSP presente. Configurazione "
        "instabile/dilettantesca. (Penalità: -10)",
        "log [INFO] Parametri Rete esaminati.",
        // Without keys only the Safe Browsing line, where it has always been.
        "log [INFO] Controllo via Safe Browsing API: Skippato (Manca Chiave)",
        "pause 1000",
        "progress 80",
        "status 5. Deep Packet Payload (Esame Estensioni / File)...",
        "log \n--- 5. ANALISI FILE (DLP & MALWARE) ---",
        "log [OK] Nessuna estensione binaria o di scripting isolata nell'URL.",
        "progress 90",
        "status 6. Deep Content Scrape (Legal Compliance, Scam NLP, Behavioral)...",
        "log \n--- 6. ANALISI CONTENUTI E COMPLIANCE BEHAVIORAL ---",
        "log [OK] Rilevati indicatori normativi UE o Terms & Conditions (2 documenti/link "
        "trovati).",
    };
    for (const auto& line : deep_checks_of_a_public_http_site()) {
        expected.push_back(line);
    }
    // The ending follows the deep checks: 100 points minus 40 for plain HTTP minus 10 for the
    // missing headers leaves the 50 in "finish 50".
    expected.push_back("progress 100");
    expected.push_back("status Analisi completata. IA in stesura del rapporto direzionale...");
    expected.push_back("finish 50");
    EXPECT_THAT(recorder_.events, ElementsAreArray(expected));

    // In the order the sections raise them: the URL check in section 1, then the headers in
    // section 3.
    const Findings findings = {{"Protocollo non sicuro (HTTP)", "-40"},
                               {"No Security Headers", "-10"}};
    EXPECT_EQ(recorder_.findings, findings);
    // The report is compared with one generated from the expected score, Findings and domain, so
    // its wording can change without touching this test while its inputs stay checked.
    EXPECT_EQ(recorder_.report,
              LocalAIExpertSystem(50, findings, domain, false, false).generate_report());
    EXPECT_EQ(recorder_.endings.size(), 1u);
}

TEST_F(ScanPipeline, ReadyFeedsAreNotWaitedFor) {
    // With the feeds not ready, the full scan pauses for 1000 ms twice, once before the probe and
    // once after section 3. Ready feeds remove the first pause along with its status line.
    osint_db_.is_ready = true;
    scan(serve(kLegalPage).url("/"));
    EXPECT_THAT(recorder_.events, Not(Contains(HasSubstr("Attendere"))));
    EXPECT_THAT(recorder_.events, Contains("pause 1000").Times(1));  // only after section 3
}

// The headless scanner's pacing drops the rests and the feed wait's status
// line, and nothing else: every log line, Finding, score and report stays.
TEST_F(ScanPipeline, WithoutPacingOnlyTheRestsGo) {
    // Both runs of a case use the same server and address, so any difference between them comes
    // from the pacing and not from a changed port.
    const TestHttpServer& server = serve(kBarePage);
    struct Case {
        const char* name;
        std::string url;
        const char* blacklist;
    };
    // One case for each way a scan can finish here: all sections run, an early end with a score of
    // 0, and the unreachable report. The doubled backslashes are JSON escapes; the regular
    // expression itself is ^127\.0\.0\.1: and needs the port's colon to match.
    const Case cases[] = {
        {"full scan", server.url("/setup.exe"), "[]"},
        {"blacklisted", server.url("/"), R"(["^127\\.0\\.0\\.1:"])"},
        {"unreachable", "127.0.0.1:" + std::to_string(closed_port()), "[]"},
    };
    // Takes the events by value so that the recorded run stays intact for the later comparisons.
    const auto without_rests = [](std::vector<std::string> events) {
        std::erase_if(events, [](const std::string& event) {
            return event.starts_with("pause ") ||
                   event == "status Attendere inizializzazione ML ed OSINT Engine...";
        });
        return events;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure("{}", c.blacklist);
        recorder_ = {};
        environment_.pacing = kWindowPacing;
        scan(c.url);
        const RecordingScan paced = recorder_;
        // Without a pause in the paced run, the comparison below would hold even if the pacing
        // setting did nothing.
        ASSERT_THAT(paced.events, Contains(StartsWith("pause ")));

        recorder_ = {};
        environment_.pacing = kNoPacing;
        scan(c.url);
        EXPECT_THAT(recorder_.events, Not(Contains(StartsWith("pause "))));
        // Comparing the whole sequence, not just its length, also catches a line that moved when
        // the rests were dropped.
        EXPECT_EQ(recorder_.events, without_rests(paced.events));
        EXPECT_EQ(recorder_.score, paced.score);
        EXPECT_EQ(recorder_.findings, paced.findings);
        EXPECT_EQ(recorder_.report, paced.report);
        EXPECT_EQ(recorder_.endings.size(), 1u);
    }
}

// A stop raised at a rest ends the scan before its next step, and one raised
// while a request waits on a silent server ends that wait: either way the
// scan's one ending is "cancelled", with no score.
TEST_F(ScanPipeline, AStopEndsTheScanWithinASecond) {
    // The environment keeps a pointer to this local flag. It stays valid because scans here finish
    // before the test body ends.
    std::atomic<bool> stop{false};
    environment_.stop = &stop;
    {
        SCOPED_TRACE("raised during the rest after the probe");
        // The hook ignores the duration, so the flag goes up at the first rest the scan reaches.
        on_pause_ = [&](std::chrono::milliseconds) { stop = true; };
        scan(serve(kLegalPage).url("/"));
        EXPECT_THAT(recorder_.endings, ElementsAre("cancelled"));
        EXPECT_EQ(recorder_.events.back(), "cancelled");
        // The heading of section 1 must be absent, which shows that the scan stopped before its
        // first check and did not merely hide the result.
        EXPECT_THAT(recorder_.logs, Not(Contains(HasSubstr("--- 1."))));
    }
    {
        SCOPED_TRACE("raised while the server keeps the request waiting");
        // The recorder, the flag and the hook are all left over from the first part. With the flag
        // still raised, this scan would be cancelled without ever waiting on the server.
        recorder_ = {};
        stop = false;
        on_pause_ = {};
        // Declared before the server, so it is destroyed after it, and the handler that reads it
        // by reference never outlives it.
        std::atomic<bool> released{false};
        TestHttpServer silent;
        silent.routes().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
            // Waits in steps of 10 ms, at most 500 of them, so about 5 s. That is well above the
            // one second allowed below, yet a scan that failed to stop would still let the test
            // end.
            for (int waited = 0; waited < 500 && !released; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            response.set_content(kLegalPage, "text/html");
        });
        silent.start();
        // A separate thread is needed because scan() blocks this one. The jthread joins when the
        // block ends, before the things it refers to are gone.
        std::jthread raiser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
        const auto started = std::chrono::steady_clock::now();
        scan(silent.url("/"));
        const auto took = std::chrono::steady_clock::now() - started;
        // Set before the expectations so that the handler leaves its loop at the next step and the
        // server need not sit out the rest of the 5 s when it shuts down.
        released = true;
        // The stop comes after about 200 ms, which leaves some 800 ms for the waiting request to
        // notice it.
        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_THAT(recorder_.endings, ElementsAre("cancelled"));
        // A cancelled scan hands over no score, so the recorder still shows -1. Zero could not
        // serve as the mark, since it is a real score.
        EXPECT_EQ(recorder_.score, -1);
    }
}

// The waits that only the network ends: the look-up of the scanned name,
// section 3's TLS test and the deep checks' probes (a certificate probe
// whose server never answers its hello, ports that drop the SYN). A stop
// raised in any of them ends the scan as "cancelled" long before their
// time-outs (7 s for the look-up, 12 s for a handshake), and the stopped
// checks log no verdict of their own.
TEST_F(ScanPipeline, AStopDuringANetworkWaitEndsTheScanPromptly) {
    using namespace std::chrono_literals;
    // The three obstacles live outside the loop and outlast every scan. Each row's lambda connects
    // just the ones it needs.
    const net::testing::HangingResolver hanging;
    const net::testing::TestTcpServer silent(net::testing::stay_silent());
    const net::testing::DroppingPort dropping;
    // A row describes how to make one wait hang, when to raise the stop, and which line would show
    // that the hanging check reported a result anyway.
    struct Case {
        const char* name;
        std::string raise_at;  // the log line's start; empty: 200 ms after the start
        std::function<void(ScanEnvironment&)> waits;
        std::string no_line;  // the verdict the stopped check would have logged
    };
    // The look-up takes place before the first [SCAN] line, so that row cannot be triggered by a
    // log line and uses the timer. The other two raise the stop when their section's heading
    // appears, just before the hanging probes begin.
    const std::vector<Case> cases = {
        {"the look-up of the scanned name", "",
         [&](ScanEnvironment& environment) { environment.http.resolve = hanging.resolver(); },
         "[SCAN]"},
        {"section 3's TLS test", "\n--- 3.",
         [&](ScanEnvironment& environment) { environment.tls_port = silent.port(); },
         "[WARN] Impossibile confermare certificato"},
        {"the deep checks' certificate and port probes", "\n--- 7.",
         [&](ScanEnvironment& environment) {
             // Both deep probes are made to hang together, so the stop has to end the certificate
             // wait as well as the port wait.
             environment.deep.tls_port = silent.port();
             environment.deep.target_ports = {dropping.port()};
         },
         "[WARN] Analisi SSL Lifecycle"},
    };
    // A plain HTTP site is enough for all rows: section 3 and the deep checks make their TLS
    // probes there too, on the ports given by the environment.
    const std::string url = serve(kLegalPage).url("/");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        recorder_ = {};
        // A copy for each row, so the resolver or port of one row does not leak into the next.
        ScanEnvironment environment = environment_;
        row.waits(environment);
        // The timer raises the stop after 200 ms when the row names no log line. Otherwise 60 s
        // keeps it out of the way and leaves the raising to the log hook.
        net::testing::DelayedStop stop(row.raise_at.empty() ? 200ms : 60s);
        environment.stop = stop.flag();
        ScanSink sink = recorder_.sink();
        // The init capture copies the recorder's own log function before the assignment replaces
        // it, so the wrapper calls the recorder and not itself. The line is recorded first and the
        // stop raised after it.
        sink.log = [&, log = sink.log](const std::string& line) {
            log(line);
            if (!row.raise_at.empty() && line.starts_with(row.raise_at)) {
                stop.raise();
            }
        };
        run_heuristics(url, environment, sink);
        // Guards against a row whose trigger never fired: such a scan would have run without any
        // stop, and the time limit below would mean nothing.
        EXPECT_GT(stop.since_raised(), std::chrono::seconds::zero()) << "no stop was raised";
        EXPECT_LT(stop.since_raised(), 2s);
        EXPECT_THAT(recorder_.endings, ElementsAre("cancelled"));
        EXPECT_EQ(recorder_.score, -1);
        EXPECT_THAT(recorder_.logs, Not(Contains(StartsWith(row.no_line))));
    }
    // Lets go of the look-up that the first row left hanging.
    hanging.release();
}

// The address is typed without a scheme, so the scan has to choose one. A single [SCAN] line
// proves that plain HTTP was not tried after HTTPS had answered.
TEST_F(ScanPipeline, ProbeTriesHttpsFirstAndStopsWhenItAnswers) {
    const TestHttpServer& server = serve_https(kLegalPage);
    const std::string typed = std::string(kPublicHost) + ":" + std::to_string(server.port()) + "/";
    // The environment's tls_port is a closed port, yet both TLS checks are expected to succeed:
    // for an HTTPS address that carries a port, they have to use that port.
    scan(typed);
    const auto logs = recorder_.logs;
    EXPECT_THAT(logs, Contains(StartsWith("[SCAN]")).Times(1));
    EXPECT_THAT(logs,
                Contains("[SCAN] Verifica connettività (Probing) su: https://" + typed + "..."));
    EXPECT_THAT(logs, Contains("[OK] https://" + typed + " è raggiungibile.\n"));
    EXPECT_THAT(logs, Contains("[OK] Protocollo HTTPS."));
    // Both TLS probes meet the site on the port it was typed with.
    EXPECT_THAT(
        logs,
        Contains("[OK] Socket TLS sicuro e certificato recuperato (Validazione CA base OK)."));
    EXPECT_THAT(logs, Contains("[INFO] Certificato SSL emesso 40 giorni fa..."));
    EXPECT_EQ(recorder_.findings, (Findings{{"No Security Headers", "-10"}}));
    // Only the missing headers count: 100 - 10 = 90. The 40 points for plain HTTP do not apply.
    EXPECT_EQ(recorder_.score, 90);
}

TEST_F(ScanPipeline, ProbeFallsBackToHttpWhenHttpsFails) {
    const TestHttpServer& server = serve(kLegalPage);
    const std::string typed = std::string(kPublicHost) + ":" + std::to_string(server.port());
    scan(typed);
    const auto logs = recorder_.logs;
    ASSERT_GE(logs.size(), 5u);
    EXPECT_EQ(logs[1], "[SCAN] Verifica connettività (Probing) su: https://" + typed + "...");
    EXPECT_THAT(logs[2], AllOf(StartsWith("[WARN] Connessione a https://" + typed + " fallita: "),
                               EndsWith("\n")));
    // The string on the right is the same line with an empty reason, so a longer one proves that
    // an error text was filled in without fixing its wording.
    EXPECT_GT(logs[2].size(), ("[WARN] Connessione a https://" + typed + " fallita: \n").size());
    EXPECT_EQ(logs[3], "[SCAN] Verifica connettività (Probing) su: http://" + typed + "...");
    EXPECT_EQ(logs[4], "[OK] http://" + typed + " è raggiungibile.\n");
    EXPECT_EQ(recorder_.endings.size(), 1u);
    // The later checks use the scheme that answered, so plain HTTP costs its 40 points here: 100 -
    // 40 - 10 = 50.
    EXPECT_EQ(recorder_.events.back(), "finish 50");
}

TEST_F(ScanPipeline, AnErrorStatusIsAnAnswer) {
    TestHttpServer& server = *(server_ = std::make_unique<TestHttpServer>());
    server.start();  // no routes: every path is 404
    const std::string url = server.url("/missing", kPublicHost);
    scan(url);
    EXPECT_THAT(recorder_.logs, Contains("[OK] " + url + " è raggiungibile (Codice 404).\n"));
    EXPECT_THAT(recorder_.logs, Contains("[WARN] Scrape fallito con stato HTTP anomalo: 404."));
    // The HEAD request meets the 404 too, so no header is judged.
    EXPECT_THAT(recorder_.logs, Contains("[WARN] Recupero HTTP Headers fallito (Timeout Firewall "
                                         "o Protezione DDoS in corso)."));
    // Only plain HTTP is charged: 100 - 40 = 60. The 10 points for missing headers require a
    // successful header request, and the refused scrape brings no content Finding.
    EXPECT_EQ(recorder_.events.back(), "finish 60");
}

// The server answered; the redirect it asks for is refused, and the later
// checks report their own failures.
TEST_F(ScanPipeline, RedirectsToRefusedSchemesLeaveTheSiteReachable) {
    // Each target uses a scheme other than HTTP or HTTPS. The site's own 302 is then the last
    // answer the scan gets, and it is that code which the log lines show.
    for (const std::string target :
         {"file:///etc/passwd", "gopher://127.0.0.1:70/", "dict://127.0.0.1:2628/", "ftp://x/"}) {
        SCOPED_TRACE(target);
        recorder_ = {};
        // A new server for each target, since the route holds the target it redirects to.
        TestHttpServer& server = *(server_ = std::make_unique<TestHttpServer>());
        server.routes().Get(".*", [target](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(target);
        });
        server.start();
        const std::string url = server.url("/");
        scan(url);
        const auto logs = recorder_.logs;
        EXPECT_THAT(logs, Contains("[OK] " + url + " è raggiungibile (Codice 302).\n"));
        EXPECT_THAT(logs, Contains("[WARN] Recupero HTTP Headers fallito (Timeout Firewall o "
                                   "Protezione DDoS in corso)."));
        EXPECT_THAT(logs, Contains("[WARN] Scrape fallito con stato HTTP anomalo: 302."));
        EXPECT_THAT(logs, Contains("[WARN] Impossibile confermare la solidità dei redirect "
                                   "(Time-out o Protezione DDoS)."));
        EXPECT_EQ(recorder_.endings.size(), 1u);
        // The score is left open because this test is about the scan running to its normal end,
        // not about what the site costs.
        EXPECT_THAT(recorder_.events.back(), StartsWith("finish "));
    }
}

// site.localhost plays a public site (its name does not resolve outside
// libcurl, so the address rule of the look-up stays silent) whose page sends
// every request to a service of the user's network.
TEST_F(ScanPipeline, ARedirectFromOutsideIntoTheInternalNetworkIsStoppedAndRecorded) {
    TestHttpServer service;
    // The service would answer if it were reached, so a request count of zero below shows that the
    // connection was never used, not that nobody was listening.
    service.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("deleted", "text/plain");
    });
    service.start(net::testing::internal_service_address);
    // A path that would change something on the service, which is why the scan has to refuse the
    // redirect before sending the request and not after reading the answer.
    const std::string admin = service.url("/admin/delete?all=1");
    const std::string url = serve_redirect_to(admin);
    scan(url);
    const auto logs = recorder_.logs;
    EXPECT_THAT(logs, Contains("[OK] " + url + " è raggiungibile (Codice 302).\n"));
    EXPECT_THAT(logs, Contains("[FATAL] Il redirect conduce a un IP della rete interna (" + admin +
                               "): connessione bloccata. Possibile attacco SSRF massiccio! "
                               "(Penalità: -100)"));
    // Several requests of the scan, among them the probe and the page, meet the same redirect, yet
    // the Finding must appear once so that the report does not repeat it.
    EXPECT_THAT(recorder_.findings,
                Contains(Finding{"Server-Side Request Forgery / IP Privato", "-MAX"}).Times(1));
    EXPECT_EQ(recorder_.score, 0);
    EXPECT_EQ(service.request_count(), 0u);
}

// rebind.localhost answers its first look-up with the site's address
// (127.0.0.3) and every later one with a service of the user's network on the
// same port; libcurl on its own would take the name for 127.0.0.1. Every
// request and probe of the scan must reach the first answer, with the name
// kept for the certificate check.
TEST_F(ScanPipeline, TheScannedNameIsLookedUpOnceAndEveryConnectionGoesThere) {
    constexpr const char* kSiteAddress = "127.0.0.3";
    const net::testing::CertificateFiles certificate = authority_.issue(
        "rebind", {.dns_names = {"rebind.localhost"}, .not_before = net::testing::days_ago(40)});
    // Uses the same certificate as the site, so a connection that went to the wrong address would
    // succeed and be counted instead of failing in the handshake unnoticed.
    TestHttpServer service(certificate);
    route(service, "deleted");
    // Started first because its port is then reused for the site. With equal ports, the address
    // from the look-up is the only thing that separates the two servers.
    service.start(net::testing::internal_service_address);
    // The handler runs on server threads, possibly several at once, and the test reads the same
    // map at the end.
    std::mutex seen_mutex;
    std::map<std::string, int> seen;  // requests by method
    TestHttpServer& site = *(server_ = std::make_unique<TestHttpServer>(certificate));
    site.routes().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(seen_mutex);
        ++seen[request.method];
        response.set_content(kLegalPage, "text/html");
    });
    site.start(kSiteAddress, service.port());
    // The resolver is copied into two settings. A shared counter makes look-ups through either
    // copy add up, and it lives as long as any copy does.
    auto look_ups = std::make_shared<std::atomic<int>>(0);
    const net::HostResolver rebinding = [look_ups](const std::string& host) {
        // Other names go through the normal look-up and do not count, so the total at the end
        // concerns the scanned name alone.
        if (host != "rebind.localhost") {
            return net::host_addresses(host);
        }
        // The increment comes before the comparison: the first call makes the counter 1 and gets
        // the site's address, the second makes it 2 and gets the service's.
        const char* answer =
            ++*look_ups == 1 ? kSiteAddress : net::testing::internal_service_address;
        return std::vector<net::IpAddress>{*net::parse_ip_address(answer)};
    };
    environment_.http.resolve = rebinding;
    // The deep checks have their own HTTP settings. Without this line their look-up would bypass
    // the counter, and a second resolution would go unnoticed.
    environment_.deep.http.resolve = rebinding;
    // Listens on the site's address alone, so the port probe finds it only when it connects to the
    // first answer. Finding it proves that raw port probes follow the same address as the HTTP
    // requests.
    const net::testing::TestTcpServer admin(net::testing::send_banner("SSH-2.0-OpenSSH_9.2\r\n"),
                                            kSiteAddress);
    environment_.deep.target_ports = {admin.port()};
    const std::string url = site.url("/", "rebind.localhost");
    scan(url);
    const auto logs = recorder_.logs;
    // A braced list in a range-for needs elements of one type. The first is a std::string
    // expression, so the literals are wrapped to match it.
    for (const std::string& line :
         {"[OK] " + url + " è raggiungibile.\n",
          std::string("[OK] Socket TLS sicuro e certificato recuperato (Validazione CA base OK)."),
          std::string("[INFO] Certificato SSL emesso 40 giorni fa...")}) {
        EXPECT_THAT(logs, Contains(line));
    }
    EXPECT_THAT(evidence_of(kFindingExposedAdminPorts),
                Contains(StartsWith("Porta aperta: " + std::to_string(admin.port()))));
    // Taken for the rest of the test because the subscripts below also write: a method that was
    // never seen is inserted with a count of 0.
    std::lock_guard lock(seen_mutex);
    // The probe, the page and the redirect trace; the HEAD request.
    EXPECT_GE(seen["GET"], 3);
    EXPECT_EQ(seen["HEAD"], 1);
    EXPECT_EQ(service.request_count(), 0u);
    // The direct check of the rule. The request count of 0 above would also hold if a second
    // look-up had been made and its answer ignored.
    EXPECT_EQ(*look_ups, 1);
}

TEST_F(ScanPipeline, UnreachableTargetEndsWithTheUnreachableReport) {
    const std::string typed = "127.0.0.1:" + std::to_string(closed_port());
    scan(typed);
    // Without a scheme, both HTTPS and HTTP are tried before the scan gives up. The 500 ms pause
    // and all sections are missing from the list, so nothing is analysed once both attempts have
    // failed.
    EXPECT_THAT(
        recorder_.events,
        ElementsAre("log [SISTEMA] Avvio routine di analisi per: " + typed + "\n",
                    "status Attendere inizializzazione ML ed OSINT Engine...", "pause 1000",
                    "status Verifica raggiungibilità del sito...", "progress 5",
                    "log [SCAN] Verifica connettività (Probing) su: https://" + typed + "...",
                    AllOf(StartsWith("log [WARN] Connessione a https://" + typed + " fallita: "),
                          EndsWith("\n")),
                    "log [SCAN] Verifica connettività (Probing) su: http://" + typed + "...",
                    AllOf(StartsWith("log [WARN] Connessione a http://" + typed + " fallita: "),
                          EndsWith("\n")),
                    "log \n[ERRORE FATALE] Il sito risulta completamente irraggiungibile e/o "
                    "inesistente.",
                    "status Errore: Sito irraggiungibile o inesistente.", "unreachable"));
    // The report repeats the address as typed, without the schemes the probe put in front. The
    // last line about ports 80/443 is fixed text, even though this address has a port of its own.
    EXPECT_EQ(recorder_.report,
              "\u26A0\uFE0F SITO IRRAGGIUNGIBILE\n"
              "\n"
              "Il target '" +
                  typed +
                  "' non ha risposto ai tentativi di connessione (HTTPS e HTTP).\n"
                  "\n"
                  "Possibili cause:\n"
                  "- Il dominio non esiste (NXDOMAIN)\n"
                  "- Il server è down o bloccato da un firewall\n"
                  "- Nessun server web in ascolto sulle porte 80/443");
}

TEST_F(ScanPipeline, UnreachableUrlWithSchemeIsProbedAsTyped) {
    const std::string typed = "http://127.0.0.1:" + std::to_string(closed_port()) + "/x";
    scan(typed);
    // A typed scheme is an instruction: there is one attempt and no fallback to the other scheme.
    EXPECT_THAT(recorder_.logs, Contains(StartsWith("[SCAN]")).Times(1));
    // The report names only the scheme that was tried.
    EXPECT_THAT(recorder_.report,
                HasSubstr("Il target '" + typed +
                          "' non ha risposto ai tentativi di connessione (HTTP).\n"));
    EXPECT_EQ(recorder_.events.back(), "unreachable");
}

TEST_F(ScanPipeline, BlacklistedDomainStopsTheScan) {
    const TestHttpServer& server = serve(kLegalPage);
    const std::string url = server.url("/");
    const std::string domain = "127.0.0.1:" + std::to_string(server.port());
    // Entries may be plain strings or objects with a pattern. The first does not match, so the
    // search has to go on to the second, which needs the colon and thus shows that the port is
    // part of the text searched.
    configure("{}", R"(["other\\.example", {"pattern": "^127\\.0\\.0\\.1:"}])");
    scan(url);
    // The probe still runs first and the blacklist is consulted after the 500 ms pause. No section
    // heading and no progress beyond 5 appears before the score of 0.
    EXPECT_THAT(recorder_.events,
                ElementsAre("log [SISTEMA] Avvio routine di analisi per: " + url + "\n",
                            "status Attendere inizializzazione ML ed OSINT Engine...", "pause 1000",
                            "status Verifica raggiungibilità del sito...", "progress 5",
                            "log [SCAN] Verifica connettività (Probing) su: " + url + "...",
                            "log [OK] " + url + " è raggiungibile.\n",
                            "status Inizializzazione matrici di analisi...", "pause 500",
                            "log \n[CRITICAL] Disabilitazione Analisi: il sito " + domain +
                                " è presente nella Blacklist del Pannello di Controllo.",
                            "status Sito in Blacklist. Arresto scansione.", "finish 0"));
    // Comparing Findings looks at name and points but not at the evidence: this expected Finding
    // has none, while the next check finds one line in the real one. That is why evidence is
    // tested separately throughout.
    EXPECT_EQ(recorder_.findings, (Findings{{"Match Blacklist Interna", "-MAX"}}));
    EXPECT_THAT(evidence_of("Match Blacklist Interna"),
                ElementsAre("Dominio in Blacklist: " + domain));
    EXPECT_EQ(recorder_.report,
              "Il sito è stato esplicitamente inserito nella Blacklist Locale. Scansione "
              "interrotta.");
    EXPECT_TRUE(is_blacklist_ending(recorder_.findings));
}

// A listed site that sends every visitor to a dead target has still answered:
// the blacklist holds, and the scan never ends "unreachable".
TEST_F(ScanPipeline, ABlacklistedSiteRedirectingToADeadTargetIsStillBlacklisted) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
    TestHttpServer& site = *(server_ = std::make_unique<TestHttpServer>());
    // Captures the site by reference because its port, and so the full URL, is known only once it
    // has started. The URL is built when a request arrives.
    site.routes().Get("/hop", [&site](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(site.url("/dead"), 301);
    });
    site.routes().Get("/dead", [dead](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(dead, 302);
    });
    site.start();
    configure("{}", R"([{"pattern": "^127\\.0\\.0\\.1:"}])");
    // The reported code is that of the first answer: /hop shows 301, even though the hop it leads
    // to answers 302 before the dead target ends the chain.
    for (const auto& [path, status] : std::vector<std::pair<std::string, int>>{
             {"/dead", 302},  // straight to the dead target
             {"/hop", 301},   // one followed hop, then the dead target
         }) {
        const std::string url = site.url(path);
        SCOPED_TRACE(url);
        // A separate recorder for each path. Pauses still go to the fixture's recorder_, since the
        // environment's pause hook writes there, so these events contain none.
        RecordingScan recorder;
        run_heuristics(url, environment_, recorder.sink());
        EXPECT_THAT(recorder.logs, Contains("[OK] " + url + " è raggiungibile (Codice " +
                                            std::to_string(status) + ").\n"));
        EXPECT_EQ(recorder.findings, (Findings{{"Match Blacklist Interna", "-MAX"}}));
        EXPECT_EQ(recorder.events.back(), "finish 0");
    }
}

TEST_F(ScanPipeline, BlacklistIsCaseSensitive) {
    const TestHttpServer& server = serve(kLegalPage);
    configure("{}", R"(["shop.localhost"])");
    // The host keeps its typed capitals when the blacklist is searched. A score of 10 instead of
    // 0, and no blacklist Finding, show that the scan ran on to its normal end.
    scan(server.url("/", "SHOP.localhost"));
    EXPECT_EQ(recorder_.events.back(), "finish 10");
    EXPECT_FALSE(is_blacklist_ending(recorder_.findings));
}

TEST_F(ScanPipeline, BrokenBlacklistPatternsAreNamedAndSkipped) {
    const TestHttpServer& server = serve(kLegalPage);
    // Forty letters before a dot make ^(a|a)+$ explode: each letter can match either branch, and $
    // then fails at the dot, so a backtracking search has about 2 to the 40th ways to try. This is
    // what drives the entry into the time limit.
    const std::string host = std::string(40, 'a') + ".localhost";
    // Two of the four entries are worth a warning. The number 7 and the empty pattern are passed
    // over silently; as a regular expression, an empty pattern would match any site and stop every
    // scan.
    configure("{}", R"(["(unclosed", {"pattern": "^(a|a)+$"}, 7, {"pattern": ""}])");
    scan(server.url("/", host));
    const auto logs = recorder_.logs;
    EXPECT_THAT(logs, Contains("[WARN] Voce della Blacklist ignorata ('(unclosed'): non è "
                               "un'espressione regolare valida."));
    EXPECT_THAT(logs, Contains("[WARN] Voce della Blacklist ignorata ('^(a|a)+$'): la ricerca ha "
                               "superato il limite di tempo."));
    EXPECT_THAT(logs, Contains(StartsWith("[WARN] Voce della Blacklist")).Times(2));
    EXPECT_EQ(recorder_.endings.size(), 1u);
    EXPECT_THAT(recorder_.events.back(), StartsWith("finish "));

    // A matching entry after a broken one still stops the scan.
    recorder_ = {};
    // The second pattern has no anchors and still matches inside the longer host name, because
    // entries are searched for and do not have to cover the whole text.
    configure("{}", R"(["(unclosed", "localhost"])");
    scan(server.url("/", host));
    EXPECT_THAT(recorder_.logs, Contains(StartsWith("[WARN] Voce della Blacklist")).Times(1));
    EXPECT_TRUE(is_blacklist_ending(recorder_.findings));
}

TEST_F(ScanPipeline, PenaltySettingsAreReadAfterTheProbe) {
    const TestHttpServer& server = serve(kLegalPage);
    struct Case {
        const char* settings;
        const char* impact;
        Points score;
    };
    // The score is 100 - penalty - 10 for missing headers, held between 0 and 100. So 12.5 gives
    // 77.5, 250 would give -160 and becomes 0, and -200 would give 290 and becomes 100. Text in
    // place of a number falls back to 40. The impact is a minus sign put before the value, hence
    // "-0" and "--200".
    const Case cases[] = {
        {R"({})", "-40", 50},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": "5"}})", "-40", 50},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 0}})", "-0", 90},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 250}})", "-250", 0},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 12.5}})", "-12.5", 77.5},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": -200}})", "--200", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        recorder_ = {};
        // Clears the settings of the previous case, so the new ones can reach the scan only
        // through the hook below.
        configure("{}");
        // The document as it is once the probe has answered counts.
        on_pause_ = [&](std::chrono::milliseconds duration) {
            // The 500 ms pause is the one between a successful probe and section 1, so the change
            // lands after the site has answered and before the first penalty is read.
            if (duration == std::chrono::milliseconds(500)) {
                configure(c.settings);
            }
        };
        scan(server.url("/", kPublicHost));
        // The next line reads the first element, which does not exist in an empty list. The HTTP
        // Finding is first because section 1 runs before the others.
        ASSERT_FALSE(recorder_.findings.empty());
        EXPECT_EQ(recorder_.findings[0], (Finding{"Protocollo non sicuro (HTTP)", c.impact}));
        EXPECT_EQ(recorder_.score, c.score);
    }
}

// The fixture's scans with the three reputation services on a local server,
// and the keys a test puts in the credential store.
class OnlineReputationScan : public ScanPipeline {
  protected:
    // The base class has already built environment_, so the reputation settings are added to it
    // afterwards. A test that builds another environment with environment_with() does not get
    // them.
    OnlineReputationScan() {
        environment_.reputation = services_.endpoints();
        // The cache belongs to the fixture: scans within a test share their answers, while the
        // next test begins with none.
        environment_.reputation_cache = &cache_;
        // Looks into keys_ at the moment of the call, so a test can change the stored keys between
        // scans. The counter shows how often the scan asks, and a name that is not stored gives an
        // empty string.
        environment_.read_api_key = [this](std::string_view name) {
            ++key_reads_;
            const auto found = keys_.find(std::string(name));
            return found == keys_.end() ? std::string() : found->second;
        };
    }

    void store_all_keys() {
        keys_ = {{"GOOGLE_SAFE_BROWSE_API", "sb-key"},
                 {"VIRUSTOTAL_API", "vt-key"},
                 {"URLHAUS_AUTH_KEY", "uh-key"}};
    }

    // The lines of section 3 after its network lines, up to the next section.
    std::vector<std::string> reputation_lines() const {
        // Collects what lies between the closing network line and the heading of section 5,
        // without either of them. If the opening line never appears, the result is empty.
        std::vector<std::string> lines;
        bool in_section = false;
        for (const std::string& line : recorder_.logs) {
            if (line == "[INFO] Parametri Rete esaminati.") {
                in_section = true;
                // Skips the marker itself, so the collected lines begin with the first reputation
                // line.
                continue;
            }
            if (line.starts_with("\n--- 5.")) {
                break;
            }
            if (in_section) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    testing::FakeReputationServices services_;
    ReputationCache cache_;
    std::map<std::string, std::string> keys_;
    int key_reads_ = 0;
};

const std::string kSafeBrowsingExecuted = "[INFO] Controllo via Safe Browsing API: Eseguito";

TEST_F(OnlineReputationScan, NothingIsSentWithoutAKey) {
    // A service that was asked would list the site and leave both a request and a Finding, so a
    // key check that lets something through is easy to see.
    services_.answer_all(testing::FakeAnswer::listed);
    // Endpoints and the Google AI key in the document are no opt-in.
    configure(R"({"URLHAUS_API": ")" + services_.endpoints().urlhaus +
              R"(", "GOOGLE_AI_KEY": "ai-key", "VIRUSTOTAL_API": ""})");
    scan(serve(kLegalPage).url("/"));
    EXPECT_EQ(services_.request_count(), 0u);
    // The services added beside Safe Browsing say nothing until given a key.
    EXPECT_THAT(reputation_lines(),
                ElementsAre("[INFO] Controllo via Safe Browsing API: Skippato (Manca Chiave)"));
}

TEST_F(OnlineReputationScan, KeysAreReadForEachScanAndSentInTheirHeaders) {
    store_all_keys();
    const TestHttpServer& server = serve(kLegalPage);
    scan(server.url("/"));
    // One read for each of the three services in a scan.
    EXPECT_EQ(key_reads_, 3);
    // at() throws when the request is missing, so an unsent request fails the test instead of
    // reading outside the list. Each service expects its key in a different header.
    EXPECT_EQ(services_.requests(ReputationService::safe_browsing).at(0).header("X-Goog-Api-Key"),
              "sb-key");
    EXPECT_EQ(services_.requests(ReputationService::virus_total).at(0).header("x-apikey"),
              "vt-key");
    EXPECT_EQ(services_.requests(ReputationService::urlhaus).at(0).header("Auth-Key"), "uh-key");
    EXPECT_THAT(reputation_lines(),
                ElementsAre(kSafeBrowsingExecuted,
                            "[OK] Google Safe Browsing: nessuna minaccia nota per l'URL.",
                            "[INFO] Controllo via VirusTotal API: Eseguito",
                            "[OK] VirusTotal: URL non classificato come malevolo (1 motori "
                            "antivirus su 82 lo segnalano).",
                            "[INFO] Controllo via URLhaus API: Eseguito",
                            "[OK] URLhaus (abuse.ch): URL non censito."));
    EXPECT_THAT(recorder_.report, Not(HasSubstr("ALLARME GENERALE")));

    // An older version kept the Safe Browsing and VirusTotal keys in the
    // document, read when the store holds none; URLhaus's key never was.
    recorder_ = {};
    keys_.clear();
    // The VirusTotal key is written as a number and must be sent as the text 12345. The URLhaus
    // key in the document must have no effect, which is why its request count stays at 1 below.
    configure(R"({"GOOGLE_SAFE_BROWSE_API": "sb-old", "VIRUSTOTAL_API": 12345,
                  "URLHAUS_AUTH_KEY": "uh-old"})");
    // A different path, because the answers for the first URL are cached and would keep the
    // services from being asked again.
    scan(server.url("/second"));
    EXPECT_EQ(services_.requests(ReputationService::safe_browsing).at(1).header("X-Goog-Api-Key"),
              "sb-old");
    EXPECT_EQ(services_.requests(ReputationService::virus_total).at(1).header("x-apikey"), "12345");
    EXPECT_EQ(services_.requests(ReputationService::urlhaus).size(), 1u);
    // Checks all events, not just the logs, so a key cannot slip into a status text either.
    EXPECT_THAT(recorder_.events, Not(Contains(HasSubstr("sb-old"))));
}

// Every service lists the URL: one Finding and one factor line each, the
// general alarm, and the points of AI_SCORE_PENALTIES.MALICIOUS_DB.
TEST_F(OnlineReputationScan, EachServiceThatListsTheUrlRaisesItsFinding) {
    store_all_keys();
    services_.answer_all(testing::FakeAnswer::listed);
    const TestHttpServer& server = serve(kLegalPage);
    struct Case {
        const char* settings;
        const char* impact;
        Points score;  // 100 - 10 (no security headers) - 3 services
    };
    // With NO_HTTPS at 0, the score is 100 - 10 - 3 x points: 5 points give 75, while 100 points
    // would give -210 and become 0. The text "5" is not accepted as a number, so that row falls
    // back to 100 like the row without the setting.
    const Case cases[] = {
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 0, "MALICIOUS_DB": 5}})", "-5", 75},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 0, "MALICIOUS_DB": "5"}})", "-100", 0},
        {R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 0}})", "-100", 0},
    };
    int scanned = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        recorder_ = {};
        configure(c.settings);
        scan(server.url("/" + std::to_string(++scanned), kPublicHost));  // not yet in the cache
        // Drops the minus sign of the impact, because the expected log lines already write one
        // before the number.
        const std::string points = std::string(c.impact).substr(1);
        EXPECT_THAT(
            reputation_lines(),
            ElementsAre(kSafeBrowsingExecuted,
                        "[CRITICAL] Google Safe Browsing: URL presente nelle liste di minacce "
                        "attive (SOCIAL_ENGINEERING). Minaccia Attiva. (Penalità: -" +
                            points + ")",
                        "[INFO] Controllo via VirusTotal API: Eseguito",
                        "[CRITICAL] VirusTotal: URL classificato come malevolo da 5 motori "
                        "antivirus su 86. Minaccia Attiva. (Penalità: -" +
                            points + ")",
                        "[INFO] Controllo via URLhaus API: Eseguito",
                        "[CRITICAL] URLhaus (abuse.ch): URL censito come sorgente di "
                        "distribuzione malware (stato: online). Minaccia Attiva. (Penalità: -" +
                            points + ")"));
        const Findings reputation = {
            {std::string(kSafeBrowsingSocialEngineering), c.impact},
            {std::string(kVirusTotalFinding), c.impact},
            {std::string(kUrlhausFinding), c.impact},
        };
        for (const Finding& finding : reputation) {
            EXPECT_THAT(recorder_.findings, Contains(finding).Times(1));
        }
        // Each says which service listed the URL and what it answered.
        const auto listed = std::ranges::find(recorder_.findings, reputation[2]);
        ASSERT_NE(listed, recorder_.findings.end());
        EXPECT_THAT(listed->evidence,
                    ElementsAre("Elencato da: URLhaus (abuse.ch)",
                                "URL censito come sorgente di distribuzione malware (stato: "
                                "online)"));
        EXPECT_EQ(recorder_.score, c.score);
        EXPECT_THAT(recorder_.report, HasSubstr("**ALLARME GENERALE**"));
        EXPECT_THAT(recorder_.report, HasSubstr("REPUTAZIONE ONLINE (Google Safe Browsing)"));
        EXPECT_THAT(recorder_.report, HasSubstr("REPUTAZIONE ONLINE (VirusTotal)"));
        EXPECT_THAT(recorder_.report, HasSubstr("REPUTAZIONE ONLINE (URLhaus)"));
        EXPECT_THAT(recorder_.report, EndsWith("Conclusione SOC Direzionale: ISOLARE"));
    }
}

// A failing service adds nothing and says why in one line; the others go on.
TEST_F(OnlineReputationScan, AFailingServiceLogsOneWarning) {
    store_all_keys();
    // Three different outcomes side by side: a time-out, a refused key and a normal answer. The
    // last service must still be asked after the first two have failed.
    services_.answer(ReputationService::safe_browsing, testing::FakeAnswer::slow);
    services_.answer(ReputationService::virus_total, testing::FakeAnswer::bad_key);
    services_.answer(ReputationService::urlhaus, testing::FakeAnswer::listed);
    configure(R"({"REQUEST_TIMEOUT": 500})");
    const auto started = std::chrono::steady_clock::now();
    scan(serve(kLegalPage).url("/"));
    // Finishing in less than half of the slow answer's time shows that REQUEST_TIMEOUT cut the
    // wait short and the scan did not sit through the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              testing::FakeReputationServices::kSlowAnswer / 2);
    const std::vector<std::string> lines = reputation_lines();
    // A failing service writes one line and an answering one writes two, so 1 + 1 + 2 = 4. The
    // count also makes sure the indexing below stays inside the list.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], StartsWith("[WARN] Controllo via Safe Browsing API non riuscito: "
                                     "richiesta fallita ("));
    EXPECT_EQ(lines[1],
              "[WARN] Controllo via VirusTotal API non riuscito: chiave rifiutata (HTTP 401)");
    EXPECT_EQ(lines[2], "[INFO] Controllo via URLhaus API: Eseguito");
    EXPECT_THAT(recorder_.logs, Not(Contains(kSafeBrowsingExecuted)));
    EXPECT_THAT(recorder_.findings, Contains(Finding{std::string(kUrlhausFinding), "-100"}));
    EXPECT_THAT(recorder_.findings, Not(Contains(Field(&Finding::name, HasSubstr("VirusTotal")))));
}

TEST_F(OnlineReputationScan, AnswersAreRememberedForTheCacheDuration) {
    store_all_keys();
    services_.answer_all(testing::FakeAnswer::listed);
    const std::string url = serve(kLegalPage).url("/");
    scan(url);
    recorder_ = {};
    scan(url);
    // The first scan asks all three services and the second none, so the count stays at 3. The
    // Findings must come back all the same, because a remembered listing still counts against the
    // site.
    EXPECT_EQ(services_.request_count(), 3u);
    EXPECT_THAT(reputation_lines(),
                Contains("[INFO] Controllo via VirusTotal API: Risposta in Cache"));
    EXPECT_THAT(recorder_.findings, Contains(Finding{std::string(kVirusTotalFinding), "-100"}));

    // One millisecond is over before the next scan asks again; 0 would mean
    // the default hour.
    configure(R"({"CACHE_DURATION": 1})");
    scan(url);
    scan(url);
    // Both scans after the change ask again: 3 + 3 + 3 = 9.
    EXPECT_EQ(services_.request_count(), 9u);
}

TEST_F(OnlineReputationScan, AnExhaustedVirusTotalQuotaEndsItsRequestsForTheRun) {
    store_all_keys();
    services_.answer(ReputationService::virus_total, testing::FakeAnswer::quota);
    const TestHttpServer& server = serve(kLegalPage);
    scan(server.url("/"));
    EXPECT_THAT(reputation_lines(),
                Contains("[WARN] Controllo via VirusTotal API non riuscito: troppe richieste "
                         "(HTTP 429). Quota esaurita: nessun'altra richiesta a VirusTotal fino al "
                         "riavvio del programma."));
    recorder_ = {};
    // Another path rules out the cache as the reason for VirusTotal's silence. The second request
    // to Safe Browsing confirms that the scan did go on asking the services that still have quota.
    scan(server.url("/other"));
    EXPECT_EQ(services_.requests(ReputationService::virus_total).size(), 1u);
    EXPECT_EQ(services_.requests(ReputationService::safe_browsing).size(), 2u);
    EXPECT_THAT(reputation_lines(), Not(Contains(HasSubstr("VirusTotal"))));
}

// URLHAUS_API takes the place of the built-in endpoint; the Auth-Key goes
// to an address the user typed only over HTTPS.
TEST_F(OnlineReputationScan, UrlhausEndpointOfTheSettings) {
    keys_ = {{"URLHAUS_AUTH_KEY", "uh-key"}};
    // The certificate comes from the test authority, which the environment's requests trust, so
    // the endpoint counts as a valid HTTPS address.
    testing::FakeReputationServices https_services(authority_.issue("urlhaus", {}));
    https_services.answer_all(testing::FakeAnswer::listed);
    const TestHttpServer& server = serve(kLegalPage);

    configure(R"({"URLHAUS_API": ")" + https_services.endpoints().urlhaus + R"("})");
    scan(server.url("/"));
    EXPECT_EQ(https_services.requests(ReputationService::urlhaus).size(), 1u);
    // The configured endpoint replaces the one in the environment instead of being asked in
    // addition to it.
    EXPECT_EQ(services_.request_count(), 0u);

    recorder_ = {};
    // This plain HTTP address is the same one that other tests accept with a key when it comes
    // from the environment. It is refused here because it now comes from the settings document.
    configure(R"({"URLHAUS_API": ")" + services_.endpoints().urlhaus + R"("})");
    scan(server.url("/again"));
    EXPECT_EQ(services_.request_count(), 0u);
    EXPECT_THAT(reputation_lines(),
                Contains("[WARN] Controllo via URLhaus API non riuscito: l'endpoint configurato "
                         "(URLHAUS_API) non usa HTTPS; la chiave non viene inviata in chiaro"));
}

TEST_F(ScanPipeline, ThreatIntelligenceMatchCostsEverything) {
    const TestHttpServer& server = serve(kLegalPage);
    const std::string url = server.url("/");
    // Lists the exact URL with its port, since entries of this set are compared with the whole
    // address, unlike the host lists further down.
    osint_db_.add_entries(ThreatSet::malicious_urls, {url});
    scan(url);
    EXPECT_THAT(recorder_.logs,
                Contains("[CRITICAL] L'infrastruttura è referenziata nelle BLACKLIST GLOBALI Live "
                         "(URLHaus/PhishTank). Minaccia Attiva."));
    EXPECT_THAT(recorder_.findings, Contains(Finding{"OSINT Threat Intel", "-MAX"}));
    EXPECT_EQ(recorder_.score, 0);
    EXPECT_THAT(recorder_.report, HasSubstr("**ALLARME GENERALE**"));
    EXPECT_THAT(evidence_of("OSINT Threat Intel"),
                ElementsAre("Elencato da: feed degli URL malevoli (URLhaus)"));

    recorder_ = {};
    // A phishing list names hosts: the host alone is looked up, without the
    // port that the URL carries.
    struct Listing {
        std::string entry;
        bool matches;
    };
    // The same host with and without the port: the bare host matches, and the entry with the port
    // must not.
    for (const Listing& listing : {Listing{"127.0.0.1", true},
                                   Listing{"127.0.0.1:" + std::to_string(server.port()), false}}) {
        SCOPED_TRACE(listing.entry);
        recorder_ = {};
        // A new database for each row, because osint_db_ still holds the URL added above and would
        // produce the Finding whatever the row lists.
        OSINTIntelligenceDB by_domain(Json::object());
        by_domain.add_entries(ThreatSet::malicious_domains, {listing.entry});
        run_heuristics(url, environment_with(by_domain), recorder_.sink());
        // Counts by equality and so also notices a Finding raised twice, which a simple search
        // would miss.
        EXPECT_EQ(std::ranges::count(recorder_.findings, Finding{"OSINT Threat Intel", "-MAX"}),
                  listing.matches ? 1 : 0);
        if (listing.matches) {
            EXPECT_THAT(evidence_of("OSINT Threat Intel"),
                        ElementsAre("Elencato da: feed dei domini di phishing"));
        }
    }
}

TEST_F(ScanPipeline, PiracyListingNeedsConfirmation) {
    const std::string listed_line =
        "[INFO] Dominio mappato dalla OSINT Torrent Blocklist. In attesa di validazione Deep Scan "
        "per escludere Falsi Positivi sui portali legali (Archivi Pubblici, CDN).";
    const Finding piracy{"Piracy/Torrent Blocklist", "-MAX"};
    {
        SCOPED_TRACE("a page without legal notices confirms the listing");
        const TestHttpServer& server = serve(kBarePage);
        // Listing the parent name is enough: tracker.localhost matches because it ends in
        // .localhost.
        osint_db_.add_entries(ThreatSet::piracy_domains, {"localhost"});
        scan(server.url("/", "tracker.localhost"));
        const auto logs = recorder_.logs;
        EXPECT_THAT(logs, Contains(listed_line));
        // The verdict must be the last line. A listing is settled only after all sections have
        // run, since it depends on what they found.
        EXPECT_EQ(logs.back(),
                  "[CRITICAL] Il dominio era in Blacklist Torrent e ha fallito l'ispezione Deep "
                  "Content/Security. Verdetto Confermato. (Penalità: -MAX)");
        EXPECT_EQ(recorder_.findings.back(), piracy);
        // The second line names the Finding that confirmed the listing, here the missing legal
        // notices of the bare page.
        EXPECT_THAT(recorder_.findings.back().evidence,
                    ElementsAre("Elencato da: OSINT Torrent Blocklist",
                                "Confermato da: Non-Compliance Legale"));
        EXPECT_EQ(recorder_.score, 0);
        EXPECT_THAT(recorder_.report, HasSubstr("**ALLARME PIRATERIA / TORRENT**"));
    }
    {
        SCOPED_TRACE("a legal site is a false positive");
        recorder_ = {};
        const TestHttpServer& server = serve(kLegalPage);
        osint_db_.add_entries(ThreatSet::piracy_domains, {"archive.localhost"});
        scan(server.url("/", "archive.localhost"));
        const auto logs = recorder_.logs;
        EXPECT_THAT(logs, Contains(listed_line));
        EXPECT_EQ(logs.back(),
                  "[HEURISTIC] OVERRIDE: Il target è presente in OSINT Piracy. Tuttavia l'AI ha "
                  "rilevato un ecosistema legale strutturato (Es: Internet Archive, Github) senza "
                  "payload malevoli o tracce Warez. Falso Positivo mitigato con successo.");
        EXPECT_THAT(recorder_.findings, Not(Contains(piracy)));
        // No piracy points are taken off. The remaining 10 is the same score that SHOP.localhost
        // gets without any listing.
        EXPECT_EQ(recorder_.score, 10);
        EXPECT_THAT(recorder_.report, Not(HasSubstr("PIRATERIA")));
    }
}

TEST_F(ScanPipeline, NotListedWithoutTheDotBoundary) {
    const TestHttpServer& server = serve(kLegalPage);
    // The host ends in racker.localhost, but the character before that is a t and not a dot, so it
    // is a different name. The empty entry is an ending of every name and must not match either.
    osint_db_.add_entries(ThreatSet::piracy_domains, {"", "racker.localhost"});
    osint_db_.add_entries(ThreatSet::malicious_domains, {"phish.example"});
    scan(server.url("/", "tracker.localhost"));
    // The clean answer names what it was compared against.
    const auto clean = std::ranges::find(
        recorder_.logs,
        "[OK] Nessun riscontro negativo sui database OSINT internazionali (Deep Sync).");
    // The next check reads the line after this one, so a missing line has to stop the test first.
    ASSERT_NE(clean, recorder_.logs.end());
    // Counts the entries in each list, not the matches: none for URLs, one for phishing and two
    // for piracy, with the empty entry included.
    EXPECT_EQ(*std::next(clean),
              "[INFO] Voci OSINT consultate: 0 URL malevoli, 1 domini di phishing, 2 domini "
              "pirateria.");
}

// Failures that escape the checks: the pauses and the sink are the only
// places a test can make one.
class RunScan : public ::testing::Test {
  protected:
    // Both must stay above environment_, whose initialiser takes them. The environment keeps its
    // default ports and certificates, which is enough because these tests end before section 3.
    const ScanConfiguration configuration_{Json::object(), Json::array()};
    const OSINTIntelligenceDB osint_db_{Json::object()};
    ScanEnvironment environment_ = bare_environment(configuration_, osint_db_);
    RecordingScan recorder_;
};

TEST_F(RunScan, AFailureThatEscapesEndsTheScanWithoutResult) {
    // The first pause comes before the probe, so the address in the next line is never contacted.
    // This hook replaces the recording one, which is why no pause appears among the events.
    environment_.pause = [](std::chrono::milliseconds) { throw std::runtime_error("boom"); };
    run_scan("127.0.0.1:1", environment_, recorder_.sink());
    // run_scan turns the exception into a warning with its text and then ends the scan, so whoever
    // listens to the sink is still told that it is over.
    EXPECT_THAT(recorder_.events,
                ElementsAre(StartsWith("log [SISTEMA]"),
                            "status Attendere inizializzazione ML ed OSINT Engine...",
                            "log [WARN] Analisi interrotta da un errore interno: boom",
                            "end without result"));
}

TEST_F(RunScan, AFailureAfterTheEndingAddsNoSecondEnding) {
    environment_.pause = [](std::chrono::milliseconds) {};
    ScanSink sink = recorder_.sink();
    // Copied before the member is replaced, so the wrapper can still pass the report to the
    // recorder.
    const auto record_unreachable = sink.report_unreachable;
    // Records first and throws afterwards, so the ending has already happened when the failure
    // starts. A later failure may then add a log line but no further ending.
    sink.report_unreachable = [&](const std::string& report) {
        record_unreachable(report);
        throw std::runtime_error("window gone");
    };
    // A closed port leads to the unreachable ending, the one whose callback throws here.
    run_scan("127.0.0.1:" + std::to_string(closed_port()), environment_, sink);
    EXPECT_EQ(recorder_.endings.size(), 1u);
    EXPECT_EQ(recorder_.events.back(),
              "log [WARN] Analisi interrotta da un errore interno: window gone");
}

// A whole-site allowlist entry for a site that a reputation service lists:
// the services' Findings stay, with their points and the alarm; the rest is
// allowed, and the verdict stays the score's.
TEST_F(OnlineReputationScan, AnAllowlistEntryNeverSilencesAReputationService) {
    store_all_keys();
    // Only VirusTotal lists the site. The other two keep their default answers, so exactly one
    // Finding may withstand the allowlist.
    services_.answer(ReputationService::virus_total, testing::FakeAnswer::listed);
    const TestHttpServer& server = serve(kLegalPage);
    // Goes past configure(), which would pass an empty allowlist.
    configuration_.replace(Json::object(), Json::array(),
                           Json::parse(R"([{"match": "127.0.0.1", "kind": "host"}])"));
    scan(server.url("/"));
    const auto listed = std::ranges::find(recorder_.findings, kVirusTotalFinding, &Finding::name);
    ASSERT_NE(listed, recorder_.findings.end());
    EXPECT_TRUE(listed->threat_intelligence);
    EXPECT_FALSE(listed->allowed_by);
    // Proves both halves of the rule: the remaining Findings are all marked as allowed, and the
    // service's Finding is the only one that is not.
    EXPECT_EQ(
        std::ranges::count_if(recorder_.findings, [](const Finding& f) { return !f.allowed_by; }),
        1);
    // The allowance is tested before it is read through the arrow. It is present because an entry
    // matched, and overruled because a Finding withstood it.
    ASSERT_TRUE(recorder_.allowance);
    EXPECT_TRUE(recorder_.allowance->overruled);
    EXPECT_LT(recorder_.score, 80);
    EXPECT_THAT(recorder_.report, HasSubstr("ALLARME GENERALE"));
}

// A site whose redirect was refused into the internal network keeps that
// Finding whatever the allowlist says of the site.
TEST_F(ScanPipeline, AnAllowlistEntryNeverSilencesARefusedInternalRedirect) {
    TestHttpServer service;
    // No route is needed, since the scan must refuse the connection. The service is started only
    // so that its URL carries an internal address and a real port.
    service.start(net::testing::internal_service_address);
    const std::string url = serve_redirect_to(service.url("/admin"));
    configuration_.replace(Json::object(), Json::array(),
                           Json::parse(R"([{"match": "site.localhost", "kind": "host"}])"));

    scan(url);
    const auto refused =
        std::ranges::find(recorder_.findings, kFindingPrivateAddress, &Finding::name);
    // Stops here if the Finding is missing, because the next line reads through the iterator.
    ASSERT_NE(refused, recorder_.findings.end());
    EXPECT_FALSE(refused->allowed_by);
    // The Finding keeps its full weight even though the entry covers the whole site. The log still
    // names the matching entry, so the user can see that it was considered.
    EXPECT_EQ(recorder_.score, 0);
    ASSERT_TRUE(recorder_.allowance);
    EXPECT_TRUE(recorder_.allowance->overruled);
    EXPECT_THAT(recorder_.logs, Contains(HasSubstr("[INFO] Allowlist: il sito rientra nella voce "
                                                   "host site.localhost")));
}
}  // namespace
}  // namespace tavrion::scanner
